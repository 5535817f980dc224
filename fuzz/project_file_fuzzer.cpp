// The project file's readers on arbitrary bytes: assigning the path, the
// project type, the 22 settings, the two lists and the four collections.
//
// The input is the project file; its last byte picks the code page. Every
// answer is checked against the rules written out here from their
// definition (in "auto" mode, where the bytes are the text), every error
// against the documented numbers, and no descriptor may stay open.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "larkspan/code_page.h"
#include "larkspan/collections.h"
#include "larkspan/error.h"
#include "larkspan/project.h"
#include "platform/text_decoding.h"

namespace {

using larkspan::ProjectBasics;
using larkspan::fuzz::ErrorOf;
using larkspan::platform::IsValidUtf8;

// Pairs a getter with the key it reads, so one loop can check a whole group. The key includes its
// "=", so a line such as "Titles=x" does not match "Title=".
struct TextSetting {
    std::string (ProjectBasics::*read)() const;
    std::string_view key;
};

// The same pairing for getters that return a 16-bit number; ExpectedNumber supplies the rule
// instead of ExpectedText.
struct NumericSetting {
    std::int16_t (ProjectBasics::*read)() const;
    std::string_view key;
};

// Each row is checked on its own, so the order is free. "Name=" cannot be satisfied by a
// "VersionProductName=" line, because LineAfterKey accepts a key only at the start of a line.
constexpr TextSetting kTextSettings[] = {
    {&ProjectBasics::GetProjectTitle, "Title="},
    {&ProjectBasics::GetProjectName, "Name="},
    {&ProjectBasics::GetStartUp, "Startup="},
    {&ProjectBasics::GetHelpFile, "HelpFile="},
    {&ProjectBasics::GetProjectDescription, "Description="},
    {&ProjectBasics::GetVersionCompanyName, "VersionCompanyName="},
    {&ProjectBasics::GetVersionFileDescription, "VersionFileDescription="},
    {&ProjectBasics::GetVersionLegalCopyright, "VersionLegalCopyright="},
    {&ProjectBasics::GetVersionLegalTrademarks, "VersionLegalTrademarks="},
    {&ProjectBasics::GetVersionProductName, "VersionProductName="},
    {&ProjectBasics::GetIconForm, "IconForm="},
    {&ProjectBasics::GetExeName32, "ExeName32="},
    {&ProjectBasics::GetCompatibleEXE32, "CompatibleEXE32="},
};

constexpr NumericSetting kNumericSettings[] = {
    {&ProjectBasics::GetMajorVersion, "MajorVer="},
    {&ProjectBasics::GetMinorVersion, "MinorVer="},
    {&ProjectBasics::GetRevisionVersion, "RevisionVer="},
    {&ProjectBasics::GetAutoIncrementVersion, "AutoIncrementVer="},
    {&ProjectBasics::GetOptimizationType, "OptimizationType="},
    {&ProjectBasics::GetCompilationType, "CompilationType="},
    {&ProjectBasics::GetMaxNumberOfThreads, "MaxNumberOfThreads="},
    {&ProjectBasics::GetThreadPerObject, "ThreadPerObject="},
    {&ProjectBasics::GetThreadingModel, "ThreadingModel="},
};

// --- The rules, from their definition --------------------------------------

// The rest of the line where key begins a line (start of text, or after CR
// or LF); nullopt when no line begins with it.
std::optional<std::string_view> LineAfterKey(std::string_view text, std::string_view key) {
    // Adding key.size() to at, rather than subtracting it from text.size(), keeps the unsigned
    // bound from wrapping when the text is shorter than the key; the loop then does not run.
    for (std::size_t at = 0; at + key.size() <= text.size(); ++at) {
        if (at > 0 && text[at - 1] != '\r' && text[at - 1] != '\n') continue;
        // The comparison is exact in case and the first matching line wins, so a later line with
        // the same key has no effect. A space before the key also prevents a match.
        if (text.substr(at, key.size()) != key) continue;
        std::string_view rest = text.substr(at + key.size());
        // On a last line without a line end, find_first_of gives npos and substr keeps everything.
        // The result is a view into text and lives only as long as text does.
        return rest.substr(0, rest.find_first_of("\r\n"));
    }
    return std::nullopt;
}

// The answer a getter should give. When error is 0, the field set by the builder used holds the
// value; when it is not, text and number are only fillers and must not be compared.
struct Expected {
    int error = 0;
    std::string text;
    std::int16_t number = 0;

    static Expected Failure(int number) { return {number, "", 0}; }
    static Expected Text(std::string_view text) { return {0, std::string(text), 0}; }
    // The cast would silently wrap a larger value, so callers pass only numbers already known to
    // fit 16 bits.
    static Expected Number(long number) { return {0, "", static_cast<std::int16_t>(number)}; }
};

// A missing key gives empty text, not an error. Without a quote the rest of the line is taken as
// it stands, blanks included. With Title="Sentinel" the quotes sit at 0 and 9 of the rest, so
// substr(1, 8) gives Sentinel; whatever follows the second quote is dropped.
Expected ExpectedText(std::string_view project_text, std::string_view key) {
    auto line = LineAfterKey(project_text, key);
    if (!line) return Expected::Text("");
    std::size_t open = line->find('"');
    if (open == std::string_view::npos) return Expected::Text(*line);
    std::size_t close = line->find('"', open + 1);
    // An opening quote must be closed on the same line, since the view ends at the line end.
    if (close == std::string_view::npos) return Expected::Failure(larkspan::kInvalidProcedureCall);
    return Expected::Text(line->substr(open + 1, close - open - 1));
}

// Trims blanks, takes one sign, checks the digits, then the range. For " -0042 " the steps leave
// "-0042", then "0042" with negative set, then "42", and the result is -42. A missing key gives
// -1, which cannot be told apart from a written -1.
Expected ExpectedNumber(std::string_view project_text, std::string_view key) {
    auto line = LineAfterKey(project_text, key);
    if (!line) return Expected::Number(-1);
    std::string_view value = *line;
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!value.empty() && blank(value.front())) value.remove_prefix(1);
    while (!value.empty() && blank(value.back())) value.remove_suffix(1);
    // The sign has to be noted before it is removed. Only one is removed, so "--5" still holds a
    // "-" and fails the digit test.
    bool negative = !value.empty() && value.front() == '-';
    if (!value.empty() && (value.front() == '-' || value.front() == '+')) value.remove_prefix(1);
    // The empty test covers both a blank value and a lone sign. Quotes are not stripped here, so a
    // quoted number is a type mismatch too.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string_view::npos)
        return Expected::Failure(larkspan::kTypeMismatch);
    // Leading zeros go before the length is measured, so "0000012" is 12 and not an overflow. A
    // value of zeros alone has no other digit to start from and becomes "0".
    std::size_t digits = value.find_first_not_of('0');
    value = digits == std::string_view::npos ? std::string_view("0") : value.substr(digits);
    // Without leading zeros, six digits mean at least 100000, which is out of range with either
    // sign. Stopping here also keeps std::stol from throwing on a very long run of digits.
    if (value.size() > 5) return Expected::Failure(larkspan::kOverflow);
    long magnitude = std::stol(std::string(value));
    long number = negative ? -magnitude : magnitude;
    // The range is tested with the sign applied, because it is not symmetric: -32768 is accepted
    // while 32768 overflows.
    if (number < -32768 || number > 32767) return Expected::Failure(larkspan::kOverflow);
    return Expected::Number(number);
}

// Looks at the first line only and does not check the key before "=". Without "=" the whole line
// is the value, so a bare "exe" gives "Standard Exe". Nothing is trimmed, so "Type=Exe " with a
// trailing space is "Unknown".
std::string ExpectedProjectType(std::string_view first_line) {
    std::size_t equals = first_line.find('=');
    std::string value(equals == std::string_view::npos ? first_line
                                                       : first_line.substr(equals + 1));
    // Folding only a to z keeps the result independent of the locale and leaves bytes above ASCII
    // alone.
    for (char& c : value)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (value == "EXE") return "Standard Exe";
    if (value == "OLEDLL") return "ActiveX DLL";
    if (value == "CONTROL") return "ActiveX Control";
    if (value == "OLEEXE") return "ActiveX Exe";
    return "Unknown";
}

// Lines that, trimmed of spaces, are no comment and begin with prefix, and
// hold the mark the item needs (";" for objects, "#" for references).
std::size_t ExpectedListCount(const std::vector<std::string_view>& lines, std::string_view prefix,
                              char mark) {
    std::size_t count = 0;
    for (std::string_view line : lines) {
        std::string_view trimmed = line;
        while (!trimmed.empty() && trimmed.front() == ' ') trimmed.remove_prefix(1);
        // A comment line needs no test of its own, as its apostrophe already fails the prefix. The
        // mark may stand anywhere in the line. Only spaces are trimmed, so a line indented with a
        // tab is not counted.
        if (trimmed.starts_with(prefix) && line.find(mark) != std::string_view::npos) ++count;
    }
    return count;
}

// Member lines: the untrimmed line begins with the prefix, case exact.
std::int32_t ExpectedMemberCount(const std::vector<std::string_view>& lines,
                                 std::string_view prefix) {
    std::int32_t count = 0;
    // The prefixes passed in carry no "=", so any line starting with those letters counts, such as
    // "Formula" for "Form". An indented line does not.
    for (std::string_view line : lines)
        if (line.starts_with(prefix)) ++count;
    return count;
}

// --- Checks ----------------------------------------------------------------

// Every returned text is UTF-8, whatever the code page.
bool IsUtf8(std::string_view text) {
    return IsValidUtf8(text);
}

// Settings, list items and form names each come from a single line, so a CR or LF in one means the
// reader ran past its line.
bool IsCleanText(std::string_view text) {
    return IsUtf8(text) && text.find_first_of("\r\n") == std::string_view::npos;
}

// Every getter must refuse to answer before a path is assigned. From the second run on, other
// objects have already had paths, so this also shows that a new object takes over nothing from
// them.
void CheckUnsetProject() {
    ProjectBasics fresh;
    for (const auto& setting : kTextSettings)
        FUZZ_CHECK(ErrorOf([&] { (fresh.*setting.read)(); }) == larkspan::kProjectPathNotSet,
                   "unset project, " + std::string(setting.key));
    for (const auto& setting : kNumericSettings)
        FUZZ_CHECK(ErrorOf([&] { (fresh.*setting.read)(); }) == larkspan::kProjectPathNotSet,
                   "unset project, " + std::string(setting.key));
    FUZZ_CHECK(ErrorOf([&] { fresh.ProjectType(); }) == larkspan::kProjectPathNotSet,
               "unset project, ProjectType");
}

void CheckSettings(const ProjectBasics& project, bool raw_bytes) {
    const std::string& text = project.ProjectText();
    for (const auto& setting : kTextSettings) {
        // Declared inside the loop so that a failed read cannot leave the previous setting's text
        // behind.
        std::string value;
        int error = ErrorOf([&] { value = (project.*setting.read)(); });
        FUZZ_CHECK(error == 0 || error == larkspan::kInvalidProcedureCall,
                   std::string(setting.key) + " error " + std::to_string(error));
        FUZZ_CHECK(error != 0 || IsCleanText(value), std::string(setting.key) + " text");
        Expected expected = ExpectedText(text, setting.key);
        FUZZ_CHECK(error == expected.error, std::string(setting.key) + " error " +
                                                std::to_string(error) + ", expected " +
                                                std::to_string(expected.error));
        // The expected text is cut from ProjectText, which in "auto" mode still holds the file's
        // bytes, so it has to pass through DecodeText before it can equal the UTF-8 answer. After
        // an error there is no value to compare.
        FUZZ_CHECK(error != 0 || value == larkspan::platform::DecodeText(expected.text, !raw_bytes),
                   std::string(setting.key) + " value \"" + value + "\"");
    }
    for (const auto& setting : kNumericSettings) {
        std::int16_t value = 0;
        int error = ErrorOf([&] { value = (project.*setting.read)(); });
        Expected expected = ExpectedNumber(text, setting.key);
        // No separate test for documented errors is needed: ExpectedNumber yields only 0, a type
        // mismatch or an overflow, and the getter must agree exactly.
        FUZZ_CHECK(error == expected.error, std::string(setting.key) + " error " +
                                                std::to_string(error) + ", expected " +
                                                std::to_string(expected.error));
        FUZZ_CHECK(error != 0 || value == expected.number,
                   std::string(setting.key) + " value " + std::to_string(value) + ", expected " +
                       std::to_string(expected.number));
    }
}

void CheckLists(const ProjectBasics& project, const std::vector<std::string_view>& lines) {
    struct List {
        larkspan::StringArray (ProjectBasics::*read)() const;
        std::string_view prefix;
        char mark;
    };
    const List lists[] = {{&ProjectBasics::GetProjectObjects, "Object", ';'},
                          {&ProjectBasics::GetProjectReferences, "Reference", '#'}};
    for (const auto& list : lists) {
        larkspan::StringArray items;
        int error = ErrorOf([&] { items = (project.*list.read)(); });
        FUZZ_CHECK(error == 0, std::string(list.prefix) + " list error " + std::to_string(error));
        // back() needs at least one element, so a list without items must still hold its empty
        // slot.
        FUZZ_CHECK(items.Elements().back().empty(), "the trailing slot is empty");
        for (const std::string& item : items.Items())
            FUZZ_CHECK(IsCleanText(item), std::string(list.prefix) + " item");
        // The upper bound equals the number of items: two matching lines must give 2, and none
        // must give 0.
        FUZZ_CHECK(static_cast<std::size_t>(items.UpperBound()) ==
                       ExpectedListCount(lines, list.prefix, list.mark),
                   std::string(list.prefix) + " count " + std::to_string(items.UpperBound()));
    }
}

// The counting method is passed as a member pointer because each collection names its own
// differently. Positions run from 1 to n, and the keys are "e1", "e2" and so on.
template <class Collection, class Count>
void CheckCollection(std::shared_ptr<Collection> collection, Count count,
                     std::int32_t expected_count, const char* what) {
    FUZZ_CHECK(collection != nullptr, std::string(what) + " missing");
    const std::int32_t n = ((*collection).*count)();
    FUZZ_CHECK(n == expected_count, std::string(what) + " count " + std::to_string(n) +
                                        ", expected " + std::to_string(expected_count));
    for (std::int32_t i = 1; i <= n; ++i) {
        auto by_position = collection->Item(i);
        FUZZ_CHECK(by_position != nullptr, std::string(what) + " item");
        // Compares the returned pointers, so key and position must lead to the same object, not
        // merely to an equal one.
        FUZZ_CHECK(collection->Item("e" + std::to_string(i)) == by_position,
                   std::string(what) + " key and position disagree");
    }
    // Tests the positions just outside both ends. In an empty collection these are 0 and 1, and
    // both must fail.
    FUZZ_CHECK(ErrorOf([&] { collection->Item(0); }) == larkspan::kSubscriptOutOfRange,
               std::string(what) + " Item(0)");
    FUZZ_CHECK(ErrorOf([&] { collection->Item(n + 1); }) == larkspan::kSubscriptOutOfRange,
               std::string(what) + " Item(count + 1)");
    // An unknown key has a different error from a bad position. As keys start at "e1", "E0" names
    // no item whether or not letter case counts.
    FUZZ_CHECK(ErrorOf([&] { collection->Item("E0"); }) == larkspan::kInvalidProcedureCall,
               std::string(what) + " Item(\"E0\")");
}

void CheckCollections(ProjectBasics& project, const std::vector<std::string_view>& lines) {
    auto expect = [&](std::string_view prefix) { return ExpectedMemberCount(lines, prefix); };
    // Refresh runs at the end of each pass, so the second pass holds the refreshed collections to
    // the same lines and would expose items that were doubled or lost.
    for (int round = 0; round < 2; ++round) {  // as created, then after Refresh
        CheckCollection(project.ProjectForms(), &larkspan::FormCollection::CountForms,
                        expect("Form"), "forms");
        CheckCollection(project.ProjectClasses(), &larkspan::ClassCollection::CountClasses,
                        expect("Class"), "classes");
        CheckCollection(project.ProjectModules(), &larkspan::ModuleCollection::CountModules,
                        expect("Module"), "modules");
        CheckCollection(project.ProjectControls(), &larkspan::ControlCollection::CountControls,
                        expect("UserControl"), "user controls");
        for (int k = 1; k <= project.ProjectForms()->CountForms(); ++k)
            FUZZ_CHECK(IsCleanText(project.ProjectForms()->Item(k)->GetFormName()), "form name");
        FUZZ_CHECK(ErrorOf([&] { project.Refresh(); }) == 0, "Refresh");
    }
}

}  // namespace

// Splits the input into file bytes and a selector, loads a known project first, then assigns the
// input file to the same object. An empty file must leave the known project answering; otherwise
// the settings, lists and collections are compared with the rules above.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Both files are created once, on the first call and before the descriptor guard, so they last
    // across runs and do not count as left open by one.
    static larkspan::fuzz::MemoryFile project_file;
    static larkspan::fuzz::MemoryFile sentinel_file;
    static const bool ready = [] {
        sentinel_file.Assign("Type=Exe\r\nTitle=\"Sentinel\"\r\n");
        return true;
    }();
    (void)ready;

    // An empty input has no last byte to read, so it stands for selector 0 and an empty file.
    const std::uint8_t selector = size > 0 ? data[size - 1] : 0;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size > 0 ? size - 1 : 0);
    const char* code_page = larkspan::fuzz::CodePageFor(selector);
    const bool raw_bytes = std::string_view(code_page) == "auto";

    larkspan::fuzz::DescriptorGuard descriptors;
    // The code page outlives this call, so it is set before any project is read and put back to
    // "auto" on both ways out.
    larkspan::SetCodePage(code_page);
    project_file.Assign(bytes);
    CheckUnsetProject();

    ProjectBasics project;
    project.SetProjectPath(sentinel_file.path());
    // A copy, so it still holds the earlier text when compared after the second assignment.
    const std::string sentinel_text = project.ProjectText();

    std::string_view body = bytes;
    // A file of just these three bytes therefore counts as empty and takes the error branch below.
    if (body.starts_with("\xEF\xBB\xBF")) body.remove_prefix(3);
    int error = ErrorOf([&] { project.SetProjectPath(project_file.path()); });
    // Checked before the error is looked at: the object keeps the new path even when the
    // assignment fails, while CurrentProjectPath moves only on success.
    FUZZ_CHECK(project.ProjectPath() == project_file.path(), "the path is stored");
    if (body.empty()) {
        // Nothing to read: 62, and the earlier project still answers.
        FUZZ_CHECK(error == larkspan::kInputPastEndOfFile, "empty file: " + std::to_string(error));
        FUZZ_CHECK(larkspan::CurrentProjectPath() == sentinel_file.path(),
                   "a failed assignment changed CurrentProjectPath");
        FUZZ_CHECK(project.ProjectText() == sentinel_text, "a failed assignment changed the text");
        FUZZ_CHECK(project.GetProjectTitle() == "Sentinel", "the earlier text answers");
        larkspan::SetCodePage("auto");
        return 0;
    }
    FUZZ_CHECK(error == 0, "assigning a readable file failed with " + std::to_string(error));
    FUZZ_CHECK(larkspan::CurrentProjectPath() == project_file.path(), "CurrentProjectPath");
    if (raw_bytes)
        FUZZ_CHECK(project.ProjectText() == body, "ProjectText is the file");
    else
        FUZZ_CHECK(IsUtf8(project.ProjectText()), "decoded ProjectText is UTF-8");

    // The lines every reader sees: those of the text as read (decoded when
    // a code page is chosen), its byte order mark already skipped.
    const std::vector<std::string_view> lines =
        larkspan::fuzz::SplitLines(project.ProjectText(), false);
    std::string type;
    FUZZ_CHECK(ErrorOf([&] { type = project.ProjectType(); }) == 0, "ProjectType failed");
    // The empty test comes first because front() needs a line.
    FUZZ_CHECK(!lines.empty() && type == ExpectedProjectType(lines.front()), "ProjectType " + type);

    // The views in lines point into the project's text, so no other path may be assigned to
    // project while these checks run. CheckCollections comes last because it calls Refresh.
    CheckSettings(project, raw_bytes);
    CheckLists(project, lines);
    CheckCollections(project, lines);

    larkspan::SetCodePage("auto");
    return 0;
}
