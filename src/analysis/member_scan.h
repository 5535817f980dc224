// The fused scan: every rule of a member kind over one pass of its lines.
//
// The rules are the ones the separate routines run (routines.h), made from
// the same rows of the metric table and fed the same lines in the same
// order, so each metric is exactly what its separate call gives: its value,
// or the error number it would raise. A rule that fails stops alone; a read
// error reaches only the rules not yet done.
//
//   MemoryLines lines(text);
//   MemberMetrics m = ScanLines(MemberKind::kClass, lines);
#pragma once

#include <cstddef>
#include <optional>
#include <string_view>
#include <tuple>
#include <utility>

#include "analysis/code_structure.h"
#include "analysis/metric_table.h"
#include "analysis/rule_runner.h"
#include "larkspan/error.h"
#include "larkspan/metrics.h"

namespace larkspan::analysis {

// Every metric of the kind set to the same error (a file that cannot be
// opened).
MemberMetrics FailedMetrics(MemberKind kind, const Error& error);

// The one code-structure analysis of a scan, fed each line once, whose
// result every structure metric takes its value from.
class SharedStructure {
  public:
    explicit SharedStructure(bool utf8) : slot_(utf8) {}
    void FeedPiece(const Line& line, std::string_view piece, bool starts, bool ends) {
        slot_.FeedPiece(line, piece, starts, ends);
    }
    void Feed(const Line& line) { slot_.Feed(line); }
    void Interrupt(const Error& error) { slot_.Interrupt(error); }

    // The analysis's result or the error that ended it, worked out once,
    // when the lines have ended.
    const Outcome<CodeStructure>& Result() const {
        if (!result_) result_ = slot_.TakeOnce<CodeStructure>();
        return *result_;
    }

  private:
    mutable RuleSlot<PieceFed<CodeStructureRule>> slot_;
    mutable std::optional<Outcome<CodeStructure>> result_;
};

// A structure metric's slot: fed nothing itself, it takes its value from
// the shared analysis, as its own rule would from an analysis of its own.
template <class Rule>
class StructureSlot {
  public:
    explicit StructureSlot(const SharedStructure& shared) : shared_(&shared) {}
    void FeedPiece(const Line&, std::string_view, bool, bool) {}
    void Feed(const Line&) {}
    void Interrupt(const Error&) {}

    template <class T>
    Outcome<T> Take() const {
        const auto& structure = shared_->Result();
        if (const auto* error = std::get_if<Error>(&structure)) return *error;
        try {
            return Outcome<T>(std::in_place_index<0>, T(Rule::kTakeFrom(std::get<0>(structure))));
        } catch (const Error& error) {
            return error;
        }
    }

  private:
    const SharedStructure* shared_;
};

// The slot of a metric in the scan of a kind: its rule's, a view on the
// shared structure analysis, or an absent one where the kind does not have
// the metric.
template <MemberKind kKind, std::size_t kIndex, bool = kMetric<kIndex>.Has(kKind)>
struct ScanSlot {
    using Type = AbsentSlot;
    static Type Make(bool, const SharedStructure&) { return Type(); }
};
template <MemberKind kKind, std::size_t kIndex>
requires(!kIsStructureMetric<RuleOf<kKind, kIndex>>) struct ScanSlot<kKind, kIndex, true> {
    using Type = RuleSlot<RuleOf<kKind, kIndex>>;
    static Type Make(bool utf8, const SharedStructure&) {
        return Type(MakeRule<kKind, kIndex>(utf8));
    }
};
template <MemberKind kKind, std::size_t kIndex>
requires kIsStructureMetric<RuleOf<kKind, kIndex>>
struct ScanSlot<kKind, kIndex, true> {
    using Type = StructureSlot<RuleOf<kKind, kIndex>>;
    static Type Make(bool, const SharedStructure& shared) { return Type(shared); }
};

// The scan of one member kind: only the rules of the kind exist, each fed
// directly, so no line goes to a metric the kind does not have.
template <MemberKind kKind, class Source>
MemberMetrics ScanKind(Source& source) {
    return [&]<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
        const bool utf8 = source.Decoded();
        SharedStructure structure(utf8);
        std::tuple<typename ScanSlot<kKind, kIndex>::Type...> slots(
            ScanSlot<kKind, kIndex>::Make(utf8, structure)...);
        LineReader lines(source);
        try {
            while (!lines.AtEnd())
                lines.Read(
                    [&](const Line& line, std::string_view piece, bool starts, bool ends) {
                        (std::get<kIndex>(slots).FeedPiece(line, piece, starts, ends), ...);
                        structure.FeedPiece(line, piece, starts, ends);
                    },
                    [&](const Line& line) {
                        (std::get<kIndex>(slots).Feed(line), ...);
                        structure.Feed(line);
                    });
        } catch (const Error& error) {
            (std::get<kIndex>(slots).Interrupt(error), ...);
            structure.Interrupt(error);
        }
        MemberMetrics metrics;
        metrics.kind = kKind;
        (
            [&] {
                if constexpr (kMetric<kIndex>.Has(kKind))
                    SetField<kIndex>(metrics,
                                     std::get<kIndex>(slots).template Take<MetricValue<kIndex>>());
            }(),
            ...);
        return metrics;
    }
    (std::make_index_sequence<kMetricCount>{});
}

// Any other kind value has the rules of classes.
template <class Source>
MemberMetrics ScanLines(MemberKind kind, Source& source) {
    MemberMetrics metrics = kind == MemberKind::kForm     ? ScanKind<MemberKind::kForm>(source)
                            : kind == MemberKind::kModule ? ScanKind<MemberKind::kModule>(source)
                            : kind == MemberKind::kUserControl
                                ? ScanKind<MemberKind::kUserControl>(source)
                                : ScanKind<MemberKind::kClass>(source);
    metrics.kind = kind;
    return metrics;
}

}  // namespace larkspan::analysis
