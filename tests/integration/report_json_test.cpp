// The JSON report on the fixture tree: which projects, in which order, with
// which paths, and that every value is what the object model answers.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "command_runner.h"
#include "larkspan/larkspan.h"
#include "support/expected_values.h"

namespace larkspan::testing {
namespace {

using Json = nlohmann::ordered_json;

// Keeps the order of the document, so a comparison with the expected list checks order and
// duplicates as well as content.
std::vector<std::string> Paths(const Json& report) {
    std::vector<std::string> paths;
    for (const Json& project : report["projects"]) paths.push_back(project["path"]);
    return paths;
}

// Builds the object that stands where a failed value would be. The key order matters, because
// ordered_json stores an object as a sequence and compares it in order.
Json Err(int number, const std::string& message) {
    return Json{{"error", number}, {"message", message}};
}

TEST(JsonReport, WhichProjectsInWhichOrder) {
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> paths;
    };
    // In the case of a project reached twice, the directory brings Alpha again and the group names
    // it as tree/nested/../Alpha.vbp; both are dropped in favour of the first spelling, as is
    // ./tree/Alpha.vbp. The group then adds just Missing.vbp, which gives five paths.
    const Case cases[] = {
        {"a directory: byte order of the path below it, any case of .vbp, groups not expanded",
         {"tree"},
         {"tree/Alpha.vbp", "tree/Zeta.vbp", "tree/nested/Beta.vbp",
          "tree/nested/deeper/Gamma.VBP"}},
        {"a trailing slash on the directory is not doubled",
         {"tree/nested/"},
         {"tree/nested/Beta.vbp", "tree/nested/deeper/Gamma.VBP"}},
        {"a group: its line order, relative to its folder, \\ turned into /",
         {"tree/nested/All.vbg"},
         {"tree/nested/Beta.vbp", "tree/nested/../Alpha.vbp", "tree/nested/deeper/Gamma.VBP",
          "tree/nested/Missing.vbp"}},
        {"a project reached twice is reported once, at its first place",
         {"tree/Alpha.vbp", "tree", "tree/nested/All.vbg", "./tree/Alpha.vbp"},
         {"tree/Alpha.vbp", "tree/Zeta.vbp", "tree/nested/Beta.vbp", "tree/nested/deeper/Gamma.VBP",
          "tree/nested/Missing.vbp"}},
        {"PATHs in the order given",
         {"tree/Zeta.vbp", "tree/nested/Beta.vbp", "tree/Alpha.vbp"},
         {"tree/Zeta.vbp", "tree/nested/Beta.vbp", "tree/Alpha.vbp"}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"report", "--format", "json"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const CommandResult run = RunLarkspan(args);
        EXPECT_EQ(Paths(ParseReport(run.out)), c.paths) << c.what;
        // Standard error must stay empty even when a path in the report has an error, since the
        // JSON document itself carries it.
        EXPECT_EQ(run.err, "") << c.what;
    }
}

// Compares the key lists as sequences, so adding, removing or moving a key in the report fails
// here. The fixed values below then pin down one project of the fixture tree.
TEST(JsonReport, DocumentShape) {
    const CommandResult run = RunLarkspan({"report", "--format", "json", "tree"});
    const Json report = ParseReport(run.out);
    EXPECT_EQ(report["larkspan"], LARKSPAN_VERSION);
    std::vector<std::string> top;
    // Parsing into ordered_json keeps the keys in document order; the default json type would sort
    // them and hide a changed order.
    for (const auto& [key, value] : report.items()) top.push_back(key);
    EXPECT_EQ(top, (std::vector<std::string>{"larkspan", "projects", "totals", "unlisted_files"}));

    const Json& alpha = report["projects"][0];
    std::vector<std::string> keys;
    for (const auto& [key, value] : alpha.items()) keys.push_back(key);
    EXPECT_EQ(keys,
              (std::vector<std::string>{"path", "settings", "objects", "references", "forms",
                                        "classes", "modules", "user_controls", "control_types"}));

    std::vector<std::string> settings;
    for (const auto& [key, value] : alpha["settings"].items()) settings.push_back(key);
    EXPECT_EQ(settings, (std::vector<std::string>{"type",
                                                  "title",
                                                  "name",
                                                  "startup",
                                                  "help_file",
                                                  "description",
                                                  "version_company_name",
                                                  "version_file_description",
                                                  "version_legal_copyright",
                                                  "version_legal_trademarks",
                                                  "version_product_name",
                                                  "icon_form",
                                                  "exe_name32",
                                                  "compatible_exe32",
                                                  "major_version",
                                                  "minor_version",
                                                  "revision_version",
                                                  "auto_increment_version",
                                                  "optimization_type",
                                                  "compilation_type",
                                                  "max_number_of_threads",
                                                  "thread_per_object",
                                                  "threading_model"}));
    const Json& s = alpha["settings"];
    EXPECT_EQ(s["type"], "Standard Exe");
    EXPECT_EQ(s["title"], "Alpha");
    EXPECT_EQ(s["version_company_name"], "Larkspan, Integration");
    EXPECT_EQ(s["help_file"], "");  // absent text
    EXPECT_EQ(s["major_version"], 2);
    EXPECT_EQ(s["threading_model"], -1);                         // absent number
    // The error object takes the place of this one value, while the settings around it keep
    // theirs.
    EXPECT_EQ(s["revision_version"], Err(13, "Type mismatch"));  // "1x"

    // The leading space of the project's object entry is kept, whereas the form's component list
    // further down has the same file name without it.
    EXPECT_EQ(alpha["objects"], Json::array({" MSCOMCTL.OCX"}));
    EXPECT_EQ(alpha["references"], Json::array({"stdole2.tlb"}));

    const Json& form = alpha["forms"][0];
    EXPECT_EQ(form["key"], "E1");
    // The name keeps the backslash, unlike the project paths, where it is turned into a slash.
    EXPECT_EQ(form["name"], "forms\\frmMain.frm");
    EXPECT_EQ(form["metrics"]["declared_name"], "frmMain");
    EXPECT_EQ(form["metrics"]["total_lines"], 8);
    EXPECT_EQ(form["metrics"]["controls"], 2);
    EXPECT_EQ(form["metrics"]["components"], Json::array({"MSCOMCTL.OCX"}));
    std::vector<std::string> member_keys;
    for (const auto& [key, value] : form.items()) member_keys.push_back(key);
    EXPECT_EQ(member_keys,
              (std::vector<std::string>{"key", "name", "metrics", "procedures", "control_types"}));
    EXPECT_EQ(form["procedures"],
              Json::parse(R"([{"name": "cmdOk_Click", "kind": "sub", "visibility": "private",
                "static": false, "first_line": 19, "last_line": 21, "lines": 3, "code_lines": 3,
                "comment_lines": 0, "blank_lines": 0, "parameters": 0, "complexity": 1,
                "max_nesting": 0}])"));
    // The counts per type add up to the controls metric above: 1 + 1 = 2.
    EXPECT_EQ(form["control_types"], Json::parse(R"([{"type": "VB.CommandButton", "count": 1},
                                                     {"type": "VB.Menu", "count": 1}])"));
    // An absent key is tested with count(), because operator[] on a const Json requires the key to
    // exist.
    EXPECT_EQ(alpha["classes"][0].count("control_types"), 0u);  // classes have no designer

    // The member whose file is missing: every metric holds the error.
    const Json& missing = alpha["forms"][1];
    // A member that cannot be read keeps its place and its number, so the keys of the members
    // after it do not shift.
    EXPECT_EQ(missing["key"], "E2");
    EXPECT_EQ(missing["name"], "forms\\frm\"Q\".frm");
    for (const auto& [key, value] : missing["metrics"].items())
        EXPECT_EQ(value, Err(53, "File not found")) << key;
    // The two lists are left out altogether for an unreadable member, neither empty nor holding an
    // error, so a reader of the report has to test for the key first.
    EXPECT_EQ(missing.count("procedures"), 0u);
    EXPECT_EQ(missing.count("control_types"), 0u);
    EXPECT_EQ(run.status, 1);
}

TEST(JsonReport, MetricKeysAreThoseOfTheKind) {
    const std::vector<std::string> common = {
        "declared_name", "total_lines",       "comment_lines",     "blank_lines",
        "variables",     "public_procedures", "private_procedures"};
    const std::vector<std::string> structure = {"code_lines",          "logical_comment_lines",
                                                "logical_blank_lines", "procedures",
                                                "max_complexity",      "complexity"};
    // Puts the keys of one kind between the two shared groups, in the order the report writes
    // them. A new metric belongs in common, in structure or in a tail, according to which kinds
    // have it.
    auto with = [&](std::vector<std::string> tail) {
        std::vector<std::string> keys = common;
        keys.insert(keys.end(), tail.begin(), tail.end());
        keys.insert(keys.end(), structure.begin(), structure.end());
        return keys;
    };
    const std::pair<const char*, std::vector<std::string>> kinds[] = {
        {"forms", with({"enums", "types", "declared_subs", "declared_functions", "controls",
                        "menus", "components"})},
        {"classes", with({"property_gets", "property_lets", "enums", "types", "events",
                          "declared_subs", "declared_functions"})},
        {"modules", with({"enums", "declared_subs", "declared_functions"})},
        {"user_controls", with({"property_gets", "property_lets", "enums", "types", "events",
                                "declared_subs", "declared_functions"})},
    };
    const Json report =
        ParseReport(RunLarkspan({"report", "--format", "json", "tree/Alpha.vbp"}).out);
    for (const auto& [collection, expected] : kinds) {
        const Json& members = report["projects"][0][collection];
        // An empty collection would let the loop below pass without comparing a single key, so
        // every kind needs a member in the fixture.
        ASSERT_FALSE(members.empty()) << collection;
        for (const Json& member : members) {
            std::vector<std::string> keys;
            for (const auto& [key, value] : member["metrics"].items()) keys.push_back(key);
            // Alpha's form with the missing file goes through this check too: a failed metric
            // changes the value but not the set of keys.
            EXPECT_EQ(keys, expected) << collection << " " << member["key"];
        }
    }
}

// The report must say exactly what the object model's separate calls say.
template <class T>
Json Call(const std::function<T()>& method) {
    // Turns one call into the JSON value the report should hold: its result, or the error object
    // if it throws an Error. Other exceptions pass through and fail the test.
    try {
        if constexpr (std::is_same_v<T, StringArray>) {
            Json items = Json::array();
            // The array gets a name so that it lives through the loop; iterating over the items of
            // a temporary could read from an object already destroyed.
            const StringArray array = method();
            for (const std::string& item : array.Items()) items.push_back(item);
            return items;
        } else {
            return method();
        }
    } catch (const Error& error) {
        return Err(error.number(), error.description());
    }
}

template <class Member>
Json CommonMetrics(const Member& m, const std::function<std::string()>& name,
                   const std::function<std::int32_t()>& lines) {
    // The caller passes name and lines because those two methods are named differently in each
    // member class. As they are already std::function objects, Call deduces its type from them,
    // while the lambdas below need it written out.
    return Json{
        {"declared_name", Call(name)},
        {"total_lines", Call(lines)},
        {"comment_lines", Call<std::int32_t>([&] { return m.GetCommentedLines(); })},
        {"blank_lines", Call<std::int32_t>([&] { return m.GetBlankLines(); })},
        {"variables", Call<std::int32_t>([&] { return m.GetTotalVariableDeclarations(); })},
        {"public_procedures", Call<std::int16_t>([&] { return m.GetTotalFunctions(); })},
        {"private_procedures", Call<std::int16_t>([&] { return m.GetPrivateFunctions(); })}};
}

// The code-structure metrics: the procedure metrics from the library's
// procedure list (a read of its own), the logical line counts from the
// member's one-read scan (no method reads them alone).
template <class Member>
void AddStructure(Json& metrics, const Member& m) {
    const std::string path = m.MemberFilePath();
    // One scan supplies the three line counts, so for these the test shows that the report agrees
    // with ScanAll, not with an independent count.
    const MemberMetrics all = m.ScanAll();
    // Unpacks an outcome that holds either a number or an Error, giving the same error object that
    // Call gives for a thrown one.
    auto count = [](const Outcome<std::int32_t>& outcome) {
        if (const auto* error = std::get_if<Error>(&outcome))
            return Err(error->number(), error->description());
        return Json(std::get<std::int32_t>(outcome));
    };
    metrics["code_lines"] = count(all.code_lines);
    metrics["logical_comment_lines"] = count(all.logical_comment_lines);
    metrics["logical_blank_lines"] = count(all.logical_blank_lines);
    // Reads the procedure list anew for each metric and folds it with take, starting from 0.
    // Complexities 1, 4 and 2 would give 3 procedures, a maximum of 4 and a sum of 7; an empty
    // list gives 0 for all three. If the listing throws, the metric becomes the error object.
    auto from_list = [&](auto take) {
        return Call<std::int32_t>([&] {
            std::int32_t value = 0;
            for (const Procedure& procedure : ListProcedures(path)) take(value, procedure);
            return value;
        });
    };
    metrics["procedures"] = from_list([](std::int32_t& n, const Procedure&) { ++n; });
    metrics["max_complexity"] =
        from_list([](std::int32_t& n, const Procedure& p) { n = std::max(n, p.complexity); });
    metrics["complexity"] =
        from_list([](std::int32_t& n, const Procedure& p) { n += p.complexity; });
}

template <class Member>
void AddDeclarations(Json& metrics, const Member& m) {
    // Classes and user controls share the property and event metrics. The choice is made at
    // compile time, so the discarded branches are not compiled for a member class that lacks those
    // methods.
    constexpr bool kProperties =
        std::is_same_v<Member, ProjectClass> || std::is_same_v<Member, ProjectControl>;
    if constexpr (kProperties) {
        metrics["property_gets"] = Call<std::int16_t>([&] { return m.TotalGetProperties(); });
        metrics["property_lets"] = Call<std::int16_t>([&] { return m.TotalLetProperties(); });
    }
    metrics["enums"] = Call<std::int32_t>([&] { return m.GetTotalEnumDeclarations(); });
    // Modules have no types metric, so the key must be absent rather than 0 for the objects to
    // compare equal.
    if constexpr (!std::is_same_v<Member, ProjectModule>)
        metrics["types"] = Call<std::int32_t>([&] { return m.GetTotalTypesDeclarations(); });
    if constexpr (kProperties)
        metrics["events"] = Call<std::int16_t>([&] { return m.GetTotalEventsDefined(); });
    metrics["declared_subs"] = Call<std::int32_t>([&] { return m.GetTotalSubDeclared(); });
    metrics["declared_functions"] =
        Call<std::int32_t>([&] { return m.GetTotalFunctionsDeclared(); });
}

// Rebuilds the metrics object of one member by calling the object model. Position counts from 1,
// as the number in the member's key does. The helpers must run in the order of the report's keys,
// since the comparison is sensitive to order.
Json SeparateCalls(ProjectBasics& project, const std::string& collection, int position) {
    if (collection == "forms") {
        auto f = project.ProjectForms()->Item(position);
        Json m = CommonMetrics(
            *f, [&] { return f->GetVBFformName(); }, [&] { return f->GetTotalLinesInForm(); });
        AddDeclarations(m, *f);
        // These three exist for forms alone and come between the declarations and the structure
        // metrics; moving them after AddStructure would make every form differ from the report.
        m["controls"] = Call<std::int16_t>([&] { return f->GetTotalControls(); });
        m["menus"] = Call<std::int16_t>([&] { return f->GetTotalMenusUsed(); });
        m["components"] = Call<StringArray>([&] { return f->GetObjectsOfForm(); });
        AddStructure(m, *f);
        return m;
    }
    if (collection == "classes") {
        auto c = project.ProjectClasses()->Item(position);
        Json m = CommonMetrics(
            *c, [&] { return c->GetVBClassName(); }, [&] { return c->GetTotalLinesInClass(); });
        AddDeclarations(m, *c);
        AddStructure(m, *c);
        return m;
    }
    if (collection == "modules") {
        auto d = project.ProjectModules()->Item(position);
        Json m = CommonMetrics(
            *d, [&] { return d->GetVBModuleName(); }, [&] { return d->GetTotalLinesInModule(); });
        AddDeclarations(m, *d);
        AddStructure(m, *d);
        return m;
    }
    // Any collection name not handled above ends up here, so a new kind needs its own branch
    // before this point.
    auto u = project.ProjectControls()->Item(position);
    Json m = CommonMetrics(
        *u, [&] { return u->GetVBControlName(); }, [&] { return u->GetTotalLinesInControl(); });
    AddDeclarations(m, *u);
    AddStructure(m, *u);
    return m;
}

TEST(JsonReport, EveryMetricIsWhatTheObjectModelAnswers) {
    const std::string shared = LARKSPAN_SHARED_FIXTURES;
    // The members the shared fixtures' expected.txt files list.
    auto listed = [&](std::initializer_list<const char*> folders) {
        // Adds up the entries of the expected-value files, so the member count follows the
        // fixtures when one of them gains a member.
        std::size_t count = 0;
        for (const char* folder : folders)
            count += ReadExpectedValues(shared + "/" + folder + "/expected.txt").size();
        return count;
    };
    // The number of members guards the loop below: a report with missing projects or empty lists
    // would otherwise pass by comparing too little.
    struct Case {
        std::vector<std::string> paths;
        std::size_t members;
    };
    // The integration tree and its group; the example project; the shared
    // fixtures: members in subfolders, "..\" paths, letter-case differences,
    // missing and broken member files.
    const Case cases[] = {
        {{"tree", "tree/nested/All.vbg"}, 8},
        {{std::string(LARKSPAN_EXAMPLES) + "/Inventory.vbp"}, 8},
        {{shared + "/paths/Paths.vbp"}, listed({"paths"})},
        {{shared + "/normal/Normal.vbp", shared + "/edge/Edge.vbp",
          shared + "/nomembers/NoMembers.vbp"},
         listed({"normal", "edge", "nomembers"})},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {"report", "--format", "json"};
        args.insert(args.end(), c.paths.begin(), c.paths.end());
        const Json report = ParseReport(RunLarkspan(args).out);
        std::size_t members = 0;
        for (const Json& entry : report["projects"]) {
            if (entry.contains("error")) continue;  // a project that failed: no members
            ProjectBasics project;
            // Report paths are as given on the command line, relative ones being resolved against
            // the fixtures directory. For an absolute path, as a shared fixture may have, the /
            // operator of std::filesystem drops the left side and keeps the path unchanged.
            project.SetProjectPath((FixturesDir() / entry["path"].get<std::string>()).string());
            EXPECT_EQ(entry["settings"]["title"], project.GetProjectTitle());
            for (const char* collection : {"forms", "classes", "modules", "user_controls"}) {
                // Numbering restarts in each collection, while the members count runs on through
                // all projects of the case.
                int position = 0;
                for (const Json& member : entry[collection]) {
                    // The increment comes first because both the key and Item() start at 1: the
                    // first member is E1 at position 1.
                    ++position;
                    ++members;
                    EXPECT_EQ(member["key"], "E" + std::to_string(position));
                    EXPECT_EQ(member["metrics"], SeparateCalls(project, collection, position))
                        << entry["path"] << " " << collection << " " << member["key"];
                }
            }
        }
        EXPECT_EQ(members, c.members) << c.paths.front();
    }
}

TEST(JsonReport, MissingPathIsAProjectWithItsError) {
    const CommandResult run =
        RunLarkspan({"report", "--format", "json", "nothere.vbp", "nothere.vbg"});
    const Json report = ParseReport(run.out);
    // The missing group also yields one entry of its own, so two arguments give two projects, in
    // the same form for both.
    ASSERT_EQ(report["projects"].size(), 2u);
    for (const Json& project : report["projects"]) {
        EXPECT_EQ(project.size(), 2u);  // "path" and "error" and nothing else
        EXPECT_EQ(project["error"], Err(53, "File not found")) << project["path"];
    }
    EXPECT_EQ(run.status, 1);
}

TEST(JsonReport, FailedCollectionIsAnErrorInPlaceOfItsList) {
    // The 32,768th member of one kind overflows the collection's running number.
    TempDir dir;
    std::vector<std::string> lines = {"Type=Exe", "Module=modOne; modOne.bas"};
    // A signed 16-bit number ends at 32,767, so this loop adds exactly one class more than fits.
    // The class file itself is never created, as the overflow is what has to be reported.
    for (int i = 0; i < 32768; ++i) lines.push_back("Class=c; c.cls");
    WriteFile(dir.path() / "Huge.vbp", CrLf(lines));
    const CommandResult run =
        RunLarkspan({"report", "--format", "json", "Huge.vbp"}, InDirectory(dir.path()));
    const Json report = ParseReport(run.out);
    const Json& project = report["projects"][0];
    EXPECT_EQ(project["classes"], Err(6, "Overflow"));
    // An empty array means there are no members of the kind, which a reader can tell from the
    // error object of the failed list.
    EXPECT_EQ(project["forms"], Json::array());
    // The module is still listed and scanned after the classes failed, so an overflow in one
    // collection leaves the others in the report. Its own error comes from modOne.bas, which does
    // not exist here.
    EXPECT_EQ(project["modules"][0]["metrics"]["total_lines"], Err(53, "File not found"));
    EXPECT_EQ(run.status, 1);
}

TEST(JsonReport, StreamedDocumentEqualsTheWholeDocumentDumped) {
    TempDir empty;
    std::filesystem::create_directory(empty.path() / "none");
    // The second run searches an empty directory, so it covers the document whose lists have no
    // entries, where separators and line breaks are easiest to get wrong when streaming.
    const std::pair<std::vector<std::string>, RunOptions> runs[] = {
        {{"report", "--format", "json", "tree", "tree/nested/All.vbg"}, {}},
        {{"report", "--format", "json", "none"}, InDirectory(empty.path())},
    };
    for (const auto& [args, options] : runs) {
        const CommandResult run = RunLarkspan(args, options);
        // Parsing keeps key order, so dumping again with an indent of 2 must reproduce the output
        // byte for byte, including escapes and spacing. The added newline is the one that ends the
        // streamed document.
        EXPECT_EQ(run.out, ParseReport(run.out).dump(2) + "\n");
    }
}

}  // namespace
}  // namespace larkspan::testing
