// Each metric builds the member's path at the call and runs the rule its
// row of the metric table makes: nothing is read ahead or kept between
// calls. A method is a forwarder to the row that names it, so a method the
// table does not name does not compile.
#include "larkspan/members.h"

#include <type_traits>

#include "analysis/member_scan.h"
#include "analysis/routines.h"
#include "larkspan/project_path.h"
#include "platform/thread_state.h"

namespace larkspan {

namespace {

// The project directory of the thread's current project, read now, followed
// by the name property: plain concatenation.
std::string PathOfMember(const std::string& name) {
    // Nothing is put between the two parts, so the directory must bring its own separator. The
    // path follows the calling thread's current project at the time of the call: the same member
    // asked on another thread, or after the current project has changed, can resolve to another
    // file. This holds even for members of a collection built from a ProjectFileText, which does
    // not carry its path along.
    return ProjectDirectory(platform::ThreadCurrentProjectPath()) + name;
}

// The method's result: the rule's, or a wider integer (a form reports four
// 16-bit counts as Long), never a narrower one.
template <class Method, MemberKind kKind, std::size_t kIndex>
Method ReadMetric(const std::string& path) {
    using Result = typename analysis::RuleOf<kKind, kIndex>::Result;
    // Checked when compiled: a 16-bit count returned as 32-bit passes (4 >= 2), a 32-bit one
    // returned as 16-bit does not (2 >= 4). Text and array results must match the declared type
    // exactly, since only integers may differ.
    static_assert(std::is_same_v<Method, Result> ||
                  (std::is_integral_v<Method> && std::is_integral_v<Result> &&
                   sizeof(Method) >= sizeof(Result)));
    // Kind and row are template arguments, so the rule is picked at compile time; a narrower
    // integer widens on return.
    return analysis::RunMetric<kKind, kIndex>(path);
}

}  // namespace

// The method's own name, turned into a string by #Method, is the key into the metric table, so
// renaming a method means renaming its row too. The lookup is a template argument and must
// therefore be a constant expression. MemberFilePath() is evaluated in each call, so two metrics
// asked in a row each work out the path again.
#define LARKSPAN_METRIC_METHOD(Class, kind, Type, Method)                                         \
    Type Class::Method() const {                                                                  \
        return ReadMetric<Type, MemberKind::kind,                                                 \
                          analysis::MetricOfMethod(MemberKind::kind, #Method)>(MemberFilePath()); \
    }

// --- ProjectForm --------------------------------------------------------------

std::string ProjectForm::MemberFilePath() const {
    // A form's name is all the text after the "=": Form=Forms\frmMain.frm gives the project
    // directory followed by Forms\frmMain.frm.
    return PathOfMember(name_);
}
// Works out the path once for the whole scan, unlike separate metric calls, between which the
// thread's current project could change.
MemberMetrics ProjectForm::ScanAll() const {
    return ScanMember(MemberKind::kForm, MemberFilePath());
}

// The last four methods return 32-bit counts here but 16-bit ones in the other classes that have
// them. Controls, menus and the object list are offered for forms alone. Type must agree with the
// declaration in the header, or the definition does not compile.
LARKSPAN_METRIC_METHOD(ProjectForm, kForm, std::int32_t, GetTotalLinesInForm)
LARKSPAN_METRIC_METHOD(ProjectForm, kForm, std::int32_t, GetCommentedLines)
LARKSPAN_METRIC_METHOD(ProjectForm, kForm, std::int32_t, GetBlankLines)
LARKSPAN_METRIC_METHOD(ProjectForm, kForm, std::int32_t, GetTotalVariableDeclarations)
LARKSPAN_METRIC_METHOD(ProjectForm, kForm, std::string, GetVBFformName)
LARKSPAN_METRIC_METHOD(ProjectForm, kForm, std::int16_t, GetTotalControls)
LARKSPAN_METRIC_METHOD(ProjectForm, kForm, std::int16_t, GetTotalMenusUsed)
LARKSPAN_METRIC_METHOD(ProjectForm, kForm, std::int16_t, GetTotalFunctions)
LARKSPAN_METRIC_METHOD(ProjectForm, kForm, std::int16_t, GetPrivateFunctions)
LARKSPAN_METRIC_METHOD(ProjectForm, kForm, StringArray, GetObjectsOfForm)
LARKSPAN_METRIC_METHOD(ProjectForm, kForm, std::int32_t, GetTotalEnumDeclarations)
LARKSPAN_METRIC_METHOD(ProjectForm, kForm, std::int32_t, GetTotalTypesDeclarations)
LARKSPAN_METRIC_METHOD(ProjectForm, kForm, std::int32_t, GetTotalSubDeclared)
LARKSPAN_METRIC_METHOD(ProjectForm, kForm, std::int32_t, GetTotalFunctionsDeclared)

// --- ProjectClass -------------------------------------------------------------

std::string ProjectClass::MemberFilePath() const {
    // Here the name is the part after the ";": Class=clsOrder; Classes\clsOrder.cls gives the
    // directory followed by Classes\clsOrder.cls, with the space after the ";" already trimmed.
    return PathOfMember(name_);
}
// The kind passed must be the one used in the metric lines below, so that the scan and the single
// metrics speak of the same sort of member.
MemberMetrics ProjectClass::ScanAll() const {
    return ScanMember(MemberKind::kClass, MemberFilePath());
}

// Names such as GetBlankLines recur in all four classes; the kind argument tells their rows apart.
// TotalGetProperties and TotalLetProperties have no leading Get, and must be spelt as in the
// table.
LARKSPAN_METRIC_METHOD(ProjectClass, kClass, std::int32_t, GetTotalLinesInClass)
LARKSPAN_METRIC_METHOD(ProjectClass, kClass, std::int32_t, GetCommentedLines)
LARKSPAN_METRIC_METHOD(ProjectClass, kClass, std::int32_t, GetBlankLines)
LARKSPAN_METRIC_METHOD(ProjectClass, kClass, std::int32_t, GetTotalVariableDeclarations)
LARKSPAN_METRIC_METHOD(ProjectClass, kClass, std::string, GetVBClassName)
LARKSPAN_METRIC_METHOD(ProjectClass, kClass, std::int16_t, GetTotalFunctions)
LARKSPAN_METRIC_METHOD(ProjectClass, kClass, std::int16_t, GetPrivateFunctions)
LARKSPAN_METRIC_METHOD(ProjectClass, kClass, std::int16_t, TotalGetProperties)
LARKSPAN_METRIC_METHOD(ProjectClass, kClass, std::int16_t, TotalLetProperties)
LARKSPAN_METRIC_METHOD(ProjectClass, kClass, std::int16_t, GetTotalEnumDeclarations)
LARKSPAN_METRIC_METHOD(ProjectClass, kClass, std::int16_t, GetTotalTypesDeclarations)
LARKSPAN_METRIC_METHOD(ProjectClass, kClass, std::int16_t, GetTotalEventsDefined)
LARKSPAN_METRIC_METHOD(ProjectClass, kClass, std::int16_t, GetTotalSubDeclared)
LARKSPAN_METRIC_METHOD(ProjectClass, kClass, std::int16_t, GetTotalFunctionsDeclared)

// --- ProjectModule ------------------------------------------------------------

std::string ProjectModule::MemberFilePath() const {
    // Module lines follow the same "Name; File" rule as class lines, so the name is again the file
    // part.
    return PathOfMember(name_);
}
// The path goes over as a finished string, so the scan needs no access to this object.
MemberMetrics ProjectModule::ScanAll() const {
    return ScanMember(MemberKind::kModule, MemberFilePath());
}

// The shortest list: modules offer no property, event or type counts. Adding one takes a table row
// for kModule, a declaration in the class and a line here.
LARKSPAN_METRIC_METHOD(ProjectModule, kModule, std::int32_t, GetTotalLinesInModule)
LARKSPAN_METRIC_METHOD(ProjectModule, kModule, std::int32_t, GetCommentedLines)
LARKSPAN_METRIC_METHOD(ProjectModule, kModule, std::int32_t, GetBlankLines)
LARKSPAN_METRIC_METHOD(ProjectModule, kModule, std::int32_t, GetTotalVariableDeclarations)
LARKSPAN_METRIC_METHOD(ProjectModule, kModule, std::string, GetVBModuleName)
LARKSPAN_METRIC_METHOD(ProjectModule, kModule, std::int16_t, GetTotalFunctions)
LARKSPAN_METRIC_METHOD(ProjectModule, kModule, std::int16_t, GetPrivateFunctions)
LARKSPAN_METRIC_METHOD(ProjectModule, kModule, std::int16_t, GetTotalEnumDeclarations)
LARKSPAN_METRIC_METHOD(ProjectModule, kModule, std::int16_t, GetTotalSubDeclared)
LARKSPAN_METRIC_METHOD(ProjectModule, kModule, std::int16_t, GetTotalFunctionsDeclared)

// --- ProjectControl -----------------------------------------------------------

std::string ProjectControl::MemberFilePath() const {
    // As for forms, the text after the "=" is not cut at a ";", so one in it would stay in the
    // path.
    return PathOfMember(name_);
}
// The kind is named kUserControl, after the "UserControl" line prefix, though the class is
// ProjectControl.
MemberMetrics ProjectControl::ScanAll() const {
    return ScanMember(MemberKind::kUserControl, MemberFilePath());
}

// The same metrics and result types as for classes; only the line count and the name method are
// called differently.
LARKSPAN_METRIC_METHOD(ProjectControl, kUserControl, std::int32_t, GetTotalLinesInControl)
LARKSPAN_METRIC_METHOD(ProjectControl, kUserControl, std::int32_t, GetCommentedLines)
LARKSPAN_METRIC_METHOD(ProjectControl, kUserControl, std::int32_t, GetBlankLines)
LARKSPAN_METRIC_METHOD(ProjectControl, kUserControl, std::int32_t, GetTotalVariableDeclarations)
LARKSPAN_METRIC_METHOD(ProjectControl, kUserControl, std::string, GetVBControlName)
LARKSPAN_METRIC_METHOD(ProjectControl, kUserControl, std::int16_t, GetTotalFunctions)
LARKSPAN_METRIC_METHOD(ProjectControl, kUserControl, std::int16_t, GetPrivateFunctions)
LARKSPAN_METRIC_METHOD(ProjectControl, kUserControl, std::int16_t, TotalGetProperties)
LARKSPAN_METRIC_METHOD(ProjectControl, kUserControl, std::int16_t, TotalLetProperties)
LARKSPAN_METRIC_METHOD(ProjectControl, kUserControl, std::int16_t, GetTotalEnumDeclarations)
LARKSPAN_METRIC_METHOD(ProjectControl, kUserControl, std::int16_t, GetTotalTypesDeclarations)
LARKSPAN_METRIC_METHOD(ProjectControl, kUserControl, std::int16_t, GetTotalEventsDefined)
LARKSPAN_METRIC_METHOD(ProjectControl, kUserControl, std::int16_t, GetTotalSubDeclared)
LARKSPAN_METRIC_METHOD(ProjectControl, kUserControl, std::int16_t, GetTotalFunctionsDeclared)

#undef LARKSPAN_METRIC_METHOD

}  // namespace larkspan
