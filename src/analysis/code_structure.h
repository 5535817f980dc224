// The code structure of a member file: logical line counts, procedures and
// the control inventory, from one pass over its physical lines.
//
// Fed like every rule (Feed each line in file order, or FeedPiece its
// pieces; Finish for the result), it keeps what the one-read member scan
// needs and no more: a few bytes of state across pieces and lines, the open
// procedure and the lists found so far. An empty file has no lines: every count 0, no
// procedure, no control.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

#include "analysis/code_region.h"
#include "analysis/control_inventory.h"
#include "analysis/line.h"
#include "analysis/logical_lines.h"
#include "analysis/procedure_scan.h"
#include "analysis/statements.h"
#include "larkspan/member_structure.h"

namespace larkspan::analysis {

struct CodeStructure {
    // Logical lines of the code region by kind (attribute lines are in none).
    std::int64_t code_lines = 0;
    std::int64_t comment_lines = 0;
    std::int64_t blank_lines = 0;
    std::vector<ProcedureFacts> procedures;  // in file order
    std::vector<ControlTypeFacts> control_types;
};

class CodeStructureRule {
  public:
    using Result = CodeStructure;
    explicit CodeStructureRule(bool source_is_utf8)
        : controls_(source_is_utf8), procedures_(source_is_utf8) {}

    // A whole physical line.
    void Feed(const Line& line) { FeedPiece(line.Raw(), true, true); }
    // A piece of a physical line: the pieces of a line come in order, the
    // first with line_starts, the last with line_ends (a whole line is one
    // piece with both). The answers do not depend on where a line is cut.
    void FeedPiece(std::string_view piece, bool line_starts, bool line_ends);
    bool Done() const { return false; }
    // The file has ended: a continued line and an open procedure end at its
    // last line. The rule stays as fed (its copy is finished), or, finished
    // as an rvalue, gives up what it holds.
    Result Finish() const&;
    Result Finish() && { return TakeAtEnd(); }

    // The bytes the rule holds in buffers of its own: they grow with the
    // answers (a procedure name, a control type) only, never with the
    // length of a line or of a run of continued lines.
    std::size_t KeptBytes() const;

  private:
    // Hands the bytes of the code region to the statement reader and its
    // listener, as the joiner's output.
    struct ToStatements {
        StatementReader<ProcedureTracker>& reader;
        ProcedureTracker& listener;
        void Feed(std::string_view text) { reader.Feed(text, listener); }
        void Blanks(std::int64_t count) { reader.Blanks(count, listener); }
    };

    void FeedHeader(std::string_view piece, bool line_starts, bool line_ends);
    void FeedCode(std::string_view piece, bool line_starts, bool line_ends);
    void FeedCodeBlanks(std::int64_t count, bool line_starts);
    void EndLogicalLine();
    Result TakeAtEnd();

    CodeRegion region_;
    ControlInventory controls_;
    LogicalLineJoiner joiner_;
    ProcedureTracker procedures_;
    StatementReader<ProcedureTracker> statements_;
    std::int64_t physical_lines_ = 0;
    bool line_open_ = false;       // a physical line has begun and not ended
    bool first_physical_ = false;  // it is the first of its logical line
    std::int64_t code_lines_ = 0;
    std::int64_t comment_lines_ = 0;
    std::int64_t blank_lines_ = 0;
};

// A count of the structure as a 32-bit value: error 6 past 2^31 - 1.
std::int32_t Narrow32(std::int64_t count);

// The member metrics of the structure, each narrowed on its own.
std::int32_t CodeLineCount(const CodeStructure& structure);
std::int32_t LogicalCommentLineCount(const CodeStructure& structure);
std::int32_t LogicalBlankLineCount(const CodeStructure& structure);
std::int32_t ProcedureCount(const CodeStructure& structure);
std::int32_t MaxComplexity(const CodeStructure& structure);  // 0 without procedures
std::int32_t TotalComplexity(const CodeStructure& structure);
std::vector<Procedure> ProcedureList(const CodeStructure& structure);
std::vector<ControlTypeCount> ControlTypeList(const CodeStructure& structure);

// The rule of one metric of the structure: the whole analysis, then the
// one value taken from it. Run alone (a separate routine) it does all the
// work itself; the fused scan feeds one shared CodeStructureRule instead
// and takes every such metric from its result (member_scan.h).
template <auto kTake>
class StructureMetric {
  public:
    using Result = std::invoke_result_t<decltype(kTake), const CodeStructure&>;
    static constexpr auto kTakeFrom = kTake;

    explicit StructureMetric(bool source_is_utf8) : rule_(source_is_utf8) {}
    void Feed(const Line& line) { rule_.Feed(line); }
    bool Done() const { return false; }
    Result Finish() const { return kTake(rule_.Finish()); }

  private:
    CodeStructureRule rule_;
};

template <class Rule>
inline constexpr bool kIsStructureMetric = false;
template <auto kTake>
inline constexpr bool kIsStructureMetric<StructureMetric<kTake>> = true;

}  // namespace larkspan::analysis
