/*
 * Turns a member file, fed in pieces of physical lines, into line counts, procedures and control
 * counts. Pieces take the header path until the region reader finds the first code line; from then
 * on they pass through the joiner, which merges continued lines, into the statement reader and the
 * procedure tracker. When a logical line ends, its kind is counted and handed to the tracker. The
 * functions after the class only read the finished structure and narrow its 64-bit values to 32
 * bits.
 */
#include "analysis/code_structure.h"

#include <algorithm>
#include <limits>

#include "analysis/code_text.h"
#include "larkspan/error.h"

namespace larkspan::analysis {

// Header lines are counted too, so the line numbers given to the tracker are those of the file.
// line_open_ stays set between pieces, which lets TakeAtEnd close a line that never got its last
// piece.
void CodeStructureRule::FeedPiece(std::string_view piece, bool line_starts, bool line_ends) {
    if (line_starts) {
        ++physical_lines_;
        line_open_ = true;
    }
    if (line_ends) line_open_ = false;
    if (!region_.InCode()) [[unlikely]] {
        FeedHeader(piece, line_starts, line_ends);
        return;
    }
    FeedCode(piece, line_starts, line_ends);
}

void CodeStructureRule::FeedHeader(std::string_view piece, bool line_starts, bool line_ends) {
    if (line_starts) region_.StartLine();
    std::size_t used = 0;
    CodeRegion::Place place = region_.Feed(piece, used);
    // A line of at most ten bytes between its outer blanks is decided only here; Feed has then
    // used the whole piece, so the rest handed on below is empty and just ends the line. "Option
    // Explicit" is decided in Feed: "Option Exp" is held and "licit" is the rest.
    if (line_ends) place = region_.EndLine();
    if (place == CodeRegion::Place::kCode) {
        // The line begins the code region: what was held of it, then the rest.
        const CodeRegion::Held held = region_.HeldBytes();
        FeedCodeBlanks(held.lead, true);
        FeedCode(held.start, false, false);
        FeedCodeBlanks(held.trailing, false);
        FeedCode(piece.substr(used), false, line_ends);
        return;
    }
    // Waiting for the line's end gives the whole type name and counts the control once, however
    // many pieces the line came in.
    if (line_ends && place == CodeRegion::Place::kBeginInner)
        controls_.AddControl(region_.ControlType());
}

void CodeStructureRule::FeedCodeBlanks(std::int64_t count, bool line_starts) {
    static constexpr std::string_view kBlanks = "                                ";
    // Runs at least once, so a count of 0 still passes line_starts on. A lead of 40 goes out as 32
    // blanks, then 8.
    do {
        const auto size = static_cast<std::size_t>(
            std::min<std::int64_t>(count, static_cast<std::int64_t>(kBlanks.size())));
        FeedCode(kBlanks.substr(0, size), line_starts, false);
        line_starts = false;
        count -= static_cast<std::int64_t>(size);
    } while (count > 0);
}

void CodeStructureRule::FeedCode(std::string_view piece, bool line_starts, bool line_ends) {
    ToStatements out{statements_, procedures_};
    if (line_starts) {
        // A line that continues the one before leaves the reader and the tracker inside their
        // logical line, so neither is restarted and the first line number is kept.
        first_physical_ = !joiner_.Pending();
        if (first_physical_) {
            statements_.StartLine();
            procedures_.StartLine(physical_lines_);
        }
        joiner_.StartLine(out);
    }
    joiner_.Feed(piece, out);
    if (!line_ends) return;
    // False means that no continuation is due and the logical line is complete; otherwise it stays
    // pending until a later line or the end of the file.
    if (!joiner_.EndLine()) {
        EndLogicalLine();
    } else if (first_physical_ && joiner_.OnlyContinuation()) {
        // Its kind is judged on the "_": code.
        statements_.ForceCode(!joiner_.SpaceDue());
    }
}

void CodeStructureRule::EndLogicalLine() {
    statements_.EndLine(procedures_);
    const LogicalLineKind kind = statements_.Kind();
    switch (kind) {
        case LogicalLineKind::kCode:
            ++code_lines_;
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
    procedures_.EndLine(kind, physical_lines_, statements_.LastWordIsThen());
}

CodeStructure CodeStructureRule::TakeAtEnd() {
    // The order matters: ending the open line may decide that a held start is code, or leave a
    // continuation pending, and the tracker may finish only after the last logical line has ended.
    if (line_open_) FeedPiece({}, false, true);
    if (joiner_.Pending()) {
        ToStatements out{statements_, procedures_};
        joiner_.EndAtEndOfFile(out);
        EndLogicalLine();
    }
    procedures_.Finish(physical_lines_);
    CodeStructure structure;
    structure.code_lines = code_lines_;
    structure.comment_lines = comment_lines_;
    structure.blank_lines = blank_lines_;
    // This is the copy Finish made: its lists are moved out.
    structure.procedures = procedures_.TakeProcedures();
    structure.control_types = controls_.TakeTypes();
    return structure;
}

CodeStructure CodeStructureRule::Finish() const& {
    // Finishing ends the open line and procedure; a copy does it, so that
    // the rule itself stays as fed.
    CodeStructureRule end = *this;
    return end.TakeAtEnd();
}

std::size_t CodeStructureRule::KeptBytes() const {
    return region_.KeptBytes() + statements_.KeptBytes();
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
