// The fused scan: every rule of a member kind over one pass of its lines.
//
// The rules are the ones the separate routines run (routines.h), fed the
// same lines in the same order, so each metric is exactly what its separate
// call gives: its value, or the error number it would raise. A rule that
// fails stops alone; a read error reaches only the rules not yet done.
//
//   MemoryLines lines(text);
//   MemberMetrics m = ScanLines(MemberKind::kClass, lines);
#pragma once

#include <cstdint>
#include <string>

#include "analysis/declaration_rules.h"
#include "analysis/form_rules.h"
#include "analysis/line_rules.h"
#include "analysis/name_rules.h"
#include "analysis/procedure_rules.h"
#include "analysis/rule_runner.h"
#include "larkspan/error.h"
#include "larkspan/metrics.h"
#include "larkspan/string_array.h"

namespace larkspan::analysis {

// Forms, classes and user controls open with a designer header; standard
// modules do not.
constexpr bool KindHasDesignerHeader(MemberKind kind) {
    return kind != MemberKind::kModule;
}

// Every metric of the kind set to the same error (a file that cannot be
// opened).
MemberMetrics FailedMetrics(MemberKind kind, const Error& error);

// The scan of one member kind: only the rules of the kind exist, each fed
// directly, so no line goes to a metric the kind does not have.
template <MemberKind kKind, class Source>
MemberMetrics ScanKind(Source& source) {
    constexpr bool form = kKind == MemberKind::kForm;
    constexpr bool module = kKind == MemberKind::kModule;
    constexpr bool has_properties = !form && !module;  // classes and user controls
    constexpr bool header = KindHasDesignerHeader(kKind);
    const bool utf8 = source.Decoded();

    SlotIf<form, FormNameRule> form_name(utf8);
    SlotIf<!form, AttributeNameRule> attribute_name(utf8);
    RuleSlot<TotalLinesRule> total(header);
    RuleSlot<CommentLinesRule> comments(header);
    RuleSlot<BlankLinesRule> blanks(header);
    RuleSlot<VariableDeclarationsRule> variables(header);
    RuleSlot<PublicProceduresRule> publics;
    RuleSlot<PrivateProceduresRule> privates;
    SlotIf<has_properties, PropertyProceduresRule> gets(PropertyKind::kGet);
    SlotIf<has_properties, PropertyProceduresRule> lets(PropertyKind::kLet);
    RuleSlot<DeclarationRule> enums(DeclarationKind::kEnum);
    SlotIf<!module, DeclarationRule> types(DeclarationKind::kType);
    SlotIf<has_properties, DeclarationRule> events(DeclarationKind::kEvent);
    RuleSlot<DeclaredProcedureRule> subs(DeclaredProcedureKind::kSub);
    RuleSlot<DeclaredProcedureRule> functions(DeclaredProcedureKind::kFunction);
    SlotIf<form, ControlsRule> controls;
    SlotIf<form, MenusRule> menus;
    SlotIf<form, FormObjectsRule> components(utf8);

    try {
        while (!source.AtEnd()) {
            const Line line(source.ReadLine());
            form_name.Feed(line);
            attribute_name.Feed(line);
            total.Feed(line);
            comments.Feed(line);
            blanks.Feed(line);
            variables.Feed(line);
            publics.Feed(line);
            privates.Feed(line);
            gets.Feed(line);
            lets.Feed(line);
            enums.Feed(line);
            types.Feed(line);
            events.Feed(line);
            subs.Feed(line);
            functions.Feed(line);
            controls.Feed(line);
            menus.Feed(line);
            components.Feed(line);
        }
    } catch (const Error& error) {
        form_name.Interrupt(error);
        attribute_name.Interrupt(error);
        total.Interrupt(error);
        comments.Interrupt(error);
        blanks.Interrupt(error);
        variables.Interrupt(error);
        publics.Interrupt(error);
        privates.Interrupt(error);
        gets.Interrupt(error);
        lets.Interrupt(error);
        enums.Interrupt(error);
        types.Interrupt(error);
        events.Interrupt(error);
        subs.Interrupt(error);
        functions.Interrupt(error);
        controls.Interrupt(error);
        menus.Interrupt(error);
        components.Interrupt(error);
    }

    MemberMetrics metrics;
    metrics.kind = kKind;
    if constexpr (form)
        metrics.declared_name = form_name.template Take<std::string>();
    else
        metrics.declared_name = attribute_name.template Take<std::string>();
    metrics.total_lines = total.template Take<std::int32_t>();
    metrics.comment_lines = comments.template Take<std::int32_t>();
    metrics.blank_lines = blanks.template Take<std::int32_t>();
    metrics.variables = variables.template Take<std::int32_t>();
    metrics.public_procedures = publics.template Take<std::int32_t>();
    metrics.private_procedures = privates.template Take<std::int32_t>();
    if constexpr (has_properties) {
        metrics.property_gets = gets.template Take<std::int32_t>();
        metrics.property_lets = lets.template Take<std::int32_t>();
        metrics.events = events.template Take<std::int32_t>();
    }
    metrics.enums = enums.template Take<std::int32_t>();
    if constexpr (!module) metrics.types = types.template Take<std::int32_t>();
    metrics.declared_subs = subs.template Take<std::int32_t>();
    metrics.declared_functions = functions.template Take<std::int32_t>();
    if constexpr (form) {
        metrics.controls = controls.template Take<std::int32_t>();
        metrics.menus = menus.template Take<std::int32_t>();
        metrics.components = components.template Take<StringArray>();
    }
    return metrics;
}

// User controls have the rules of classes (as has any other kind value).
template <class Source>
MemberMetrics ScanLines(MemberKind kind, Source& source) {
    MemberMetrics metrics = kind == MemberKind::kForm     ? ScanKind<MemberKind::kForm>(source)
                            : kind == MemberKind::kModule ? ScanKind<MemberKind::kModule>(source)
                                                          : ScanKind<MemberKind::kClass>(source);
    metrics.kind = kind;
    return metrics;
}

}  // namespace larkspan::analysis
