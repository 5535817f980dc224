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
inline bool KindHasDesignerHeader(MemberKind kind) {
    return kind != MemberKind::kModule;
}

// Every metric of the kind set to the same error (a file that cannot be
// opened).
MemberMetrics FailedMetrics(MemberKind kind, const Error& error);

template <class Source>
MemberMetrics ScanLines(MemberKind kind, Source& source) {
    const bool form = kind == MemberKind::kForm;
    const bool module = kind == MemberKind::kModule;
    const bool has_properties = !form && !module;  // classes and user controls
    const bool header = KindHasDesignerHeader(kind);
    const bool utf8 = source.Decoded();

    RuleSlot<FormNameRule> form_name(form, utf8);
    RuleSlot<AttributeNameRule> attribute_name(!form, utf8);
    RuleSlot<TotalLinesRule> total(true, header);
    RuleSlot<CommentLinesRule> comments(true, header);
    RuleSlot<BlankLinesRule> blanks(true, header);
    RuleSlot<VariableDeclarationsRule> variables(true, header);
    RuleSlot<PublicProceduresRule> publics(true);
    RuleSlot<PrivateProceduresRule> privates(true);
    RuleSlot<PropertyProceduresRule> gets(has_properties, PropertyKind::kGet);
    RuleSlot<PropertyProceduresRule> lets(has_properties, PropertyKind::kLet);
    RuleSlot<DeclarationRule> enums(true, DeclarationKind::kEnum);
    RuleSlot<DeclarationRule> types(!module, DeclarationKind::kType);
    RuleSlot<DeclarationRule> events(has_properties, DeclarationKind::kEvent);
    RuleSlot<DeclaredProcedureRule> subs(true, DeclaredProcedureKind::kSub);
    RuleSlot<DeclaredProcedureRule> functions(true, DeclaredProcedureKind::kFunction);
    RuleSlot<ControlsRule> controls(form);
    RuleSlot<MenusRule> menus(form);
    RuleSlot<FormObjectsRule> components(form, utf8);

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
    metrics.kind = kind;
    metrics.declared_name =
        form ? form_name.Take<std::string>() : attribute_name.Take<std::string>();
    metrics.total_lines = total.Take<std::int32_t>();
    metrics.comment_lines = comments.Take<std::int32_t>();
    metrics.blank_lines = blanks.Take<std::int32_t>();
    metrics.variables = variables.Take<std::int32_t>();
    metrics.public_procedures = publics.Take<std::int32_t>();
    metrics.private_procedures = privates.Take<std::int32_t>();
    if (gets.Active()) metrics.property_gets = gets.Take<std::int32_t>();
    if (lets.Active()) metrics.property_lets = lets.Take<std::int32_t>();
    metrics.enums = enums.Take<std::int32_t>();
    if (types.Active()) metrics.types = types.Take<std::int32_t>();
    if (events.Active()) metrics.events = events.Take<std::int32_t>();
    metrics.declared_subs = subs.Take<std::int32_t>();
    metrics.declared_functions = functions.Take<std::int32_t>();
    if (controls.Active()) metrics.controls = controls.Take<std::int32_t>();
    if (menus.Active()) metrics.menus = menus.Take<std::int32_t>();
    if (components.Active()) metrics.components = components.Take<StringArray>();
    return metrics;
}

}  // namespace larkspan::analysis
