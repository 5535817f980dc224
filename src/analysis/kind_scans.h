// The fused scans of an open member file, one per set of rules.
//
// Each is compiled in a file of its own (kind_scan_*.cpp): within one file
// the compiler inlines every rule of the kind into the loop over the lines,
// which it stops doing when the scans of all kinds share a file. The lines
// are fed exactly as ScanLines feeds them.
#pragma once

#include "larkspan/metrics.h"
#include "platform/text_reader.h"

namespace larkspan::analysis {

MemberMetrics ScanFormFile(platform::TextReader& reader);
MemberMetrics ScanClassFile(platform::TextReader& reader);
MemberMetrics ScanUserControlFile(platform::TextReader& reader);
MemberMetrics ScanModuleFile(platform::TextReader& reader);

}  // namespace larkspan::analysis
