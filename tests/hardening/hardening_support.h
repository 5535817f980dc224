// Helpers of the hardening tests: open descriptor counting, running a
// helper program as an unprivileged user, and metric comparison.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <variant>

#include "larkspan/error.h"
#include "larkspan/metrics.h"
#include "support/descriptors.h"

namespace larkspan::testing {

// The error number of an outcome, or 0 for a value.
template <class T>
int ErrorNumber(const Outcome<T>& outcome) {
    auto* error = std::get_if<Error>(&outcome);
    return error ? error->number() : 0;
}

template <class T>
int ErrorNumber(const std::optional<Outcome<T>>& outcome) {
    return outcome ? ErrorNumber(*outcome) : 0;
}

// The value of an outcome, or -100 - its error number (a value no metric has).
inline std::int64_t ValueOrError(const Outcome<std::int32_t>& outcome) {
    if (auto* value = std::get_if<std::int32_t>(&outcome)) return *value;
    return -100 - std::get<Error>(outcome).number();
}

// Every error number of a scan, in field order, to compare two scans or
// check that all metrics failed alike.
inline std::vector<int> ErrorNumbers(const MemberMetrics& m) {
    return {ErrorNumber(m.declared_name),
            ErrorNumber(m.total_lines),
            ErrorNumber(m.comment_lines),
            ErrorNumber(m.blank_lines),
            ErrorNumber(m.variables),
            ErrorNumber(m.public_procedures),
            ErrorNumber(m.private_procedures),
            ErrorNumber(m.property_gets),
            ErrorNumber(m.property_lets),
            ErrorNumber(m.enums),
            ErrorNumber(m.types),
            ErrorNumber(m.events),
            ErrorNumber(m.declared_subs),
            ErrorNumber(m.declared_functions),
            ErrorNumber(m.controls),
            ErrorNumber(m.menus),
            ErrorNumber(m.components)};
}

// A flat, printable picture of a scan: values and errors alike.
inline std::string Describe(const MemberMetrics& m) {
    std::string out;
    auto add = [&](const char* name, const auto& outcome) {
        out += name;
        out += '=';
        if (auto* error = std::get_if<Error>(&outcome)) {
            out += "E" + std::to_string(error->number());
        } else if constexpr (std::is_same_v<std::decay_t<decltype(outcome)>,
                                            Outcome<std::int32_t>>) {
            out += std::to_string(std::get<std::int32_t>(outcome));
        } else if constexpr (std::is_same_v<std::decay_t<decltype(outcome)>,
                                            Outcome<std::string>>) {
            out += std::get<std::string>(outcome);
        } else {
            for (const auto& item : std::get<StringArray>(outcome).Items()) out += item + ";";
        }
        out += ' ';
    };
    auto add_optional = [&](const char* name, const auto& outcome) {
        if (outcome) add(name, *outcome);
    };
    add("name", m.declared_name);
    add("total", m.total_lines);
    add("comments", m.comment_lines);
    add("blanks", m.blank_lines);
    add("variables", m.variables);
    add("public", m.public_procedures);
    add("private", m.private_procedures);
    add_optional("gets", m.property_gets);
    add_optional("lets", m.property_lets);
    add("enums", m.enums);
    add_optional("types", m.types);
    add_optional("events", m.events);
    add("dsubs", m.declared_subs);
    add("dfunctions", m.declared_functions);
    add_optional("controls", m.controls);
    add_optional("menus", m.menus);
    add_optional("components", m.components);
    return out;
}

// The result of running a program: exit status and standard output.
struct ProgramResult {
    int status = -1;
    std::string output;
};

inline ProgramResult RunProgram(const std::string& command) {
    ProgramResult result;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return result;
    std::array<char, 4096> chunk{};
    while (std::size_t n = std::fread(chunk.data(), 1, chunk.size(), pipe))
        result.output.append(chunk.data(), n);
    int status = ::pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// Quotes a word for /bin/sh.
inline std::string ShellQuote(const std::string& word) {
    std::string out = "'";
    for (char c : word) {
        if (c == '\'')
            out += "'\\''";
        else
            out += c;
    }
    return out + "'";
}

}  // namespace larkspan::testing
