// The hand-counted answers of a fixture project, read from the
// expected.txt beside it: the one file every suite (C++, the C automation
// client, the Windows scripts) reads, so a count is typed in one place.
//
//   for (const auto& m : ReadExpectedValues(fixtures + "/normal/expected.txt"))
//       ExpectSameMetrics(m.metrics, scanned, m.name_property);
//   ReadExpectedProject(fixtures + "/normal/expected.txt").Setting("title");
//
// The [project] block (expected_file.h) gives every setting by its report
// key and the objects and references lists; each member block gives a
// member's metrics by their report keys; "error N" is the error a metric
// raises; list items are separated by "|". An unknown key, a key the kind
// does not have or a key it has but the block leaves out is an error, so a
// typo cannot leave a value unchecked.
#pragma once

#include <cstdint>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "larkspan/error.h"
#include "larkspan/metrics.h"
#include "larkspan/string_array.h"
#include "project/setting_table.h"
#include "support/expected_file.h"

namespace larkspan::testing {

struct ExpectedMember {
    MemberKind kind = MemberKind::kForm;
    std::string name_property;  // as the project file writes it
    MemberMetrics metrics;
};

// The project's own answers: its settings by report key, as the file
// writes them, and its lists.
struct ExpectedProject {
    std::vector<std::pair<std::string, std::string>> settings;  // in file order
    std::vector<std::string> objects;
    std::vector<std::string> references;

    const std::string& Setting(std::string_view key) const {
        for (const auto& [name, value] : settings)
            if (name == key) return value;
        throw std::runtime_error("no setting " + std::string(key));
    }
    std::int16_t NumberSetting(std::string_view key) const {
        return static_cast<std::int16_t>(std::stoi(Setting(key)));
    }
};

namespace expected_detail {

inline unsigned Bit(MemberKind kind) {
    return 1u << static_cast<unsigned>(kind);
}
inline constexpr unsigned kAll = 0xFu;
inline const unsigned kForms = Bit(MemberKind::kForm);
inline const unsigned kClassLike = Bit(MemberKind::kClass) | Bit(MemberKind::kUserControl);

inline std::int32_t Number(const std::string& text, const std::string& where) {
    return ParseNumber(text, where);
}

// The value of a line, or the error it names.
template <class T, class Parse>
Outcome<T> Value(const std::string& text, const std::string& where, Parse parse) {
    if (text.rfind("error ", 0) == 0) return PlatformError(Number(text.substr(6), where));
    return parse(text);
}

inline Outcome<std::int32_t> CountValue(const std::string& text, const std::string& where) {
    return Value<std::int32_t>(text, where, [&](const std::string& t) { return Number(t, where); });
}

inline Outcome<StringArray> ListValue(const std::string& text, const std::string& where) {
    return Value<StringArray>(text, where, [](const std::string& t) {
        StringArray items;
        for (std::string& item : SplitItems(t)) items.Append(std::move(item));
        return items;
    });
}

struct Key {
    const char* name;
    unsigned kinds;
    std::function<void(MemberMetrics&, const std::string&, const std::string&)> set;
};

template <class Field>
Key CountKey(const char* name, unsigned kinds, Field MemberMetrics::*field) {
    return {name, kinds, [field](MemberMetrics& m, const std::string& v, const std::string& w) {
                m.*field = CountValue(v, w);
            }};
}

inline const std::vector<Key>& Keys() {
    static const std::vector<Key> keys = {
        {"declared_name", kAll,
         [](MemberMetrics& m, const std::string& v, const std::string& w) {
             m.declared_name = Value<std::string>(v, w, [](const std::string& t) { return t; });
         }},
        CountKey("total_lines", kAll, &MemberMetrics::total_lines),
        CountKey("comment_lines", kAll, &MemberMetrics::comment_lines),
        CountKey("blank_lines", kAll, &MemberMetrics::blank_lines),
        CountKey("variables", kAll, &MemberMetrics::variables),
        CountKey("public_procedures", kAll, &MemberMetrics::public_procedures),
        CountKey("private_procedures", kAll, &MemberMetrics::private_procedures),
        CountKey("property_gets", kClassLike, &MemberMetrics::property_gets),
        CountKey("property_lets", kClassLike, &MemberMetrics::property_lets),
        CountKey("enums", kAll, &MemberMetrics::enums),
        CountKey("types", kAll & ~Bit(MemberKind::kModule), &MemberMetrics::types),
        CountKey("events", kClassLike, &MemberMetrics::events),
        CountKey("declared_subs", kAll, &MemberMetrics::declared_subs),
        CountKey("declared_functions", kAll, &MemberMetrics::declared_functions),
        CountKey("controls", kForms, &MemberMetrics::controls),
        CountKey("menus", kForms, &MemberMetrics::menus),
        {"components", kForms,
         [](MemberMetrics& m, const std::string& v, const std::string& w) {
             m.components = ListValue(v, w);
         }},
    };
    return keys;
}

inline MemberKind KindNamed(const std::string& name, const std::string& where) {
    if (name == "form") return MemberKind::kForm;
    if (name == "class") return MemberKind::kClass;
    if (name == "module") return MemberKind::kModule;
    if (name == "user_control") return MemberKind::kUserControl;
    throw std::runtime_error(where + ": no member kind \"" + name + "\"");
}

inline void CheckComplete(const ExpectedMember& member, const std::set<std::string>& seen,
                          const std::string& where) {
    for (const Key& key : Keys())
        if ((key.kinds & Bit(member.kind)) && !seen.count(key.name))
            throw std::runtime_error(where + ": " + member.name_property + " has no " + key.name);
}

// The [project] block: every setting of the table and both lists, each
// once; a number setting holds a 16-bit number.
inline ExpectedProject ProjectOf(const ExpectedBlock& block, const std::string& path) {
    ExpectedProject project;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < block.values.size(); ++i) {
        const auto& [key, value] = block.values[i];
        const std::string where = path + ":" + std::to_string(block.lines[i]);
        seen.insert(key);
        if (key == "objects" || key == "references") {
            (key == "objects" ? project.objects : project.references) = SplitItems(value);
            continue;
        }
        const project::SettingRow* row = nullptr;
        for (const project::SettingRow& r : project::kSettings)
            if (r.key == key) row = &r;
        if (row == nullptr) throw std::runtime_error(where + ": no setting \"" + key + "\"");
        if (row->type == project::SettingType::kNumber) {
            const std::int32_t number = Number(value, where);
            if (number < -32768 || number > 32767)
                throw std::runtime_error(where + ": not a 16-bit number");
        }
        project.settings.emplace_back(key, value);
    }
    for (const project::SettingRow& row : project::kSettings)
        if (!seen.count(std::string(row.key)))
            throw std::runtime_error(path + ": [project] has no " + std::string(row.key));
    for (const char* list : {"objects", "references"})
        if (!seen.count(list)) throw std::runtime_error(path + ": [project] has no " + list);
    return project;
}

struct ExpectedFixture {
    ExpectedProject project;
    std::vector<ExpectedMember> members;
};

}  // namespace expected_detail

// The whole file; throws std::runtime_error naming the line at anything it
// cannot read. The [project] block comes first, once.
inline expected_detail::ExpectedFixture ReadExpectedFixture(const std::string& path) {
    using namespace expected_detail;
    ExpectedFixture fixture;
    const auto blocks = ReadExpectedBlocks(path);
    if (blocks.empty() || blocks.front().kind != "project")
        throw std::runtime_error(path + ": the [project] block does not come first");
    fixture.project = ProjectOf(blocks.front(), path);
    for (std::size_t b = 1; b < blocks.size(); ++b) {
        const ExpectedBlock& block = blocks[b];
        if (block.kind == "project") throw std::runtime_error(path + ": a second [project] block");
        ExpectedMember member;
        const std::string at = path + ": " + block.name_property;
        member.kind = KindNamed(block.kind, at);
        member.name_property = block.name_property;
        member.metrics.kind = member.kind;
        std::set<std::string> seen;
        for (std::size_t i = 0; i < block.values.size(); ++i) {
            const auto& [key, value] = block.values[i];
            const std::string where = path + ":" + std::to_string(block.lines[i]);
            const Key* found = nullptr;
            for (const Key& k : Keys())
                if (key == k.name) found = &k;
            if (!found || !(found->kinds & Bit(member.kind)))
                throw std::runtime_error(where + ": no metric \"" + key + "\" for this kind");
            found->set(member.metrics, value, where);
            seen.insert(key);
        }
        CheckComplete(member, seen, at);
        fixture.members.push_back(std::move(member));
    }
    return fixture;
}

// Every member of the file, in its order.
inline std::vector<ExpectedMember> ReadExpectedValues(const std::string& path) {
    return ReadExpectedFixture(path).members;
}

// The project's settings and lists.
inline ExpectedProject ReadExpectedProject(const std::string& path) {
    return ReadExpectedFixture(path).project;
}

// The member of the file with the name property; throws when none has it.
inline ExpectedMember ReadExpectedMember(const std::string& path, const std::string& name) {
    for (ExpectedMember& member : ReadExpectedValues(path))
        if (member.name_property == name) return member;
    throw std::runtime_error(path + ": no member " + name);
}

// The members of one kind, in the file's order (the collection's order).
inline std::vector<ExpectedMember> OfKind(const std::vector<ExpectedMember>& members,
                                          MemberKind kind) {
    std::vector<ExpectedMember> of_kind;
    for (const ExpectedMember& member : members)
        if (member.kind == kind) of_kind.push_back(member);
    return of_kind;
}

// The value a metric holds; throws when it holds an error or the kind has
// no such metric.
template <class T>
const T& ValueOf(const Outcome<T>& outcome) {
    if (const T* value = std::get_if<T>(&outcome)) return *value;
    throw std::runtime_error("the expected value is an error");
}
template <class T>
const T& ValueOf(const std::optional<Outcome<T>>& outcome) {
    if (!outcome) throw std::runtime_error("the kind has no such metric");
    return ValueOf(*outcome);
}

}  // namespace larkspan::testing
