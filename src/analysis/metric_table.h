// The metric table: every member metric, once.
//
// Each row says everything the system knows about a metric apart from its
// rule: its key (the JSON and CSV name, also its MemberMetrics field), the
// text table's column heading and a one-line label, the member kinds that
// have it, whether its rule skips the designer header, its value type, its
// role in the summaries, its field in MemberMetrics, how its rule is made,
// the object-model method of each kind that reads it alone, and its place
// in the CSV row. The fused scan, FailedMetrics, the
// separate routines, the member methods and every printer iterate this
// table; adding a metric is its rule, its MemberMetrics field and one row.
//
//   ForEachMetric([&](const auto& row) { std::cout << row.key << '\n'; });
//   for (const MetricInfo& info : kMetricInfo) std::cout << info.heading << '\n';
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "analysis/code_structure.h"
#include "analysis/declaration_rules.h"
#include "analysis/form_rules.h"
#include "analysis/line_rules.h"
#include "analysis/name_rules.h"
#include "analysis/procedure_rules.h"
#include "larkspan/metrics.h"
#include "larkspan/string_array.h"

namespace larkspan::analysis {

// Forms, classes and user controls open with a designer header; standard
// modules do not.
constexpr bool KindHasDesignerHeader(MemberKind kind) {
    return kind != MemberKind::kModule;
}

// How a printer shows a value: a text, a count, a list of texts (the
// column types), or one of the member's own lists that the reports give a
// section of their own: its procedures, its control types.
enum class MetricType { kText, kCount, kList, kProcedures, kControlTypes };

constexpr bool IsColumnType(MetricType type) {
    return type == MetricType::kText || type == MetricType::kCount || type == MetricType::kList;
}

// Where a metric's CSV column goes: the columns of the first release keep
// their places before "error"; later ones follow it.
enum class CsvPlace { kBeforeError, kAfterError };

// How a table's totals row sums a count over members: their sum, or the
// largest (a maximum of maxima).
enum class TotalOf { kSum, kMax };

constexpr unsigned KindBit(MemberKind kind) {
    return 1u << static_cast<unsigned>(kind);
}
inline constexpr unsigned kAllKinds = 0xFu;
inline constexpr unsigned kFormsOnly = KindBit(MemberKind::kForm);
inline constexpr unsigned kWithProperties =
    KindBit(MemberKind::kClass) | KindBit(MemberKind::kUserControl);
inline constexpr unsigned kNotModules = kAllKinds & ~KindBit(MemberKind::kModule);
inline constexpr unsigned kWithDesigner =
    KindBit(MemberKind::kForm) | KindBit(MemberKind::kUserControl);

// What the summaries (totals, charts, cards) make of a metric: the name
// that labels a member, the three line counts, the parts of the procedure,
// declaration and form-structure sums; most metrics are only listed.
enum class MetricRole {
    kListed,
    kName,
    kLines,
    kCommentLines,
    kBlankLines,
    kProcedures,
    kDeclarations,
    kFormStructure,
};

// What a rule is made from, once the file is open: whether it skips a
// designer header (the row asks for the skip and the kind has a header) and
// whether the reader decodes the file to UTF-8.
struct RuleInput {
    bool designer_header = false;
    bool utf8 = false;
};

// The member kind a rule is made for, known at compile time: the one rule
// that differs by kind (the declared name) chooses by it.
template <MemberKind kKind>
using KindTag = std::integral_constant<MemberKind, kKind>;

// The object-model method of each kind (form, class, module, user control)
// that reads the metric alone; "" for none.
using MemberMethods = std::array<std::string_view, 4>;

constexpr MemberMethods SameMethod(std::string_view name) {
    return {name, name, name, name};
}

template <class Field, class MakeRule>
struct MetricRow {
    std::string_view key;      // JSON and CSV name
    std::string_view heading;  // text table column heading
    std::string_view label;    // what the metric counts, in a few words
    unsigned kinds;            // KindBit of every kind that has it
    bool header_skip;          // the rule starts at the first code line
    MetricType type;
    MetricRole role;
    Field MemberMetrics::*field;
    MakeRule make;  // make(KindTag<kind>, RuleInput) gives the rule
    MemberMethods methods;
    CsvPlace csv = CsvPlace::kBeforeError;
    TotalOf total = TotalOf::kSum;

    constexpr bool Has(MemberKind kind) const { return (kinds & KindBit(kind)) != 0; }
};

// Spelled out for compilers that do not deduce an aggregate's template
// arguments from its initializer; the parameters follow the members above,
// the defaulted ones last.
template <class Field, class MakeRule, class... Defaulted>
MetricRow(std::string_view, std::string_view, std::string_view, unsigned, bool, MetricType,
          MetricRole, Field MemberMetrics::*, MakeRule, MemberMethods, Defaulted...)
    -> MetricRow<Field, MakeRule>;

// Every metric, in report order (the order of the JSON keys, the CSV and
// text columns).
inline constexpr auto kMetrics = std::make_tuple(
    MetricRow{
        "declared_name", "Declared name", "The name the file declares", kAllKinds, false,
        MetricType::kText, MetricRole::kName, &MemberMetrics::declared_name,
        []<MemberKind kKind>(KindTag<kKind>, RuleInput in) {
            if constexpr (kKind == MemberKind::kForm)
                return FormNameRule(in.utf8);  // "Begin VB.Form"
            else
                return AttributeNameRule(in.utf8);  // "Attribute VB_Name"
        },
        MemberMethods{"GetVBFformName", "GetVBClassName", "GetVBModuleName", "GetVBControlName"}},
    MetricRow{"total_lines", "Lines", "Lines from the first code line to the end", kAllKinds, true,
              MetricType::kCount, MetricRole::kLines, &MemberMetrics::total_lines,
              [](auto, RuleInput in) { return TotalLinesRule(in.designer_header); },
              MemberMethods{"GetTotalLinesInForm", "GetTotalLinesInClass", "GetTotalLinesInModule",
                            "GetTotalLinesInControl"}},
    MetricRow{"comment_lines", "Comments", "Comment lines", kAllKinds, true, MetricType::kCount,
              MetricRole::kCommentLines, &MemberMetrics::comment_lines,
              [](auto, RuleInput in) { return CommentLinesRule(in.designer_header); },
              SameMethod("GetCommentedLines")},
    MetricRow{"blank_lines", "Blanks", "Blank lines", kAllKinds, true, MetricType::kCount,
              MetricRole::kBlankLines, &MemberMetrics::blank_lines,
              [](auto, RuleInput in) { return BlankLinesRule(in.designer_header); },
              SameMethod("GetBlankLines")},
    MetricRow{"variables", "Variables", "Variable and constant declarations", kAllKinds, true,
              MetricType::kCount, MetricRole::kDeclarations, &MemberMetrics::variables,
              [](auto, RuleInput in) { return VariableDeclarationsRule(in.designer_header); },
              SameMethod("GetTotalVariableDeclarations")},
    MetricRow{"public_procedures", "Public", "Public procedures", kAllKinds, false,
              MetricType::kCount, MetricRole::kProcedures, &MemberMetrics::public_procedures,
              [](auto, RuleInput) { return PublicProceduresRule(); },
              SameMethod("GetTotalFunctions")},
    MetricRow{"private_procedures", "Private", "Private procedures", kAllKinds, false,
              MetricType::kCount, MetricRole::kProcedures, &MemberMetrics::private_procedures,
              [](auto, RuleInput) { return PrivateProceduresRule(); },
              SameMethod("GetPrivateFunctions")},
    MetricRow{"property_gets", "Gets", "Property Get procedures", kWithProperties, false,
              MetricType::kCount, MetricRole::kListed, &MemberMetrics::property_gets,
              [](auto, RuleInput) { return PropertyProceduresRule(PropertyKind::kGet); },
              SameMethod("TotalGetProperties")},
    MetricRow{"property_lets", "Lets", "Property Let procedures", kWithProperties, false,
              MetricType::kCount, MetricRole::kListed, &MemberMetrics::property_lets,
              [](auto, RuleInput) { return PropertyProceduresRule(PropertyKind::kLet); },
              SameMethod("TotalLetProperties")},
    MetricRow{"enums", "Enums", "Enum declarations", kAllKinds, false, MetricType::kCount,
              MetricRole::kDeclarations, &MemberMetrics::enums,
              [](auto, RuleInput) { return DeclarationRule(DeclarationKind::kEnum); },
              SameMethod("GetTotalEnumDeclarations")},
    MetricRow{"types", "Types", "Type declarations", kNotModules, false, MetricType::kCount,
              MetricRole::kDeclarations, &MemberMetrics::types,
              [](auto, RuleInput) { return DeclarationRule(DeclarationKind::kType); },
              SameMethod("GetTotalTypesDeclarations")},
    MetricRow{"events", "Events", "Event declarations", kWithProperties, false, MetricType::kCount,
              MetricRole::kDeclarations, &MemberMetrics::events,
              [](auto, RuleInput) { return DeclarationRule(DeclarationKind::kEvent); },
              SameMethod("GetTotalEventsDefined")},
    MetricRow{"declared_subs", "Decl subs", "Declare Sub statements", kAllKinds, false,
              MetricType::kCount, MetricRole::kDeclarations, &MemberMetrics::declared_subs,
              [](auto, RuleInput) { return DeclaredProcedureRule(DeclaredProcedureKind::kSub); },
              SameMethod("GetTotalSubDeclared")},
    MetricRow{
        "declared_functions", "Decl functions", "Declare Function statements", kAllKinds, false,
        MetricType::kCount, MetricRole::kDeclarations, &MemberMetrics::declared_functions,
        [](auto, RuleInput) { return DeclaredProcedureRule(DeclaredProcedureKind::kFunction); },
        SameMethod("GetTotalFunctionsDeclared")},
    MetricRow{"controls", "Controls", "Controls on the form", kFormsOnly, false, MetricType::kCount,
              MetricRole::kFormStructure, &MemberMetrics::controls,
              [](auto, RuleInput) { return ControlsRule(); }, SameMethod("GetTotalControls")},
    MetricRow{"menus", "Menus", "Menu items", kFormsOnly, false, MetricType::kCount,
              MetricRole::kFormStructure, &MemberMetrics::menus,
              [](auto, RuleInput) { return MenusRule(); }, SameMethod("GetTotalMenusUsed")},
    MetricRow{"components", "Components", "Components the form uses", kFormsOnly, false,
              MetricType::kList, MetricRole::kListed, &MemberMetrics::components,
              [](auto, RuleInput in) { return FormObjectsRule(in.utf8); },
              SameMethod("GetObjectsOfForm")},
    // The code structure (code_structure.h): logical lines of the code
    // region, procedures, the control inventory. No object-model method
    // reads them.
    MetricRow{"code_lines", "Code", "Logical code lines", kAllKinds, false, MetricType::kCount,
              MetricRole::kListed, &MemberMetrics::code_lines,
              [](auto, RuleInput in) { return StructureMetric<&CodeLineCount>(in.utf8); },
              SameMethod(""), CsvPlace::kAfterError},
    MetricRow{"logical_comment_lines", "Logical comments", "Logical comment lines", kAllKinds,
              false, MetricType::kCount, MetricRole::kListed, &MemberMetrics::logical_comment_lines,
              [](auto, RuleInput in) { return StructureMetric<&LogicalCommentLineCount>(in.utf8); },
              SameMethod(""), CsvPlace::kAfterError},
    MetricRow{"logical_blank_lines", "Logical blanks", "Logical blank lines", kAllKinds, false,
              MetricType::kCount, MetricRole::kListed, &MemberMetrics::logical_blank_lines,
              [](auto, RuleInput in) { return StructureMetric<&LogicalBlankLineCount>(in.utf8); },
              SameMethod(""), CsvPlace::kAfterError},
    MetricRow{"procedures", "Procedures", "Procedures (Sub, Function, Property)", kAllKinds, false,
              MetricType::kCount, MetricRole::kListed, &MemberMetrics::procedures,
              [](auto, RuleInput in) { return StructureMetric<&ProcedureCount>(in.utf8); },
              SameMethod(""), CsvPlace::kAfterError},
    MetricRow{"max_complexity", "Max complexity", "Highest complexity of a procedure", kAllKinds,
              false, MetricType::kCount, MetricRole::kListed, &MemberMetrics::max_complexity,
              [](auto, RuleInput in) { return StructureMetric<&MaxComplexity>(in.utf8); },
              SameMethod(""), CsvPlace::kAfterError, TotalOf::kMax},
    MetricRow{"complexity", "Complexity", "Complexity of all procedures", kAllKinds, false,
              MetricType::kCount, MetricRole::kListed, &MemberMetrics::complexity,
              [](auto, RuleInput in) { return StructureMetric<&TotalComplexity>(in.utf8); },
              SameMethod(""), CsvPlace::kAfterError},
    // The member's own lists, after every column.
    MetricRow{"procedure_list", "Procedures", "Procedures in file order", kAllKinds, false,
              MetricType::kProcedures, MetricRole::kListed, &MemberMetrics::procedure_list,
              [](auto, RuleInput in) { return StructureMetric<&ProcedureList>(in.utf8); },
              SameMethod(""), CsvPlace::kAfterError},
    MetricRow{"control_types", "Control types", "Control types and their counts", kWithDesigner,
              false, MetricType::kControlTypes, MetricRole::kListed, &MemberMetrics::control_types,
              [](auto, RuleInput in) { return StructureMetric<&ControlTypeList>(in.utf8); },
              SameMethod(""), CsvPlace::kAfterError});

inline constexpr std::size_t kMetricCount = std::tuple_size_v<std::decay_t<decltype(kMetrics)>>;

template <std::size_t kIndex>
inline constexpr const auto& kMetric = std::get<kIndex>(kMetrics);

// Calls f(row) for every row, in table order.
template <class F>
constexpr void ForEachMetric(F&& f) {
    std::apply([&](const auto&... row) { (f(row), ...); }, kMetrics);
}

// Calls f(std::integral_constant<std::size_t, index>) for every row index:
// for code that needs the index as a constant.
template <class F>
constexpr void ForEachMetricIndex(F&& f) {
    [&]<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
        (f(std::integral_constant<std::size_t, kIndex>{}), ...);
    }
    (std::make_index_sequence<kMetricCount>{});
}

// --- What the rows give -----------------------------------------------------

// The rule of a metric for a kind.
template <MemberKind kKind, std::size_t kIndex>
using RuleOf = decltype(kMetric<kIndex>.make(KindTag<kKind>{}, RuleInput{}));

template <MemberKind kKind, std::size_t kIndex>
RuleOf<kKind, kIndex> MakeRule(bool utf8) {
    constexpr const auto& row = kMetric<kIndex>;
    return row.make(KindTag<kKind>{},
                    RuleInput{row.header_skip && KindHasDesignerHeader(kKind), utf8});
}

// The value a MemberMetrics field holds: Outcome<T> or an optional one (for a
// metric only some kinds have).
template <class Field>
struct FieldTraits;
template <class T>
struct FieldTraits<Outcome<T>> {
    using Value = T;
    static constexpr bool kOptional = false;
};
template <class T>
struct FieldTraits<std::optional<Outcome<T>>> {
    using Value = T;
    static constexpr bool kOptional = true;
};

template <std::size_t kIndex>
using MetricField =
    std::remove_cvref_t<decltype(std::declval<MemberMetrics&>().*kMetric<kIndex>.field)>;
template <std::size_t kIndex>
using MetricValue = typename FieldTraits<MetricField<kIndex>>::Value;

// A row's value type agrees with its field, and a metric only some kinds
// have lives in an optional field.
template <std::size_t kIndex>
constexpr bool RowIsConsistent() {
    constexpr const auto& row = kMetric<kIndex>;
    using Value = MetricValue<kIndex>;
    constexpr bool type_fits = row.type == MetricType::kText ? std::is_same_v<Value, std::string>
                               : row.type == MetricType::kCount
                                   ? std::is_same_v<Value, std::int32_t>
                               : row.type == MetricType::kList ? std::is_same_v<Value, StringArray>
                               : row.type == MetricType::kProcedures
                                   ? std::is_same_v<Value, std::vector<Procedure>>
                                   : std::is_same_v<Value, std::vector<ControlTypeCount>>;
    return type_fits && (FieldTraits<MetricField<kIndex>>::kOptional || row.kinds == kAllKinds);
}
static_assert([]<std::size_t... kIndex>(std::index_sequence<kIndex...>) {
    return (RowIsConsistent<kIndex>() && ...);
}(std::make_index_sequence<kMetricCount>{}));

// The metric's outcome in a MemberMetrics, or nullptr where the member does
// not carry it.
template <std::size_t kIndex>
const Outcome<MetricValue<kIndex>>* FieldOf(const MemberMetrics& metrics) {
    const auto& field = metrics.*kMetric<kIndex>.field;
    if constexpr (FieldTraits<MetricField<kIndex>>::kOptional)
        return field ? &*field : nullptr;
    else
        return &field;
}

template <std::size_t kIndex>
void SetField(MemberMetrics& metrics, Outcome<MetricValue<kIndex>> value) {
    metrics.*kMetric<kIndex>.field = std::move(value);
}

// --- Plain facts of every row, for code that iterates at run time ----------

struct MetricInfo {
    std::string_view key;
    std::string_view heading;
    std::string_view label;
    unsigned kinds;
    MetricType type;
    CsvPlace csv;
    MetricRole role;
    TotalOf total;

    constexpr bool Has(MemberKind kind) const { return (kinds & KindBit(kind)) != 0; }
};

// The rows that are columns of the reports (text, counts, lists of texts):
// every row before the member's own lists.
inline constexpr std::size_t kMetricColumnCount = [] {
    std::size_t columns = 0;
    bool lists_seen = false;
    ForEachMetric([&](const auto& row) {
        if (!IsColumnType(row.type))
            lists_seen = true;
        else if (lists_seen)
            throw "a column row after a list row";
        else
            ++columns;
    });
    return columns;
}();

// The column rows' facts: kMetricInfo[i] is row i of the table.
inline constexpr std::array<MetricInfo, kMetricColumnCount> kMetricInfo = std::apply(
    [](const auto&... row) {
        const std::array<MetricInfo, kMetricCount> all{MetricInfo{
            row.key, row.heading, row.label, row.kinds, row.type, row.csv, row.role, row.total}...};
        std::array<MetricInfo, kMetricColumnCount> columns{};
        for (std::size_t i = 0; i < kMetricColumnCount; ++i) columns[i] = all[i];
        return columns;
    },
    kMetrics);

// The first row of a role.
constexpr std::size_t MetricOfRole(MetricRole role) {
    for (std::size_t i = 0; i < kMetricInfo.size(); ++i)
        if (kMetricInfo[i].role == role) return i;
    return kMetricInfo.size();
}

// The row whose object-model method for the kind is named method; a name
// the table does not hold does not compile.
consteval std::size_t MetricOfMethod(MemberKind kind, std::string_view method) {
    std::size_t found = kMetricCount;
    std::size_t index = 0;
    ForEachMetric([&](const auto& row) {
        if (row.Has(kind) && row.methods[static_cast<std::size_t>(kind)] == method) found = index;
        ++index;
    });
    if (found == kMetricCount) throw "no metric row names this method";
    return found;
}

// The row of a metric key; a key the table does not hold does not compile.
consteval std::size_t RowOfKey(std::string_view key) {
    std::size_t found = kMetricCount;
    std::size_t index = 0;
    ForEachMetric([&](const auto& row) {
        if (row.key == key) found = index;
        ++index;
    });
    if (found == kMetricCount) throw "no metric row has this key";
    return found;
}

}  // namespace larkspan::analysis
