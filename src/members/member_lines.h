// How a collection finds its members in the project file.
//
// A member line begins with its kind's prefix, exactly ("Form", "Class",
// "Module", "UserControl"; case-sensitive, the line untrimmed). The member's
// name is the text after the first "=" (the whole line without one); classes
// and modules then keep only the part after the first ";", with spaces
// trimmed at both ends.
//
//   Class=clsOrder; Classes\clsOrder.cls   ->  "Classes\clsOrder.cls"
//   Form=Forms\frmMain.frm                 ->  "Forms\frmMain.frm"
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "analysis/memory_lines.h"
#include "larkspan/keyed_collection.h"
#include "larkspan/project_file_text.h"
#include "platform/checked.h"
#include "platform/text_decoding.h"
#include "platform/text_reader.h"
#include "platform/thread_state.h"

namespace larkspan::members {

struct MemberLineRule {
    std::string_view prefix;
    bool name_after_semicolon;  // classes and modules: "Name; File"
};

inline constexpr MemberLineRule kFormLines{"Form", false};
inline constexpr MemberLineRule kClassLines{"Class", true};
inline constexpr MemberLineRule kModuleLines{"Module", true};
inline constexpr MemberLineRule kControlLines{"UserControl", false};

// True when the line's first prefix.size() characters are the prefix.
bool IsMemberLine(std::string_view line, std::string_view prefix);

// The text after the first "=", or the whole line when it has none.
std::string_view TextAfterEquals(std::string_view line);

// The part after the first ";", spaces (not tabs) trimmed at both ends; the
// text unchanged, untrimmed, when it holds no ";".
std::string_view NameAfterSemicolon(std::string_view text);

// "E" followed by the running number in decimal.
std::string MemberKey(std::int16_t number);

// Creates a member of the collection's class named from the text after the
// "=" of its line and adds it at the end of items under key.
template <class Member>
std::shared_ptr<Member> AddMember(KeyedCollection<std::shared_ptr<Member>>& items,
                                  const MemberLineRule& rule, std::string_view text,
                                  bool already_utf8, std::string_view key,
                                  void (Member::*set_name)(std::string)) {
    std::string_view name = rule.name_after_semicolon ? NameAfterSemicolon(text) : text;
    auto member = std::make_shared<Member>();
    ((*member).*set_name)(platform::DecodeText(name, already_utf8));
    items.Add(key, member);
    return member;
}

// One member per member line of the rule's kind among the lines (a file
// reader or lines in memory), in order, under "E1", "E2", ... The running
// number is 16-bit: the 32768th member line fails with error 6, and nothing
// is returned on any failure.
template <class Member, class Lines>
KeyedCollection<std::shared_ptr<Member>> MembersOfLines(Lines& lines, const MemberLineRule& rule,
                                                        void (Member::*set_name)(std::string)) {
    KeyedCollection<std::shared_ptr<Member>> items;
    std::int16_t last_number = 0;
    while (!lines.AtEnd()) {
        std::string_view line = lines.ReadLine();
        if (!IsMemberLine(line, rule.prefix)) continue;
        std::int16_t number = platform::Increment16(last_number);
        AddMember(items, rule, TextAfterEquals(line), lines.Decoded(), MemberKey(number), set_name);
        last_number = number;
    }
    return items;
}

// Reads the project file named by the thread's CurrentProjectPath once and
// returns its members of the rule's kind (MembersOfLines).
template <class Member>
KeyedCollection<std::shared_ptr<Member>> LoadMembers(const MemberLineRule& rule,
                                                     void (Member::*set_name)(std::string)) {
    const std::string project_path = platform::ThreadCurrentProjectPath();
    platform::TextReader reader(project_path);
    auto items = MembersOfLines(reader, rule, set_name);
    reader.Close();
    return items;
}

// The members of the rule's kind in a project file's text as read before.
template <class Member>
KeyedCollection<std::shared_ptr<Member>> MembersOfText(const ProjectFileText& project,
                                                       const MemberLineRule& rule,
                                                       void (Member::*set_name)(std::string)) {
    auto lines = analysis::MemoryLines::OfReadText(project.text, project.decoded);
    return MembersOfLines(lines, rule, set_name);
}

}  // namespace larkspan::members
