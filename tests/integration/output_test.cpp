// --output for every kind of destination: descriptor paths, dangling links
// and link loops, names at the length limit, the report's own inputs, and
// runs ended by a signal or the file size limit. In every case the user's
// files either get the complete report or keep what they held.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "command_runner.h"

namespace larkspan::testing {
namespace {
namespace fs = std::filesystem;

std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Runs a shell script in folder; its exit status.
int Shell(const fs::path& folder, const std::string& script) {
    const std::string command = "cd '" + folder.string() + "' && " + script;
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kLarkspan = LARKSPAN_BINARY;

// A small project with one form, beside which the tests write.
struct Project {
    Project() {
        WriteFile(dir.path() / "P.vbp", CrLf({"Type=Exe", "Form=f.frm", "Name=\"P\""}));
        WriteFile(dir.path() / "f.frm", CrLf({"VERSION 5.00", "Begin VB.Form f", "End",
                                              "Attribute VB_Name = \"f\"", "Option Explicit"}));
        WriteFile(dir.path() / "G.vbg", CrLf({"VBGROUP 5.0", "StartupProject=P.vbp"}));
        report = RunLarkspan({"report", "P.vbp"}, InDirectory(dir.path())).out;
    }
    TempDir dir;
    std::string report;  // the report of P.vbp on standard output
};

TEST(Output, DescriptorPathsWriteIntoTheDescriptorAtItsOffset) {
    Project project;
    // Each script appends through a descriptor path to a log that holds a
    // line already: the line stays and the report follows it.
    const char* scripts[] = {
        "'@' report -o /dev/stdout P.vbp >> log",
        "'@' report -o /dev/stderr P.vbp 2>> log",
        "'@' report -o /dev/fd/3 P.vbp 3>> log",
        "'@' report -o /proc/self/fd/4 P.vbp 4>> log",
        "ln -sf /dev/stdout out-link && '@' report -o out-link P.vbp >> log",
    };
    for (std::string script : scripts) {
        script.replace(script.find('@'), 1, kLarkspan);
        WriteFile(project.dir.path() / "log", "old line\n");
        EXPECT_EQ(Shell(project.dir.path(), script), 0) << script;
        EXPECT_EQ(ReadFile(project.dir.path() / "log"), "old line\n" + project.report) << script;
    }
    // A descriptor that is not open is an error, and nothing is written.
    const CommandResult closed =
        RunLarkspan({"report", "-o", "/dev/fd/9", "P.vbp"}, InDirectory(project.dir.path()));
    EXPECT_EQ(closed.status, 2);
    EXPECT_NE(closed.err.find("cannot write the report to /dev/fd/9: Bad file descriptor"),
              std::string::npos)
        << closed.err;
}

TEST(Output, LinksEmptyNamesAndLongNames) {
    struct Case {
        const char* what;
        std::function<void(const fs::path&)> prepare;
        std::string output;
        int status;
        std::function<void(const fs::path&, const std::string& report)> check;
    };
    const std::string long_name(250, 'r');  // the folder takes 255 bytes at most
    const Case cases[] = {
        {"an empty name is wrong usage", [](const fs::path&) {}, "", 2,
         [](const fs::path& dir, const std::string&) {
             EXPECT_EQ(Entries(dir), (std::vector<std::string>{"G.vbg", "P.vbp", "f.frm"}));
         }},
        {"a dangling link creates its target and stays a link",
         [](const fs::path& dir) {
             fs::create_directory(dir / "reports");
             fs::create_symlink("reports/new.txt", dir / "dangling");
         },
         "dangling", 0,
         [](const fs::path& dir, const std::string& report) {
             EXPECT_TRUE(fs::is_symlink(dir / "dangling"));
             EXPECT_EQ(ReadFile(dir / "reports" / "new.txt"), report);
             EXPECT_EQ(Entries(dir / "reports"), std::vector<std::string>{"new.txt"});
         }},
        {"a link loop is an error and stays as it was",
         [](const fs::path& dir) {
             fs::create_symlink("loop-b", dir / "loop-a");
             fs::create_symlink("loop-a", dir / "loop-b");
         },
         "loop-a", 2,
         [](const fs::path& dir, const std::string&) {
             EXPECT_TRUE(fs::is_symlink(dir / "loop-a"));
             EXPECT_TRUE(fs::is_symlink(dir / "loop-b"));
             EXPECT_EQ(Entries(dir).size(), 5u);
         }},
        {"a name of 250 bytes gets the report, with no temporary file left", [](const fs::path&) {},
         long_name, 0,
         [&](const fs::path& dir, const std::string& report) {
             EXPECT_EQ(ReadFile(dir / long_name), report);
             EXPECT_EQ(Entries(dir).size(), 4u);
         }},
        {"an existing file of 250 bytes is replaced",
         [&](const fs::path& dir) { WriteFile(dir / long_name, "old\n"); }, long_name, 0,
         [&](const fs::path& dir, const std::string& report) {
             EXPECT_EQ(ReadFile(dir / long_name), report);
             EXPECT_EQ(Entries(dir).size(), 4u);
         }},
    };
    for (const Case& c : cases) {
        Project project;
        c.prepare(project.dir.path());
        const CommandResult run =
            RunLarkspan({"report", "--output", c.output, "P.vbp"}, InDirectory(project.dir.path()));
        EXPECT_EQ(run.status, c.status) << c.what << "\n" << run.err;
        EXPECT_EQ(run.out, "") << c.what;
        EXPECT_EQ(run.err.empty(), c.status == 0) << c.what << "\n" << run.err;
        c.check(project.dir.path(), project.report);
    }
}

TEST(Output, AnInputOfTheReportIsNeverOverwritten) {
    struct Case {
        std::string output;      // as given, or a shell redirection for a descriptor
        std::string input_file;  // the file it reaches
        std::vector<std::string> paths;
    };
    const Case cases[] = {
        {"P.vbp", "P.vbp", {"P.vbp"}},
        {"./P.vbp", "P.vbp", {"G.vbg"}},      // a project the group names
        {"G.vbg", "G.vbg", {"G.vbg"}},        // the group itself
        {"f.frm", "f.frm", {"P.vbp"}},        // a member file
        {"F.FRM-link", "f.frm", {"."}},       // through a link, a project found in a folder
        {"/dev/stdout", "P.vbp", {"P.vbp"}},  // a descriptor on an input
    };
    for (const Case& c : cases) {
        Project project;
        fs::create_symlink("f.frm", project.dir.path() / "F.FRM-link");
        const std::string before = ReadFile(project.dir.path() / c.input_file);
        std::string script = "'" + kLarkspan + "' report -o " + c.output;
        for (const std::string& path : c.paths) script += " " + path;
        script += " 2> err";
        if (c.output == "/dev/stdout") script += " >> P.vbp";
        EXPECT_EQ(Shell(project.dir.path(), script), 2) << c.output;
        EXPECT_EQ(ReadFile(project.dir.path() / c.input_file), before) << c.output;
        const std::string err = ReadFile(project.dir.path() / "err");
        EXPECT_NE(
            err.find("cannot write the report to " + c.output + ": it is an input of the report"),
            std::string::npos)
            << err;
        EXPECT_EQ(Entries(project.dir.path()).size(), 5u) << c.output;
    }
}

// The file in folder that process pid has open for writing ("" for none):
// "folder/#123 (deleted)" for a file that has no name yet.
std::string FileBeingWritten(pid_t pid, const fs::path& folder) {
    std::error_code error;
    for (const auto& entry :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", error)) {
        const std::string target = fs::read_symlink(entry.path(), error).string();
        if (target.rfind(folder.string() + "/", 0) == 0) return target;
    }
    return "";
}

TEST(Output, NoSignalThatEndsTheRunLeavesATemporaryFile) {
    TempDir dir;
    WriteLongRun(dir.path());
    const fs::path out = dir.path() / "out";
    // SIGKILL cannot be caught: it leaves nothing only where the temporary
    // file has no name until it is complete.
    for (int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM, SIGXCPU,
                              SIGPIPE, SIGVTALRM, SIGPROF, SIGRTMIN + 3, SIGKILL}) {
        WriteFile(out / "report.json", "the previous report\n");
        const pid_t child = fork();
        if (child == 0) {
            const int null = open("/dev/null", O_RDWR);
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
            const rlimit no_core{0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            if (chdir(dir.path().c_str()) == 0)
                execl(kLarkspan.c_str(), kLarkspan.c_str(), "report", "--format", "json", "-o",
                      "out/report.json", "Big.vbp", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(child, 0);
        // Stopped once it writes its temporary file (10 s at most).
        std::string temporary;
        for (int i = 0; i < 1000 && (temporary = FileBeingWritten(child, out)).empty(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_NE(temporary, "") << "the run writes a temporary file in the folder";
        EXPECT_NE(temporary, (out / "report.json").string()) << "never the file itself";
        const bool unnamed = temporary.find(" (deleted)") != std::string::npos;
        if (signal_number == SIGKILL && !unnamed) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
            fs::remove(temporary);
            continue;  // this file system has no unnamed files
        }
        kill(child, signal_number);
        int status = 0;
        waitpid(child, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal_number)
            << "signal " << signal_number << " ends the run as it would have: " << status;
        EXPECT_EQ(ReadFile(out / "report.json"), "the previous report\n") << signal_number;
        EXPECT_EQ(Entries(out), std::vector<std::string>{"report.json"}) << signal_number;
    }
}

TEST(Output, FileSizeLimitIsAFailedWriteThatKeepsTheOldFile) {
    TempDir dir;
    const fs::path target = dir.path() / "report.txt";
    for (const std::vector<std::string>& output :
         {std::vector<std::string>{"-o", target.string()}, std::vector<std::string>{}}) {
        WriteFile(target, "old\n");
        // The member tables: more than the limit.
        std::vector<std::string> args = {"report", "--members"};
        args.insert(args.end(), output.begin(), output.end());
        args.push_back("tree");
        RunOptions options = WithFileSizeLimit(1000);
        if (output.empty()) options.stdout_file = dir.path() / "stdout.txt";
        const CommandResult run = RunLarkspan(args, options);
        EXPECT_EQ(run.status, 2) << "not ended by SIGXFSZ (" << 128 + SIGXFSZ << ")";
        EXPECT_NE(run.err.find(": File too large"), std::string::npos) << run.err;
        EXPECT_EQ(ReadFile(target), "old\n");
    }
    EXPECT_EQ(Entries(dir.path()), (std::vector<std::string>{"report.txt", "stdout.txt"}));
}

}  // namespace
}  // namespace larkspan::testing
