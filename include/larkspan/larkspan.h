// Larkspan: the object model of a VB6 project, in one include.
#pragma once

#include "larkspan/code_page.h"
#include "larkspan/collections.h"
#include "larkspan/error.h"
#include "larkspan/member_structure.h"
#include "larkspan/members.h"
#include "larkspan/metrics.h"
#include "larkspan/project.h"
#include "larkspan/string_array.h"
