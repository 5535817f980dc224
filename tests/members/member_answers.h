// Every answer of a member, gathered from its separate methods in the shape
// of the one-read scan (MemberMetrics), and a field-by-field comparison.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "larkspan/collections.h"
#include "larkspan/members.h"
#include "larkspan/metrics.h"
#include "larkspan/project.h"

namespace larkspan::testing {

// The method's value widened to T, or the error it raised.
template <class T, class Call>
Outcome<T> Answer(Call call) {
    // Only the library's Error becomes an outcome; any other exception passes through and fails
    // the running test.
    try {
        // The conversion turns a 16-bit result into the 32-bit type of the metrics field, so
        // methods of both widths can be compared with the scan.
        return Outcome<T>(T(call()));
    } catch (const Error& error) {
        return Outcome<T>(error);
    }
}

using Count = Outcome<std::int32_t>;

inline MemberMetrics SeparateAnswers(const ProjectForm& m) {
    // Fields that a form has no method for, such as property_lets, are left as a fresh
    // MemberMetrics holds them. The scan must leave them the same way to compare equal.
    MemberMetrics r;
    r.kind = MemberKind::kForm;
    // Each method gets its own Answer call, so an error stays in its own field: a form whose menu
    // count overflows still reports its other answers.
    r.declared_name = Answer<std::string>([&] { return m.GetVBFformName(); });
    r.total_lines = Answer<std::int32_t>([&] { return m.GetTotalLinesInForm(); });
    r.comment_lines = Answer<std::int32_t>([&] { return m.GetCommentedLines(); });
    r.blank_lines = Answer<std::int32_t>([&] { return m.GetBlankLines(); });
    r.variables = Answer<std::int32_t>([&] { return m.GetTotalVariableDeclarations(); });
    r.public_procedures = Answer<std::int32_t>([&] { return m.GetTotalFunctions(); });
    r.private_procedures = Answer<std::int32_t>([&] { return m.GetPrivateFunctions(); });
    r.enums = Answer<std::int32_t>([&] { return m.GetTotalEnumDeclarations(); });
    r.types = Answer<std::int32_t>([&] { return m.GetTotalTypesDeclarations(); });
    r.declared_subs = Answer<std::int32_t>([&] { return m.GetTotalSubDeclared(); });
    r.declared_functions = Answer<std::int32_t>([&] { return m.GetTotalFunctionsDeclared(); });
    r.controls = Answer<std::int32_t>([&] { return m.GetTotalControls(); });
    r.menus = Answer<std::int32_t>([&] { return m.GetTotalMenusUsed(); });
    // The one list among the answers; it is compared element by element through StringArray rather
    // than as a count.
    r.components = Answer<StringArray>([&] { return m.GetObjectsOfForm(); });
    return r;
}

// Classes and user controls offer the same methods apart from two names.
template <class Member, class Lines, class Name>
MemberMetrics ClassLikeAnswers(const Member& m, MemberKind kind, Lines lines, Name name) {
    // The caller passes the two differing methods as member pointers, for example
    // GetTotalLinesInClass and GetVBClassName; the rest are called by the name both classes share.
    // A method added to only one of the classes cannot be asked here.
    MemberMetrics r;
    r.kind = kind;
    r.declared_name = Answer<std::string>([&] { return (m.*name)(); });
    r.total_lines = Answer<std::int32_t>([&] { return (m.*lines)(); });
    r.comment_lines = Answer<std::int32_t>([&] { return m.GetCommentedLines(); });
    r.blank_lines = Answer<std::int32_t>([&] { return m.GetBlankLines(); });
    r.variables = Answer<std::int32_t>([&] { return m.GetTotalVariableDeclarations(); });
    r.public_procedures = Answer<std::int32_t>([&] { return m.GetTotalFunctions(); });
    r.private_procedures = Answer<std::int32_t>([&] { return m.GetPrivateFunctions(); });
    r.property_gets = Answer<std::int32_t>([&] { return m.TotalGetProperties(); });
    r.property_lets = Answer<std::int32_t>([&] { return m.TotalLetProperties(); });
    r.enums = Answer<std::int32_t>([&] { return m.GetTotalEnumDeclarations(); });
    r.types = Answer<std::int32_t>([&] { return m.GetTotalTypesDeclarations(); });
    r.events = Answer<std::int32_t>([&] { return m.GetTotalEventsDefined(); });
    r.declared_subs = Answer<std::int32_t>([&] { return m.GetTotalSubDeclared(); });
    r.declared_functions = Answer<std::int32_t>([&] { return m.GetTotalFunctionsDeclared(); });
    return r;
}

// The overloads share one name, so that CollectAnswers can ask a member of any kind without
// knowing which it has.
inline MemberMetrics SeparateAnswers(const ProjectClass& m) {
    return ClassLikeAnswers(m, MemberKind::kClass, &ProjectClass::GetTotalLinesInClass,
                            &ProjectClass::GetVBClassName);
}

inline MemberMetrics SeparateAnswers(const ProjectControl& m) {
    return ClassLikeAnswers(m, MemberKind::kUserControl, &ProjectControl::GetTotalLinesInControl,
                            &ProjectControl::GetVBControlName);
}

inline MemberMetrics SeparateAnswers(const ProjectModule& m) {
    // Property, event, type, control, menu and component fields stay untouched for a module, and
    // its scan has to leave them so too.
    MemberMetrics r;
    r.kind = MemberKind::kModule;
    r.declared_name = Answer<std::string>([&] { return m.GetVBModuleName(); });
    r.total_lines = Answer<std::int32_t>([&] { return m.GetTotalLinesInModule(); });
    r.comment_lines = Answer<std::int32_t>([&] { return m.GetCommentedLines(); });
    r.blank_lines = Answer<std::int32_t>([&] { return m.GetBlankLines(); });
    r.variables = Answer<std::int32_t>([&] { return m.GetTotalVariableDeclarations(); });
    r.public_procedures = Answer<std::int32_t>([&] { return m.GetTotalFunctions(); });
    r.private_procedures = Answer<std::int32_t>([&] { return m.GetPrivateFunctions(); });
    r.enums = Answer<std::int32_t>([&] { return m.GetTotalEnumDeclarations(); });
    r.declared_subs = Answer<std::int32_t>([&] { return m.GetTotalSubDeclared(); });
    r.declared_functions = Answer<std::int32_t>([&] { return m.GetTotalFunctionsDeclared(); });
    return r;
}

// The quotes make an empty name and blanks at either end visible in a failure message.
inline std::string Show(const std::string& text) {
    return '"' + text + '"';
}
inline std::string Show(std::int32_t value) {
    return std::to_string(value);
}
// Each element is followed by a comma, the last one too: the elements a and b show as ["a","b",]
// and an empty array as [].
inline std::string Show(const StringArray& array) {
    std::string shown = "[";
    for (const auto& element : array.Elements()) shown += Show(element) + ",";
    return shown + "]";
}

template <class T>
std::string Show(const Outcome<T>& outcome) {
    // get_if yields null when the outcome holds an error, so the value is shown if there is one
    // and the error's three parts otherwise.
    if (const T* value = std::get_if<T>(&outcome)) return Show(*value);
    const Error& error = std::get<Error>(outcome);
    return "error " + std::to_string(error.number()) + " (" + error.source() + ": " +
           error.description() + ")";
}

template <class T>
bool Same(const Outcome<T>& a, const Outcome<T>& b) {
    // A value never equals an error. Past this line both sides hold the same alternative, so the
    // std::get calls on b cannot throw.
    if (a.index() != b.index()) return false;
    if (const T* value = std::get_if<T>(&a)) return *value == std::get<T>(b);
    const Error& x = std::get<Error>(a);
    const Error& y = std::get<Error>(b);
    // Source and description count as well as the number: a scan that raised the right number with
    // another text would be reported as different.
    return x.number() == y.number() && x.source() == y.source() &&
           x.description() == y.description();
}

template <class T>
void ExpectSame(const Outcome<T>& expected, const Outcome<T>& actual, const std::string& where) {
    // A non-fatal check, so the fields after a differing one are still compared and reported.
    EXPECT_TRUE(Same(expected, actual))
        << where << ": expected " << Show(expected) << ", got " << Show(actual);
}

template <class T>
void ExpectSame(const std::optional<Outcome<T>>& expected, const std::optional<Outcome<T>>& actual,
                const std::string& where) {
    // An absent metric differs from one that is present with the value 0. The assertion leaves
    // only this helper, not the caller, and keeps the next line from dereferencing an empty
    // optional.
    ASSERT_EQ(expected.has_value(), actual.has_value()) << where << ": present";
    if (expected) ExpectSame(*expected, *actual, where);
}

inline void ExpectSameMetrics(const MemberMetrics& expected, const MemberMetrics& actual,
                              const std::string& member) {
    // The fields are listed by hand: one added to MemberMetrics needs its own line below, or a
    // difference in it goes unseen.
    EXPECT_EQ(expected.kind, actual.kind) << member;
    ExpectSame(expected.declared_name, actual.declared_name, member + " declared_name");
    ExpectSame(expected.total_lines, actual.total_lines, member + " total_lines");
    ExpectSame(expected.comment_lines, actual.comment_lines, member + " comment_lines");
    ExpectSame(expected.blank_lines, actual.blank_lines, member + " blank_lines");
    ExpectSame(expected.variables, actual.variables, member + " variables");
    ExpectSame(expected.public_procedures, actual.public_procedures, member + " public_procedures");
    ExpectSame(expected.private_procedures, actual.private_procedures,
               member + " private_procedures");
    // Where a field is optional, the call goes to the optional overload and so also compares
    // whether the metric is present at all.
    ExpectSame(expected.property_gets, actual.property_gets, member + " property_gets");
    ExpectSame(expected.property_lets, actual.property_lets, member + " property_lets");
    ExpectSame(expected.enums, actual.enums, member + " enums");
    ExpectSame(expected.types, actual.types, member + " types");
    ExpectSame(expected.events, actual.events, member + " events");
    ExpectSame(expected.declared_subs, actual.declared_subs, member + " declared_subs");
    ExpectSame(expected.declared_functions, actual.declared_functions,
               member + " declared_functions");
    ExpectSame(expected.controls, actual.controls, member + " controls");
    ExpectSame(expected.menus, actual.menus, member + " menus");
    ExpectSame(expected.components, actual.components, member + " components");
}

// One member of a loaded project: where it stands, and both ways of asking it.
struct MemberAnswers {
    std::string label;  // "Forms E1 Forms\frmMain.frm"
    MemberMetrics separate;
    MemberMetrics fused;
};

template <class Collection, class Count, class Name>
void CollectAnswers(const Collection& collection, Count count, Name name, const char* kind,
                    std::vector<MemberAnswers>& out) {
    // Count and name come in as member pointers because each collection and member class names
    // these methods differently. Positions start at 1, so the last one equals the count.
    for (std::int32_t k = 1; k <= (collection.*count)(); ++k) {
        auto member = collection.Item(k);
        // The separate methods and ScanAll each read the member's file themselves, so the file
        // must not change between them. The number in the label is the position, which in a
        // freshly loaded project is also the number in the key.
        out.push_back({std::string(kind) + " E" + std::to_string(k) + " " + ((*member).*name)(),
                       SeparateAnswers(*member), member->ScanAll()});
    }
}

// Every member of the project, forms, classes, modules, user controls, each
// in collection order. The project must be the thread's current one.
inline std::vector<MemberAnswers> AnswersOfProject(ProjectBasics& project) {
    // Other tests rely on this order: the fixture tests pair answers with the blocks of
    // expected.txt, and the limit test picks them by index.
    std::vector<MemberAnswers> answers;
    // The pointer returned by ProjectForms is a temporary that lives to the end of this statement,
    // long enough for the whole walk. The answers hold copies and need no collection afterwards.
    CollectAnswers(*project.ProjectForms(), &FormCollection::CountForms, &ProjectForm::GetFormName,
                   "Forms", answers);
    CollectAnswers(*project.ProjectClasses(), &ClassCollection::CountClasses,
                   &ProjectClass::GetClassName, "Classes", answers);
    CollectAnswers(*project.ProjectModules(), &ModuleCollection::CountModules,
                   &ProjectModule::GetModuleName, "Modules", answers);
    CollectAnswers(*project.ProjectControls(), &ControlCollection::CountControls,
                   &ProjectControl::GetControlName, "UserControls", answers);
    return answers;
}

}  // namespace larkspan::testing
