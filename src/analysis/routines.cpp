// The separate routines: each opens the file, feeds one rule, closes the
// file and returns the rule's result; every error is thrown.
#include "analysis/routines.h"

#include "analysis/member_scan.h"
#include "platform/text_reader.h"

namespace larkspan::analysis {
namespace {

// make_rule(reader) builds the rule once the file is open (the text rules
// need to know how the reader decodes).
template <class MakeRule>
auto RunOnFile(const std::string& path, MakeRule make_rule) {
    platform::TextReader reader(path);
    auto rule = make_rule(reader);
    auto result = RunRule(reader, rule);
    reader.Close();
    return result;
}

template <class Rule, class... Args>
typename Rule::Result Run(const std::string& path, Args... args) {
    return RunOnFile(path, [&](const platform::TextReader&) { return Rule(args...); });
}

template <class Rule>
typename Rule::Result RunTextRule(const std::string& path) {
    return RunOnFile(path,
                     [](const platform::TextReader& reader) { return Rule(reader.Decoded()); });
}

}  // namespace

bool HasDesignerHeader(MemberKind kind) {
    return KindHasDesignerHeader(kind);
}

std::int32_t CountTotalLines(const std::string& path, bool has_designer_header) {
    return Run<TotalLinesRule>(path, has_designer_header);
}
std::int32_t CountCommentLines(const std::string& path, bool has_designer_header) {
    return Run<CommentLinesRule>(path, has_designer_header);
}
std::int32_t CountBlankLines(const std::string& path, bool has_designer_header) {
    return Run<BlankLinesRule>(path, has_designer_header);
}

std::int16_t CountPublicProcedures(const std::string& path) {
    return Run<PublicProceduresRule>(path);
}
std::int16_t CountPrivateProcedures(const std::string& path) {
    return Run<PrivateProceduresRule>(path);
}
std::int16_t CountPropertyGets(const std::string& path) {
    return Run<PropertyProceduresRule>(path, PropertyKind::kGet);
}
std::int16_t CountPropertyLets(const std::string& path) {
    return Run<PropertyProceduresRule>(path, PropertyKind::kLet);
}

std::int32_t CountVariableDeclarations(const std::string& path, bool has_designer_header) {
    return Run<VariableDeclarationsRule>(path, has_designer_header);
}
std::int16_t CountEnumDeclarations(const std::string& path) {
    return Run<DeclarationRule>(path, DeclarationKind::kEnum);
}
std::int16_t CountTypeDeclarations(const std::string& path) {
    return Run<DeclarationRule>(path, DeclarationKind::kType);
}
std::int16_t CountEventDeclarations(const std::string& path) {
    return Run<DeclarationRule>(path, DeclarationKind::kEvent);
}
std::int16_t CountDeclaredSubs(const std::string& path) {
    return Run<DeclaredProcedureRule>(path, DeclaredProcedureKind::kSub);
}
std::int16_t CountDeclaredFunctions(const std::string& path) {
    return Run<DeclaredProcedureRule>(path, DeclaredProcedureKind::kFunction);
}

std::string ReadFormName(const std::string& path) {
    return RunTextRule<FormNameRule>(path);
}
std::string ReadAttributeName(const std::string& path) {
    return RunTextRule<AttributeNameRule>(path);
}
std::int16_t CountControls(const std::string& path) {
    return Run<ControlsRule>(path);
}
std::int16_t CountMenus(const std::string& path) {
    return Run<MenusRule>(path);
}
StringArray ListFormObjects(const std::string& path) {
    return RunTextRule<FormObjectsRule>(path);
}

}  // namespace larkspan::analysis
