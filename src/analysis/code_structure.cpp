#include "analysis/code_structure.h"

#include <algorithm>
#include <limits>

#include "analysis/code_text.h"
#include "larkspan/error.h"

namespace larkspan::analysis {

void CodeStructureRule::Feed(std::string_view line, std::size_t lead) {
    ++physical_lines_;
    if (!region_.InCode()) [[unlikely]] {
        const std::string_view trimmed = TrimBlanks(line);
        const CodeRegion::Place place = region_.Classify(trimmed);
        if (place == CodeRegion::Place::kBeginInner) controls_.AddControl(trimmed);
        if (place != CodeRegion::Place::kCode) return;
    }
    if (!joiner_.Pending()) {
        logical_first_ = physical_lines_;
        // The joined text starts with this line: its first non-blank too.
        logical_lead_ = SkipBlanks(line, lead);
        logical_kind_ = ClassifyLogicalLine(line, logical_lead_);
    }
    if (ContinuesOnNextLine(line)) [[unlikely]] {
        joiner_.AddContinued(line);
        return;
    }
    EndLogicalLine(joiner_.End(line), physical_lines_);
}

void CodeStructureRule::EndLogicalLine(std::string_view text, std::int64_t last) {
    std::span<const Statement> statements;
    switch (logical_kind_) {
        case LogicalLineKind::kCode:
            ++code_lines_;
            // Conditional compilation lines hold no statement.
            // (A first line that is only " _" leaves the joined text shorter.)
            if (const std::size_t lead = std::min(logical_lead_, text.size());
                lead == text.size() || text[lead] != '#')
                statements = cutter_.Cut(text, lead);
            break;
        case LogicalLineKind::kComment:
            ++comment_lines_;
            break;
        case LogicalLineKind::kBlank:
            ++blank_lines_;
            break;
        case LogicalLineKind::kAttribute:
            break;
    }
    procedures_.AddLine(logical_kind_, statements, logical_first_, last);
}

CodeStructure CodeStructureRule::TakeAtEnd() {
    if (joiner_.Pending()) EndLogicalLine(joiner_.EndAtEndOfFile(), physical_lines_);
    procedures_.Finish(physical_lines_);
    CodeStructure structure;
    structure.code_lines = code_lines_;
    structure.comment_lines = comment_lines_;
    structure.blank_lines = blank_lines_;
    structure.procedures = procedures_.Procedures();
    structure.control_types = controls_.Types();
    return structure;
}

CodeStructure CodeStructureRule::Finish() const {
    // Finishing ends the open line and procedure; a copy does it, so that
    // the rule itself stays as fed.
    CodeStructureRule end = *this;
    return end.TakeAtEnd();
}

std::int32_t Narrow32(std::int64_t count) {
    if (count > std::numeric_limits<std::int32_t>::max()) throw PlatformError(kOverflow);
    return static_cast<std::int32_t>(count);
}

std::int32_t CodeLineCount(const CodeStructure& structure) {
    return Narrow32(structure.code_lines);
}
std::int32_t LogicalCommentLineCount(const CodeStructure& structure) {
    return Narrow32(structure.comment_lines);
}
std::int32_t LogicalBlankLineCount(const CodeStructure& structure) {
    return Narrow32(structure.blank_lines);
}
std::int32_t ProcedureCount(const CodeStructure& structure) {
    return Narrow32(static_cast<std::int64_t>(structure.procedures.size()));
}

std::int32_t MaxComplexity(const CodeStructure& structure) {
    std::int64_t most = 0;
    for (const auto& procedure : structure.procedures) most = std::max(most, procedure.complexity);
    return Narrow32(most);
}

std::int32_t TotalComplexity(const CodeStructure& structure) {
    std::int64_t sum = 0;
    for (const auto& procedure : structure.procedures) {
        sum += procedure.complexity;
        Narrow32(sum);  // stops before the sum could wrap
    }
    return Narrow32(sum);
}

std::vector<Procedure> ProcedureList(const CodeStructure& structure) {
    std::vector<Procedure> list;
    list.reserve(structure.procedures.size());
    for (const auto& facts : structure.procedures) {
        Procedure procedure;
        procedure.name = facts.name;
        procedure.kind = facts.kind;
        procedure.visibility = facts.visibility;
        procedure.is_static = facts.is_static;
        procedure.first_line = Narrow32(facts.first_line);
        procedure.last_line = Narrow32(facts.last_line);
        procedure.lines = Narrow32(facts.last_line - facts.first_line + 1);
        procedure.code_lines = Narrow32(facts.code_lines);
        procedure.comment_lines = Narrow32(facts.comment_lines);
        procedure.blank_lines = Narrow32(facts.blank_lines);
        procedure.parameters = Narrow32(facts.parameters);
        procedure.complexity = Narrow32(facts.complexity);
        procedure.max_nesting = Narrow32(facts.max_nesting);
        list.push_back(std::move(procedure));
    }
    return list;
}

std::vector<ControlTypeCount> ControlTypeList(const CodeStructure& structure) {
    std::vector<ControlTypeCount> list;
    list.reserve(structure.control_types.size());
    for (const auto& facts : structure.control_types)
        list.push_back(ControlTypeCount{facts.type, Narrow32(facts.count)});
    return list;
}

}  // namespace larkspan::analysis
