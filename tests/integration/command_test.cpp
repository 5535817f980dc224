// The command as a whole: exit statuses, help, --output, --jobs, progress,
// directory searches, code pages and registration.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "command_runner.h"
#include "platform/registry_store.h"

namespace larkspan::testing {
namespace {
namespace fs = std::filesystem;

// How many entries a folder holds (a leftover temporary file shows here).
std::size_t EntriesIn(const fs::path& folder) {
    // The iterator does not descend and leaves out . and .., so a hidden temporary file counts and
    // a subfolder counts as one. A missing folder throws.
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

// Runs each command line from the fixtures folder. Status 0 means a report without errors, 1 a
// report that holds errors, such as a missing project, and 2 that no report could be made: wrong
// usage, or an output that cannot be written.
TEST(Command, ExitStatus) {
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    const Case cases[] = {
        {{"report", "tree/nested/Beta.vbp"}, 0},
        {{"report", "--format", "json", "tree/nested/Beta.vbp", "tree/Zeta.vbp"}, 0},
        {{"report", "tree/Alpha.vbp"}, 1},                  // a failed member and setting
        {{"report", "--format", "csv", "nothere.vbp"}, 1},  // a missing project
        {{}, 2},
        {{"report"}, 2},
        {{"report", "--format", "xml", "tree/Zeta.vbp"}, 2},
        {{"report", "--jobs", "0", "tree/Zeta.vbp"}, 2},
        {{"report", "--jobs", "many", "tree/Zeta.vbp"}, 2},
        {{"report", "--codepage", "no-such-page", "tree/Zeta.vbp"}, 2},
        {{"report", "--frobnicate", "tree/Zeta.vbp"}, 2},
        {{"summon", "tree/Zeta.vbp"}, 2},
        {{"report", "--output", "no/such/folder/out.txt", "tree/Zeta.vbp"}, 2},
        {{"report", "--output", "tree", "tree/Zeta.vbp"}, 2},  // a directory
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& arg : c.args) line += arg + " ";
        const CommandResult run = RunLarkspan(c.args);
        EXPECT_EQ(run.status, c.status) << line << "\n" << run.err;
        if (c.status == 2) {
            EXPECT_NE(run.err, "") << line;
        }
    }
}

// The same tree gives status 1 when its report can be written, so 2 here also shows that a write
// failure outranks the errors inside the report.
TEST(Command, WriteFailureOnStandardOutputIsStatusTwo) {
    // /dev/full fails every write with ENOSPC.
    for (const char* format : {"text", "json", "csv", "html"}) {
        const CommandResult run =
            RunLarkspan({"report", "--format", format, "tree"}, StdoutTo("/dev/full"));
        EXPECT_EQ(run.status, 2) << format;
        EXPECT_NE(run.err.find("cannot write the report"), std::string::npos) << run.err;
    }
}

TEST(Command, HelpAndVersion) {
    const CommandResult help = RunLarkspan({"--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("report"), std::string::npos);
    EXPECT_NE(help.out.find("Examples:"), std::string::npos);

    const CommandResult report_help = RunLarkspan({"report", "--help"});
    EXPECT_EQ(report_help.status, 0);
    for (const char* text : {"--format", "--output", "--jobs", "--codepage", "--quiet",
                             "Examples:", "larkspan report --format csv"})
        EXPECT_NE(report_help.out.find(text), std::string::npos) << text;

    const CommandResult version = RunLarkspan({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("larkspan ") + LARKSPAN_VERSION + "\n");
}

TEST(Command, JobsGiveTheSameBytes) {
    // Forty copies of the tree make enough projects for the workers to race
    // (the HTML page's sections and summary rows are drawn on the workers,
    // each with its project's place in the page).
    TempDir dir;
    for (int i = 0; i < 40; ++i)
        fs::copy(FixturesDir() / "tree", dir.path() / ("copy" + std::to_string(i)),
                 fs::copy_options::recursive);
    RunOptions options = InDirectory(dir.path());
    // SOURCE_DATE_EPOCH fixes the time a program writes into its output, so runs made at different
    // seconds can still be compared byte for byte.
    options.environment = {{"SOURCE_DATE_EPOCH", "1766627826"}};
    for (const char* format : {"text", "json", "csv", "html"}) {
        const CommandResult one =
            RunLarkspan({"report", "--format", format, "--jobs", "1", "."}, options);
        // The copies of Alpha.vbp bring errors into the report, hence 1. The check stops the test
        // when the reference run itself went wrong, as comparing against it would prove nothing.
        ASSERT_EQ(one.status, 1) << one.err;
        for (const char* jobs : {"3", "16"}) {
            const CommandResult many =
                RunLarkspan({"report", "--format", format, "--jobs", jobs, "."}, options);
            EXPECT_EQ(many.status, one.status);
            // A plain comparison inside EXPECT_TRUE names the format and job count on failure,
            // where EXPECT_EQ would print both whole reports.
            EXPECT_TRUE(many.out == one.out) << format << " with --jobs " << jobs;
        }
    }
}

TEST(Command, OneLargeProjectSharedByTheWorkersGivesTheSameBytes) {
    // The workers share the members of one project: a large one first, with
    // members of every kind, missing ones and a folder in another letter
    // case among them, then a small one that finishes long before it.
    TempDir dir;
    std::string large = CrLf({"Type=Exe", "Name=\"Large\""});
    // 150 members in five kinds of 30, by i % 5: m7 gives 2 and becomes a module in the subfolder,
    // m149 gives 4 and becomes a module whose file is not written.
    for (int i = 0; i < 150; ++i) {
        const std::string name = "m" + std::to_string(i);
        switch (i % 5) {
            case 0:
                large += "Form=" + name + ".frm\r\n";
                WriteFile(dir.path() / (name + ".frm"),
                          CrLf({"VERSION 5.00", "Begin VB.Form " + name, "   Caption = \"x\"",
                                "   Begin VB.CommandButton cmd", "   End", "End",
                                "Attribute VB_Name = \"" + name + "\"", "Private Sub Form_Load()",
                                "    ' comment", "", "End Sub"}));
                break;
            case 1:
                large += "Class=C" + name + "; " + name + ".cls\r\n";
                WriteFile(
                    dir.path() / (name + ".cls"),
                    CrLf({"Attribute VB_Name = \"C" + name + "\"", "Public Property Get P()",
                          "End Property", "Private Function F(a)", "    F = a", "End Function"}));
                break;
            case 2:
                large += "Module=M" + name + "; Sub\\" + name + ".bas\r\n";
                fs::create_directories(dir.path() / "sub");
                WriteFile(dir.path() / "sub" / (name + ".bas"),
                          CrLf({"Attribute VB_Name = \"M" + name + "\"", "Dim a As Long, b",
                                "Public Sub S()", "    a = " + std::to_string(i), "End Sub"}));
                break;
            case 3:
                large += "UserControl=" + name + ".ctl\r\n";
                WriteFile(dir.path() / (name + ".ctl"),
                          CrLf({"VERSION 5.00", "Begin VB.UserControl " + name, "End",
                                "Attribute VB_Name = \"" + name + "\"", "Event Changed()"}));
                break;
            default:
                large += "Module=Gone" + name + "; gone" + name + ".bas\r\n";
                break;
        }
    }
    WriteFile(dir.path() / "Large.vbp", large);
    WriteFile(dir.path() / "Small.vbp", CrLf({"Type=Exe", "Name=\"Small\"", "Module=M; m2.bas"}));
    // m2.bas in the root does not collide with the large project: its member m2 falls in the third
    // kind and lies in sub.
    WriteFile(dir.path() / "m2.bas", CrLf({"Attribute VB_Name = \"M\"", "Sub A()", "End Sub"}));
    RunOptions options = InDirectory(dir.path());
    options.environment = {{"SOURCE_DATE_EPOCH", "1766627826"}};
    for (const char* format : {"text", "json", "csv", "html"}) {
        const std::vector<std::string> args = {"report", "--format", format, "Large.vbp",
                                               "Small.vbp"};
        auto with_jobs = [&](const char* jobs) {
            std::vector<std::string> full = args;
            // The option is inserted behind the subcommand: with 7 the line becomes report --jobs
            // 7 --format text Large.vbp Small.vbp. args itself is copied, so each run starts from
            // the same list.
            full.insert(full.begin() + 1, {"--jobs", jobs});
            return RunLarkspan(full, options);
        };
        const CommandResult one = with_jobs("1");
        ASSERT_EQ(one.status, 1) << one.err;  // the missing members
        EXPECT_NE(one.out.find("m149"), std::string::npos) << format;
        for (const char* jobs : {"2", "7", "32"}) {
            const CommandResult many = with_jobs(jobs);
            EXPECT_EQ(many.status, one.status);
            EXPECT_TRUE(many.out == one.out) << format << " with --jobs " << jobs;
        }
    }
}

TEST(Command, OutputFileIsReplacedOnlyByACompleteReport) {
    TempDir dir;
    const fs::path target = dir.path() / "report.json";
    const std::string old_content = "the previous report\n";
    const std::string tree = (FixturesDir() / "tree").string();
    // The expected bytes come from standard output once, before the cases run, so the file is
    // checked against the other way of writing the same report.
    const std::string reference = RunLarkspan({"report", "--format", "json", "tree"}).out;

    struct Case {
        const char* what;
        std::vector<std::string> args;
        long file_size_limit;
        int status;
        bool replaced;
    };
    // Order matters: the permission check after the loop looks at what the last case left, so the
    // case that replaces the file must stay last.
    const Case cases[] = {
        {"status 2, wrong usage", {"--codepage", "no-such-page"}, 0, 2, false},
        {"status 2, the report cannot be written (file size limit)", {}, 1000, 2, false},
        {"status 1, the report holds errors", {}, 0, 1, true},
    };
    for (const Case& c : cases) {
        // Writing the old content anew keeps a case independent of the one before. The mode is set
        // explicitly, since the umask decides what a new file gets.
        WriteFile(target, old_content);
        chmod(target.c_str(), 0640);
        std::vector<std::string> args = {"report", "--format", "json", "--output", target.string()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        args.push_back("tree");
        // The limit holds for any file the command writes, a temporary one included; with 1000
        // bytes the report breaks off partway and must not reach the target. 0 sets no limit.
        const CommandResult run = RunLarkspan(args, WithFileSizeLimit(c.file_size_limit));
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.what;
        // The report in the file is byte for byte what standard output gets.
        EXPECT_EQ(ReadFile(target), c.replaced ? reference : old_content) << c.what;
        EXPECT_EQ(EntriesIn(dir.path()), 1u) << c.what << ": no temporary file is left behind";
    }
    struct stat info {};
    stat(target.c_str(), &info);
    // The mask drops the file type bits: 0100640 & 0777 is 0640.
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "a replaced file keeps its permissions";
}

TEST(Command, OutputCreatesANewFile) {
    TempDir dir;
    const fs::path target = dir.path() / "new.csv";
    const CommandResult run =
        RunLarkspan({"report", "--format", "csv", "-o", target.string(), "tree/nested/Beta.vbp"});
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFile(target),
              RunLarkspan({"report", "--format", "csv", "tree/nested/Beta.vbp"}).out);
}

TEST(Command, OutputThroughALinkReplacesTheFileItNames) {
    TempDir dir;
    const fs::path real = dir.path() / "real.csv";
    const fs::path link = dir.path() / "link.csv";
    WriteFile(real, "old\n");
    fs::create_symlink(real, link);
    const CommandResult run =
        RunLarkspan({"report", "--format", "csv", "-o", link.string(), "tree/nested/Beta.vbp"});
    EXPECT_EQ(run.status, 0) << run.err;
    // Renaming a temporary file over the link would turn it into a plain file and leave real.csv
    // old. is_symlink looks at the link itself without following it.
    EXPECT_TRUE(fs::is_symlink(link)) << "the link stays a link";
    EXPECT_EQ(ReadFile(real),
              RunLarkspan({"report", "--format", "csv", "tree/nested/Beta.vbp"}).out);
    EXPECT_EQ(EntriesIn(dir.path()), 2u) << "no temporary file is left behind";
}

TEST(Command, OutputIntoANamedPipeWritesThroughIt) {
    TempDir dir;
    const fs::path pipe = dir.path() / "report.pipe";
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opened for reading first, without waiting, so the command's open for
    // writing does not block; the small report fits the pipe's buffer.
    const int reader = open(pipe.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const CommandResult run =
        RunLarkspan({"report", "--format", "csv", "-o", pipe.string(), "tree/nested/Beta.vbp"});
    std::string received;
    char buffer[4096];
    // The reader was open during the run, so the bytes stay in the pipe after the command has
    // closed its end. Once they are read and no writer is left, read returns 0 and the loop ends,
    // although the descriptor does not wait.
    for (ssize_t got; (got = read(reader, buffer, sizeof buffer)) > 0;)
        received.append(buffer, static_cast<std::size_t>(got));
    close(reader);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_TRUE(fs::is_fifo(pipe)) << "the pipe is not replaced by a file";
    EXPECT_EQ(received, RunLarkspan({"report", "--format", "csv", "tree/nested/Beta.vbp"}).out);
}

TEST(Command, InterruptLeavesTheOutputFileAsItWas) {
    TempDir dir;
    WriteLongRun(dir.path());
    // The target has a folder of its own: the script recognises the open temporary file by /out/
    // in the descriptor list, and the entry count below sees no project files.
    const fs::path target = dir.path() / "out" / "report.json";
    WriteFile(target, "the previous report\n");

    // Started in the background, stopped by SIGTERM once it writes its
    // temporary file in out/ (or after 10 s at most; a script's background job ignores
    // SIGINT, which takes the same path); the shell keeps its exit status.
    const std::string script = "cd '" + dir.path().string() +
                               "' || exit 1; '" LARKSPAN_BINARY "' report --format json -o " +
                               "out/report.json Big.vbp & pid=$!; i=0; "
                               "while [ $i -lt 1000 ] && ! ls -l /proc/$pid/fd | grep -q /out/; do "
                               "sleep 0.01; i=$((i+1)); "
                               "done; "
                               "kill -TERM $pid; wait $pid; echo $? > status";
    // The shell ends with the status of echo, so its own exit says nothing about the command. That
    // status is read from the file the script writes after wait: 128 + 15 for SIGTERM is 143.
    const int shell = std::system(script.c_str());
    ASSERT_TRUE(WIFEXITED(shell)) << shell;
    EXPECT_EQ(ReadFile(dir.path() / "status"), "143\n") << "ended by SIGTERM";
    EXPECT_EQ(ReadFile(target), "the previous report\n");
    EXPECT_EQ(EntriesIn(target.parent_path()), 1u) << "the temporary file is removed";
}

TEST(Command, ProgressOnlyOnATerminalWithSeveralProjects) {
    if (!PseudoTerminalAvailable()) GTEST_SKIP() << "no pseudo-terminal on this machine";
    struct Case {
        std::vector<std::string> args;
        bool terminal;
        bool progress;
    };
    const Case cases[] = {
        {{"report", "tree"}, true, true},
        {{"report", "--quiet", "tree"}, true, false},
        {{"report", "-q", "tree"}, true, false},
        {{"report", "tree/Alpha.vbp"}, true, false},  // one project
        {{"report", "tree"}, false, false},           // not a terminal
    };
    for (const Case& c : cases) {
        const CommandResult run = RunLarkspan(c.args, StderrTerminal(c.terminal));
        // Both pieces must appear: a closing bracket with a space, and the total 4, which ties the
        // check to the number of projects below tree.
        const bool drawn =
            run.err.find("] ") != std::string::npos && run.err.find("/4 ") != std::string::npos;
        EXPECT_EQ(drawn, c.progress) << c.args.back() << " terminal=" << c.terminal << "\n"
                                     << run.err;
        // Without progress standard error must be empty altogether, so the errors in Alpha.vbp
        // belong in the report and do not show here.
        if (!c.progress) {
            EXPECT_EQ(run.err, "");
        }
        EXPECT_EQ(run.out.find('\r'), std::string::npos) << "progress never reaches the report";
    }
}

TEST(Command, DirectorySearch) {
    TempDir dir;
    const fs::path root = dir.path() / "root";
    WriteFile(root / "b" / "Two.Vbp", CrLf({"Type=Exe", "Name=\"Two\""}));
    WriteFile(root / "a-side.vbp", CrLf({"Type=Exe", "Name=\"Side\""}));
    WriteFile(root / "a" / "One.vbp", CrLf({"Type=Exe", "Name=\"One\""}));
    // The group file names One.vbp a second time, yet it is expected in the list once and
    // Group.vbg not at all.
    WriteFile(root / "a" / "Group.vbg", CrLf({"VBGROUP 5.0", "Project=One.vbp"}));
    WriteFile(dir.path() / "outside" / "Far.vbp", CrLf({"Type=Exe"}));
    // The target .. is taken from root/a, so the link leads back to root; following it would reach
    // the same projects again under longer paths.
    fs::create_directory_symlink("..", root / "a" / "loop");              // a link loop
    fs::create_directory_symlink(dir.path() / "outside", root / "link");  // not followed
    fs::create_symlink(root / "a" / "One.vbp", root / "c.vbp");           // One reached twice
    fs::create_directories(dir.path() / "empty" / "sub");

    const CommandResult run =
        RunLarkspan({"report", "--format", "json", "root"}, InDirectory(dir.path()));
    // Four names lead to project files below root, but c.vbp is the same file as a/One.vbp and is
    // left out, and Far.vbp behind the link is not searched. Two.Vbp shows that the extension may
    // be written in another letter case.
    std::vector<std::string> paths;
    const auto report = ParseReport(run.out);
    for (const auto& project : report["projects"]) paths.push_back(project["path"]);
    // Byte order of the whole path: "-" (0x2D) sorts before "/" (0x2F).
    EXPECT_EQ(paths,
              (std::vector<std::string>{"root/a-side.vbp", "root/a/One.vbp", "root/b/Two.Vbp"}));
    EXPECT_EQ(run.status, 0) << run.err;

    const CommandResult empty =
        RunLarkspan({"report", "--format", "json", "empty"}, InDirectory(dir.path()));
    // A folder without projects is no usage error: the run warns, names the folder and still
    // writes a report with an empty list, but ends with 1.
    EXPECT_EQ(empty.status, 1);
    EXPECT_NE(empty.err.find("warning"), std::string::npos);
    EXPECT_NE(empty.err.find("empty"), std::string::npos);
    EXPECT_TRUE(ParseReport(empty.out)["projects"].empty());

    // A directory written with "\\" and in another letter case is found as
    // every other path is; its projects are named below it as it was given.
    const CommandResult windows_style =
        RunLarkspan({"report", "--format", "json", "ROOT\\A"}, InDirectory(dir.path()));
    EXPECT_EQ(windows_style.status, 0) << windows_style.err;
    const auto found = ParseReport(windows_style.out)["projects"];
    // One project, although a holds a loop link to the whole root: links to folders are not
    // followed from this starting point either.
    ASSERT_EQ(found.size(), 1u) << windows_style.out;
    // The given text ROOT\A is kept as typed and the part found below it is joined with a slash;
    // the name checked next shows that the file was really opened.
    EXPECT_EQ(found[0]["path"], "ROOT\\A/One.vbp");
    EXPECT_EQ(found[0]["settings"]["name"], "One");
}

TEST(Command, CodePage) {
    TempDir dir;
    // "Caf" + e-acute: one byte in Windows-1252, two in UTF-8.
    WriteFile(dir.path() / "Ansi.vbp", "Type=Exe\r\nTitle=\"Caf\xE9\"\r\n");
    WriteFile(dir.path() / "Utf8.vbp", "Type=Exe\r\nTitle=\"Caf\xC3\xA9\"\r\n");
    // The last line without its line end; then UTF-16 after its byte order mark.
    WriteFile(dir.path() / "Last.vbp", "Type=Exe\r\nTitle=Caf\xE9");
    // Puts a zero byte after each character, which makes UTF-16LE of text below U+0100: T becomes
    // 54 00 and E9 becomes E9 00, the code unit of the accented letter.
    std::string utf16 = "\xFF\xFE";
    for (char c : std::string_view("Type=Exe\r\nTitle=\"Caf\xE9\"\r\n")) utf16.append({c, '\0'});
    WriteFile(dir.path() / "Utf16.vbp", utf16);
    struct Case {
        const char* code_page;
        const char* project;
        const char* title;
    };
    // Titles are expected in UTF-8 whatever the input. With auto, Ansi.vbp must not pass as UTF-8:
    // E9 announces a three-byte sequence there, but a quote follows. Read as 1252, C3 and A9
    // become two characters of their own, C3 83 and C2 A9 in UTF-8.
    const Case cases[] = {
        {"auto", "Ansi.vbp", "Caf\xC3\xA9"},
        {"auto", "Utf8.vbp", "Caf\xC3\xA9"},
        {"1252", "Ansi.vbp", "Caf\xC3\xA9"},
        {"1252", "Utf8.vbp", "Caf\xC3\x83\xC2\xA9"},  // the two bytes read as two characters
        {"65001", "Utf8.vbp", "Caf\xC3\xA9"},         // UTF-8 by its Windows number
        {"1258", "Last.vbp", "Caf\xC3\xA9"},  // a letter held for a combining mark, at the end
        {"UTF-16LE", "Utf16.vbp", "Caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        const CommandResult run =
            RunLarkspan({"report", "--format", "json", "--codepage", c.code_page, c.project},
                        InDirectory(dir.path()));
        EXPECT_EQ(ParseReport(run.out)["projects"][0]["settings"]["title"], c.title)
            << c.code_page << " " << c.project;
    }
}

TEST(Command, RegisterAndUnregisterTheAutomationServer) {
    TempDir dir;
    const std::string store = (dir.path() / "registry.reg").string();
    // LARKSPAN_REGISTRY points the command at a store in the temporary folder, so the entries this
    // test looks for land there and go away with it.
    const auto env = WithEnvironment({{"LARKSPAN_REGISTRY", store}});
    const CommandResult registered = RunLarkspan({"register"}, env);
#if defined(LARKSPAN_HAVE_AUTOMATION)
    EXPECT_EQ(registered.status, 0) << registered.err;
    EXPECT_NE(ReadFile(store).find("liblarkspan-automation.so"), std::string::npos);
    const CommandResult removed = RunLarkspan({"unregister"}, env);
    EXPECT_EQ(removed.status, 0) << removed.err;
    EXPECT_EQ(ReadFile(store).find("liblarkspan-automation.so"), std::string::npos);
#else
    EXPECT_EQ(registered.status, 2);
#endif
}

#if defined(LARKSPAN_HAVE_AUTOMATION)
// A FIFO or a device named as the store: register and unregister fail at
// once with a message, create no lock file and leave the folder as it was.
TEST(Command, RegisterRefusesAStoreThatIsNoRegularFile) {
    TempDir dir;
    const std::string fifo = (dir.path() / "fifo").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // A lock file may already lie beside the device from something else; it is blamed on these
    // runs only if it was not there before.
    const bool null_lock_existed = fs::exists("/dev/null.lock");
    for (const std::string& store : {fifo, std::string("/dev/null")}) {
        for (const char* command : {"register", "unregister"}) {
            SCOPED_TRACE(store + " " + command);
            RunOptions options = WithEnvironment({{"LARKSPAN_REGISTRY", store}});
            // Opening a FIFO with no other end can wait without end. The alarm turns that into a
            // status: SIGALRM is 14, so 142 means the command waited on the store.
            options.time_limit_seconds = 20;
            const CommandResult run = RunLarkspan({command}, options);
            EXPECT_EQ(run.status, 1) << (run.status == 128 + SIGALRM ? "waited on the store" : "");
            EXPECT_NE(run.err.find(store + ": not a regular file"), std::string::npos) << run.err;
        }
    }
    EXPECT_EQ(EntriesIn(dir.path()), 1u);
    if (!null_lock_existed) {
        EXPECT_FALSE(fs::exists("/dev/null.lock"));
    }
}

// Eight registrations at once while this process adds entries of its own:
// every one succeeds, no entry is lost, and nothing is left beside the store.
TEST(Command, EightRegistrationsAtOnceLoseNothing) {
    TempDir dir;
    // The store has a folder to itself, while the logs go one level up, so the entry count at the
    // end sees what registration left there.
    const fs::path store = dir.path() / "store" / "registry.reg";
    WriteFile(store,
              "REGEDIT4\r\n; kept\r\n\r\n[HKEY_CURRENT_USER\\Software\\Other]\r\n@=\"x\"\r\n");
    std::vector<std::string> environment_text{"LARKSPAN_REGISTRY=" + store.string()};
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (!std::string_view(*variable).starts_with("LARKSPAN_REGISTRY="))
            environment_text.emplace_back(*variable);
    std::vector<char*> environment;
    // Pointers are taken after the list has its final size; growing it could move the strings and
    // leave the pointers behind.
    for (std::string& text : environment_text) environment.push_back(text.data());
    environment.push_back(nullptr);

    std::vector<pid_t> children;
    for (int i = 0; i < 8; ++i) {
        std::string binary = LARKSPAN_BINARY;
        std::string command = "register";
        char* argv[] = {binary.data(), command.data(), nullptr};
        const std::string log = (dir.path() / ("log" + std::to_string(i))).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The actions run in the order added: first the log becomes descriptor 1, then 2 is made a
        // copy of it, so both streams reach the same log.
        posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t child = -1;
        EXPECT_EQ(posix_spawn(&child, argv[0], &actions, nullptr, argv, environment.data()), 0);
        posix_spawn_file_actions_destroy(&actions);
        // Spawning does not wait, so the children can run side by side with the writes below. One
        // that failed to start is not recorded, as there is nothing to wait for.
        if (child > 0) children.push_back(child);
    }
    platform::RegistryStore own(store.string());
    for (int i = 0; i < 20; ++i)
        own.Set("HKEY_CURRENT_USER\\Software\\Mine", "v" + std::to_string(i),
                platform::RegistryValue::Dword(static_cast<std::uint32_t>(i)));
    // Waiting comes before the checks of the store, since its text is final only when the last
    // child has ended; a failing child's log goes into the message.
    for (std::size_t i = 0; i < children.size(); ++i) {
        int status = 0;
        waitpid(children[i], &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
            << ReadFile(dir.path() / ("log" + std::to_string(i)));
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_TRUE(own.Query("HKEY_CURRENT_USER\\Software\\Mine", "v" + std::to_string(i)))
            << "lost v" << i;
    const std::string text = ReadFile(store);
    EXPECT_TRUE(text.starts_with("REGEDIT4\r\n; kept\r\n")) << text;
    EXPECT_NE(text.find("[HKEY_CURRENT_USER\\Software\\Other]\r\n@=\"x\"\r\n"), std::string::npos);
    // Counts the section headings, moving one past each match. Nine classes give 9; if each
    // registration added its own sections, eight of them would give 72.
    std::size_t servers = 0;
    for (std::size_t at = text.find("\\InprocServer32]"); at != std::string::npos;
         at = text.find("\\InprocServer32]", at + 1))
        ++servers;
    EXPECT_EQ(servers, 9u) << "each class once";
    EXPECT_EQ(EntriesIn(store.parent_path()), 1u);
}
#endif

TEST(Command, AboutWithoutADisplayFailsWithItsError) {
    // An empty value removes the variable, so the command finds neither an X nor a Wayland display
    // named, even on a desktop.
    const CommandResult run =
        RunLarkspan({"about"}, WithEnvironment({{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}}));
#if defined(LARKSPAN_HAVE_UI)
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("error 68: Device unavailable"), std::string::npos) << run.err;
#else
    EXPECT_EQ(run.status, 2);
#endif
}

TEST(Command, MemoryDoesNotGrowWithTheFilesRead) {
    // A 43 MB module: the report streams it, whatever its size. Its report
    // lists each procedure, so memory grows with them: 1000 long ones here.
    TempDir dir;
    std::string chunk = "Sub S()\r\n";
    // One heading line, 999 times five lines, and four closing lines make 1 + 4995 + 4 = 5000; a
    // thousand chunks give the 5,000,000 expected below. The Attribute line is not in that total.
    for (int i = 0; i < 999; ++i) chunk += "Dim a As Long\r\n' note\r\n\r\nx = 1\r\ny = 2\r\n";
    chunk += "Dim a As Long\r\n' note\r\n\r\nEnd Sub\r\n";  // 5000 lines
    {
        // The block closes the stream, and so flushes the last bytes, before the command reads the
        // file.
        std::ofstream module(dir.path() / "big.bas", std::ios::binary);
        module << "Attribute VB_Name = \"big\"\r\n";
        for (int i = 0; i < 1000; ++i) module << chunk;
    }
    WriteFile(dir.path() / "Big.vbp", CrLf({"Type=Exe", "Module=big; big.bas"}));
    const CommandResult run =
        RunLarkspan({"report", "--format", "json", "Big.vbp"}, InDirectory(dir.path()));
    EXPECT_NE(run.out.find("\"total_lines\": 5000000"), std::string::npos);
    // Against a run of the same build on a small project (sanitizers change both).
    WriteFile(dir.path() / "small.bas", "Attribute VB_Name = \"small\"\r\n" + chunk);
    WriteFile(dir.path() / "Small.vbp", CrLf({"Type=Exe", "Module=small; small.bas"}));
    const CommandResult small =
        RunLarkspan({"report", "--format", "json", "Small.vbp"}, InDirectory(dir.path()));
    // The peak is in kilobytes, so the allowance is 8 MB, far below the size of the module.
    // Holding the large file whole in memory would exceed it.
    EXPECT_LT(run.peak_memory_kb, small.peak_memory_kb + 8 * 1024)
        << run.peak_memory_kb << " KB for 43 MB, " << small.peak_memory_kb << " KB for 43 KB";
}

TEST(Command, HtmlFormatIsOnePage) {
    const CommandResult run = RunLarkspan({"report", "--format", "html", "tree/nested/Beta.vbp"});
    EXPECT_EQ(run.status, 0);
    // rfind with position 0 tries the start of the text alone, so the page must begin with the
    // doctype, with nothing in front.
    EXPECT_EQ(run.out.rfind("<!DOCTYPE html>", 0), 0u);
    EXPECT_NE(run.out.find("modBeta"), std::string::npos);
}

}  // namespace
}  // namespace larkspan::testing
