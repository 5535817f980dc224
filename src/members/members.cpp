// Each metric builds the member's path at the call and hands it to the rule
// of src/analysis: nothing is read ahead or kept between calls.
#include "larkspan/members.h"

#include "analysis/routines.h"
#include "larkspan/project.h"
#include "platform/thread_state.h"

namespace larkspan {

namespace {

namespace rules = analysis;

// The project directory of the thread's current project, read now, followed
// by the name property: plain concatenation.
std::string PathOfMember(const std::string& name) {
    return ProjectDirectory(platform::ThreadCurrentProjectPath()) + name;
}

constexpr bool kDesignerHeader = true;
constexpr bool kNoDesignerHeader = false;

}  // namespace

// --- ProjectForm -----------------------------------------------------------

std::string ProjectForm::MemberFilePath() const {
    return PathOfMember(name_);
}

std::int32_t ProjectForm::GetTotalLinesInForm() const {
    return rules::CountTotalLines(MemberFilePath(), kDesignerHeader);
}
std::int32_t ProjectForm::GetCommentedLines() const {
    return rules::CountCommentLines(MemberFilePath(), kDesignerHeader);
}
std::int32_t ProjectForm::GetBlankLines() const {
    return rules::CountBlankLines(MemberFilePath(), kDesignerHeader);
}
std::int32_t ProjectForm::GetTotalVariableDeclarations() const {
    return rules::CountVariableDeclarations(MemberFilePath(), kDesignerHeader);
}
std::string ProjectForm::GetVBFformName() const {
    return rules::ReadFormName(MemberFilePath());
}
std::int16_t ProjectForm::GetTotalControls() const {
    return rules::CountControls(MemberFilePath());
}
std::int16_t ProjectForm::GetTotalMenusUsed() const {
    return rules::CountMenus(MemberFilePath());
}
std::int16_t ProjectForm::GetTotalFunctions() const {
    return rules::CountPublicProcedures(MemberFilePath());
}
std::int16_t ProjectForm::GetPrivateFunctions() const {
    return rules::CountPrivateProcedures(MemberFilePath());
}
StringArray ProjectForm::GetObjectsOfForm() const {
    return rules::ListFormObjects(MemberFilePath());
}
// The form reports these four 16-bit counts as Long: a widening.
std::int32_t ProjectForm::GetTotalEnumDeclarations() const {
    return rules::CountEnumDeclarations(MemberFilePath());
}
std::int32_t ProjectForm::GetTotalTypesDeclarations() const {
    return rules::CountTypeDeclarations(MemberFilePath());
}
std::int32_t ProjectForm::GetTotalSubDeclared() const {
    return rules::CountDeclaredSubs(MemberFilePath());
}
std::int32_t ProjectForm::GetTotalFunctionsDeclared() const {
    return rules::CountDeclaredFunctions(MemberFilePath());
}
MemberMetrics ProjectForm::ScanAll() const {
    return ScanMember(MemberKind::kForm, MemberFilePath());
}

// --- ProjectClass ----------------------------------------------------------

std::string ProjectClass::MemberFilePath() const {
    return PathOfMember(name_);
}

std::int32_t ProjectClass::GetTotalLinesInClass() const {
    return rules::CountTotalLines(MemberFilePath(), kDesignerHeader);
}
std::int32_t ProjectClass::GetCommentedLines() const {
    return rules::CountCommentLines(MemberFilePath(), kDesignerHeader);
}
std::int32_t ProjectClass::GetBlankLines() const {
    return rules::CountBlankLines(MemberFilePath(), kDesignerHeader);
}
std::int32_t ProjectClass::GetTotalVariableDeclarations() const {
    return rules::CountVariableDeclarations(MemberFilePath(), kDesignerHeader);
}
std::string ProjectClass::GetVBClassName() const {
    return rules::ReadAttributeName(MemberFilePath());
}
std::int16_t ProjectClass::GetTotalFunctions() const {
    return rules::CountPublicProcedures(MemberFilePath());
}
std::int16_t ProjectClass::GetPrivateFunctions() const {
    return rules::CountPrivateProcedures(MemberFilePath());
}
std::int16_t ProjectClass::TotalGetProperties() const {
    return rules::CountPropertyGets(MemberFilePath());
}
std::int16_t ProjectClass::TotalLetProperties() const {
    return rules::CountPropertyLets(MemberFilePath());
}
std::int16_t ProjectClass::GetTotalEnumDeclarations() const {
    return rules::CountEnumDeclarations(MemberFilePath());
}
std::int16_t ProjectClass::GetTotalTypesDeclarations() const {
    return rules::CountTypeDeclarations(MemberFilePath());
}
std::int16_t ProjectClass::GetTotalEventsDefined() const {
    return rules::CountEventDeclarations(MemberFilePath());
}
std::int16_t ProjectClass::GetTotalSubDeclared() const {
    return rules::CountDeclaredSubs(MemberFilePath());
}
std::int16_t ProjectClass::GetTotalFunctionsDeclared() const {
    return rules::CountDeclaredFunctions(MemberFilePath());
}
MemberMetrics ProjectClass::ScanAll() const {
    return ScanMember(MemberKind::kClass, MemberFilePath());
}

// --- ProjectModule ---------------------------------------------------------

std::string ProjectModule::MemberFilePath() const {
    return PathOfMember(name_);
}

std::int32_t ProjectModule::GetTotalLinesInModule() const {
    return rules::CountTotalLines(MemberFilePath(), kNoDesignerHeader);
}
std::int32_t ProjectModule::GetCommentedLines() const {
    return rules::CountCommentLines(MemberFilePath(), kNoDesignerHeader);
}
std::int32_t ProjectModule::GetBlankLines() const {
    return rules::CountBlankLines(MemberFilePath(), kNoDesignerHeader);
}
std::int32_t ProjectModule::GetTotalVariableDeclarations() const {
    return rules::CountVariableDeclarations(MemberFilePath(), kNoDesignerHeader);
}
std::string ProjectModule::GetVBModuleName() const {
    return rules::ReadAttributeName(MemberFilePath());
}
std::int16_t ProjectModule::GetTotalFunctions() const {
    return rules::CountPublicProcedures(MemberFilePath());
}
std::int16_t ProjectModule::GetPrivateFunctions() const {
    return rules::CountPrivateProcedures(MemberFilePath());
}
std::int16_t ProjectModule::GetTotalEnumDeclarations() const {
    return rules::CountEnumDeclarations(MemberFilePath());
}
std::int16_t ProjectModule::GetTotalSubDeclared() const {
    return rules::CountDeclaredSubs(MemberFilePath());
}
std::int16_t ProjectModule::GetTotalFunctionsDeclared() const {
    return rules::CountDeclaredFunctions(MemberFilePath());
}
MemberMetrics ProjectModule::ScanAll() const {
    return ScanMember(MemberKind::kModule, MemberFilePath());
}

// --- ProjectControl --------------------------------------------------------

std::string ProjectControl::MemberFilePath() const {
    return PathOfMember(name_);
}

std::int32_t ProjectControl::GetTotalLinesInControl() const {
    return rules::CountTotalLines(MemberFilePath(), kDesignerHeader);
}
std::int32_t ProjectControl::GetCommentedLines() const {
    return rules::CountCommentLines(MemberFilePath(), kDesignerHeader);
}
std::int32_t ProjectControl::GetBlankLines() const {
    return rules::CountBlankLines(MemberFilePath(), kDesignerHeader);
}
std::int32_t ProjectControl::GetTotalVariableDeclarations() const {
    return rules::CountVariableDeclarations(MemberFilePath(), kDesignerHeader);
}
std::string ProjectControl::GetVBControlName() const {
    return rules::ReadAttributeName(MemberFilePath());
}
std::int16_t ProjectControl::GetTotalFunctions() const {
    return rules::CountPublicProcedures(MemberFilePath());
}
std::int16_t ProjectControl::GetPrivateFunctions() const {
    return rules::CountPrivateProcedures(MemberFilePath());
}
std::int16_t ProjectControl::TotalGetProperties() const {
    return rules::CountPropertyGets(MemberFilePath());
}
std::int16_t ProjectControl::TotalLetProperties() const {
    return rules::CountPropertyLets(MemberFilePath());
}
std::int16_t ProjectControl::GetTotalEnumDeclarations() const {
    return rules::CountEnumDeclarations(MemberFilePath());
}
std::int16_t ProjectControl::GetTotalTypesDeclarations() const {
    return rules::CountTypeDeclarations(MemberFilePath());
}
std::int16_t ProjectControl::GetTotalEventsDefined() const {
    return rules::CountEventDeclarations(MemberFilePath());
}
std::int16_t ProjectControl::GetTotalSubDeclared() const {
    return rules::CountDeclaredSubs(MemberFilePath());
}
std::int16_t ProjectControl::GetTotalFunctionsDeclared() const {
    return rules::CountDeclaredFunctions(MemberFilePath());
}
MemberMetrics ProjectControl::ScanAll() const {
    return ScanMember(MemberKind::kUserControl, MemberFilePath());
}

}  // namespace larkspan
