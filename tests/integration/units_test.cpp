// Small pieces of the report library.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <future>
#include <mutex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "cli/csv_report.h"
#include "cli/listed_files.h"
#include "cli/project_sources.h"
#include "cli/spill_buffer.h"
#include "cli/terminal_text.h"
#include "cli/text_report.h"
#include "cli/worker_pool.h"

namespace larkspan::cli {
namespace {

TEST(CsvField, QuotesOnlyWhatNeedsIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"forms\\frmMain.frm", "forms\\frmMain.frm"},
        {"a;b", "a;b"},
        {" spaced ", " spaced "},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"\"", "\"\"\"\""},
        {"two\r\nlines", "\"two\r\nlines\""},
        {"lf\nonly", "\"lf\nonly\""},
    };
    for (const auto& [field, expected] : cases) EXPECT_EQ(CsvField(field), expected) << field;
}

// Enough paths that the table grows many times; paths that differ in one
// byte, in length only, or are empty are told apart.
TEST(ListedFiles, CountsEachPathOnceThenAsSharedAcrossGrowth) {
    std::vector<std::string> paths = {"", "/", "/a", "/a/", "/b", "/a/b.frm", "/a/b.frn"};
    for (int i = 0; i < 5000; ++i) paths.push_back("/tree/Proj" + std::to_string(i) + "/m.bas");
    ListedFiles listed;
    for (const std::string& path : paths) {
        EXPECT_FALSE(listed.Contains(path)) << path;
        EXPECT_EQ(listed.Add(path), ListedFiles::kFirstTime) << path;
    }
    for (const std::string& path : paths) EXPECT_EQ(listed.Add(path), ListedFiles::kSecondTime);
    for (const std::string& path : paths) EXPECT_EQ(listed.Add(path), ListedFiles::kMoreTimes);
    EXPECT_EQ(listed.size(), paths.size());
    for (const std::string& path : paths) EXPECT_TRUE(listed.Contains(path)) << path;
    EXPECT_FALSE(listed.Contains("/tree/Proj5000/m.bas"));
    EXPECT_FALSE(listed.Contains("/a/b.fr"));
}

// Jobs one after another on one pool: every task of each runs once, on the
// calling thread and threads the pool keeps from one job to the next.
TEST(WorkerPoolThreads, EachTaskRunsOnceOnThreadsKeptAcrossJobs) {
    constexpr std::size_t kTasks = 2000;
    WorkerPool pool(3);
    std::mutex mutex;
    std::set<std::thread::id> threads;
    for (int job = 0; job < 5; ++job) {
        std::vector<std::atomic<int>> runs(kTasks);
        std::atomic<std::size_t> next{0};
        RunOnPool(&pool, 3, [&] {
            for (std::size_t i = next++; i < kTasks; i = next++) {
                ++runs[i];
                std::lock_guard lock(mutex);
                threads.insert(std::this_thread::get_id());
            }
        });
        for (std::size_t i = 0; i < kTasks; ++i) ASSERT_EQ(runs[i].load(), 1) << job << " " << i;
    }
    EXPECT_LE(threads.size(), 4u);  // the pool's three and this one, whatever the jobs
}

// A helper that gets a thread only after the job is over leaves without the
// job's work (whose state is gone by then); a pool that may have no thread
// leaves the work to the caller.
TEST(WorkerPoolThreads, LateHelperLeavesAndAnEmptyPoolLeavesTheWorkToTheCaller) {
    std::atomic<int> calls{0};
    {
        WorkerPool pool(1);
        std::promise<void> release;
        std::shared_future<void> released = release.get_future().share();
        ASSERT_TRUE(pool.Post([released] { released.wait(); }));  // the one thread, busy
        RunOnPool(&pool, 1, [&] { ++calls; });                    // its helper waits behind
        EXPECT_EQ(calls.load(), 1);
        release.set_value();
    }  // the pool runs what waits before it ends
    EXPECT_EQ(calls.load(), 1);

    WorkerPool none(0);
    EXPECT_FALSE(none.Post([] {}));
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<bool> elsewhere{false};
    RunOnPool(&none, 4, [&] { elsewhere = elsewhere || std::this_thread::get_id() != caller; });
    RunOnPool(nullptr, 4, [&] { elsewhere = elsewhere || std::this_thread::get_id() != caller; });
    EXPECT_FALSE(elsewhere.load());
}

// Files of two directory arguments: each below its own prefixes, each
// argument's files in byte order of their relative paths; the real path
// told where the walked folder's is known and the file is no link.
TEST(MemberFileList, GivesEachFileItsArgumentsPrefixesInOrder) {
    MemberFileList first;
    first.Add("b/Two.cls", MemberKind::kClass, true);
    first.Add("a/One.frm", MemberKind::kForm, true);
    first.Add("a/Link.frm", MemberKind::kForm, false);
    first.Sort();
    MemberFileList second;
    second.Add("Three.bas", MemberKind::kModule, true);
    MemberFileList all;
    all.Append("shown/", "/disk/", std::move(first), "/real/disk");
    all.Append("other/", "/else/", std::move(second));
    ASSERT_EQ(all.size(), 4u);
    const std::tuple<std::string, std::string, MemberKind, std::string> expected[] = {
        {"shown/a/Link.frm", "/disk/a/Link.frm", MemberKind::kForm, ""},
        {"shown/a/One.frm", "/disk/a/One.frm", MemberKind::kForm, "/real/disk/a/One.frm"},
        {"shown/b/Two.cls", "/disk/b/Two.cls", MemberKind::kClass, "/real/disk/b/Two.cls"},
        {"other/Three.bas", "/else/Three.bas", MemberKind::kModule, ""},
    };
    for (std::size_t i = 0; i < all.size(); ++i) {
        const MemberFileSource file = all[i];
        EXPECT_EQ(file.path, std::get<0>(expected[i]));
        EXPECT_EQ(file.found_at, std::get<1>(expected[i]));
        EXPECT_EQ(file.kind, std::get<2>(expected[i]));
        EXPECT_EQ(file.real_path, std::get<3>(expected[i])) << file.path;
    }
}

// The lists of several readers, each long enough to fill many blocks of
// text (and one path longer than a block), joined and sorted, or sorted
// each and merged: every file once, in byte order, with its own kind and
// link flag.
TEST(MemberFileList, JoinsReadersListsOfManyBlocksIntoOneSortedList) {
    const MemberKind kinds[] = {MemberKind::kForm, MemberKind::kClass, MemberKind::kModule,
                                MemberKind::kUserControl};
    for (const bool merged : {false, true}) {
        std::vector<MemberFileList> readers(5);
        std::vector<std::tuple<std::string, MemberKind, bool>> expected;
        for (int i = 0; i < 6000; ++i) {
            std::string relative = "Proj" + std::to_string(i * 7919 % 6000) + "/Forms/frm" +
                                   std::string(static_cast<std::size_t>(i % 40), 'x') + ".frm";
            if (i == 4321) relative += std::string(70000, 'y');
            const MemberKind kind = kinds[i % 4];
            const bool plain = i % 3 != 0;
            // Uneven lists, one of them empty.
            readers[static_cast<std::size_t>(i % 7 % 4)].Add(relative, kind, plain);
            expected.emplace_back(relative, kind, plain);
        }
        MemberFileList joined;
        if (merged) {
            for (MemberFileList& list : readers) list.Sort();
            joined = MemberFileList::JoinSorted(std::move(readers));
        } else {
            joined = MemberFileList::Join(std::move(readers));
            joined.Sort();
        }
        MemberFileList all;
        all.Append("shown/", "/disk/", std::move(joined), "/real");
        std::sort(expected.begin(), expected.end());
        ASSERT_EQ(all.size(), expected.size()) << merged;
        for (std::size_t i = 0; i < all.size(); ++i) {
            const MemberFileSource file = all[i];
            const auto& [relative, kind, plain] = expected[i];
            ASSERT_EQ(file.path, "shown/" + relative) << i << " " << merged;
            EXPECT_EQ(file.found_at, "/disk/" + relative);
            EXPECT_EQ(file.kind, kind) << relative;
            // (A path past the system's length has its real path looked up.)
            if (relative.size() < 4096) {
                EXPECT_EQ(file.real_path.empty(), !plain) << relative;
            }
        }
    }
}

// Each project comes back as it was added: found where shown, found
// elsewhere, named by a group (nowhere found), failed.
TEST(ProjectList, GivesBackEachProjectAsAdded) {
    const auto failed = std::make_shared<const Error>(PlatformError(53));
    const ProjectSource sources[] = {
        {"tree/A.vbp", nullptr, "tree/A.vbp"},
        {"Tree/B.vbp", nullptr, "/disk/tree/B.vbp"},
        {"group/C.vbp", nullptr, ""},
        {"All.vbg", failed, ""},
        {"", nullptr, ""},
    };
    ProjectList list;
    for (const ProjectSource& source : sources) list.push_back(source);
    list.shrink_to_fit();
    ASSERT_EQ(list.size(), std::size(sources));
    std::size_t i = 0;
    for (const ProjectSource& source : list) {
        EXPECT_EQ(source.path, sources[i].path);
        EXPECT_EQ(source.found_at, sources[i].found_at);
        EXPECT_EQ(source.error, sources[i].error) << source.path;
        ++i;
    }
    EXPECT_EQ(i, list.size());
}

TEST(ErrorLine, NumberTextAndPlace) {
    EXPECT_EQ(ErrorLine(PlatformError(53), "forms\\frmX.frm"),
              "error 53: File not found (forms\\frmX.frm)");
    EXPECT_EQ(ErrorLine(ProjectPathNotSet(), ""), "error -223: Project Path Not Set");
}

TEST(Printable, ControlCharactersFromFilesNeverReachTheTerminal) {
    const std::pair<std::string, std::string> cases[] = {
        {"plain text\n", "plain text\n"},
        {"caf\xC3\xA9", "caf\xC3\xA9"},  // UTF-8 letters stay
        {"a\x1B]0;title\x07"
         "b",
         "a?]0;title?b"},  // ESC, BEL
        {"tab\there\rcr", "tab here?cr"},
        {"del\x7F", "del?"},
        {"csi\xC2\x9B"
         "31m",
         "csi?31m"},                       // C1 CSI in UTF-8
        {"nbsp\xC2\xA0", "nbsp\xC2\xA0"},  // not a control
    };
    for (const auto& [text, shown] : cases) EXPECT_EQ(Printable(text), shown) << text;
}

TEST(TextTable, AlignsByCharactersNotBytes) {
    TextTable table({false, true});
    table.AddRow({"Name", "Lines"});
    table.AddRow({"caf\xC3\xA9", "7"});  // four characters, five bytes
    table.AddRow({"x", "1234567"});
    std::ostringstream out;
    table.Print(out, "  ");
    EXPECT_EQ(out.str(),
              "  Name    Lines\n"
              "  caf\xC3\xA9        7\n"
              "  x     1234567\n");
}

// A table of more rows than memory keeps: rows cut between the pieces the
// temporary file is read in come back whole, shortened when fitted.
TEST(TextTable, PrintsRowsSetAsideInTheFileWholeAndFitted) {
    TextTable table({false, true});
    std::vector<std::string> names;
    for (int i = 0; i < 6000; ++i) {
        names.push_back("folder/sub folder/Project" + std::to_string(i) + ".vbp");
        table.AddRow({names.back(), std::to_string(i % 7)});
    }
    std::vector<std::string> lines;
    table.Print([&](std::string_view line) { lines.emplace_back(line); }, "");
    ASSERT_EQ(lines.size(), names.size());
    const std::size_t widest = names.back().size();
    for (std::size_t i = 0; i < names.size(); ++i)
        EXPECT_EQ(lines[i], names[i] + std::string(widest - names[i].size() + 2, ' ') +
                                std::to_string(i % 7) + "\n");

    table.FitTo(30, 0, 0);  // room for 27 columns of name
    lines.clear();
    table.Print([&](std::string_view line) { lines.emplace_back(line); }, "");
    ASSERT_EQ(lines.size(), names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(DisplayWidth(lines[i]), 31u) << lines[i];  // with its line end
        EXPECT_EQ(lines[i].substr(0, 13), names[i].substr(0, 13));
        EXPECT_EQ(lines[i].substr(lines[i].size() - 2), std::to_string(i % 7) + "\n");
    }
}

std::size_t OpenDescriptors() {
    const auto fds = std::filesystem::directory_iterator("/proc/self/fd");
    return static_cast<std::size_t>(std::distance(begin(fds), end(fds)));
}

// Rows put aside come back the same from memory and from the file, in
// pieces or as ranges in any order, also after more were added.
TEST(SpillBuffer, GivesBackWhatWasPutAsideFromMemoryAndFile) {
    SpillBuffer buffer(10);  // ten bytes in memory, the rest in the file
    std::string all;
    for (int i = 0; i < 20000; ++i) {
        const std::string row = "row " + std::to_string(i) + "\n";
        buffer.Append(row);
        all += row;
    }
    ASSERT_TRUE(buffer.Spilled());
    EXPECT_EQ(buffer.size(), all.size());
    auto read_all = [&] {
        std::string read;
        buffer.ForEach([&](std::string_view piece) {
            EXPECT_LE(piece.size(), SpillBuffer::kPiece);
            read += piece;
        });
        return read;
    };
    EXPECT_EQ(read_all(), all);
    const SpillBuffer::Range ranges[] = {
        {all.size() - 7, 7}, {0, 4}, {5, 20}, {150000, 100}, {12, 0}, {100, 70000}, {3, 3}};
    std::string gathered = "before:";
    buffer.Gather(ranges, gathered);
    std::string expected = "before:";
    for (const SpillBuffer::Range& range : ranges)
        expected += all.substr(range.offset, range.length);
    EXPECT_EQ(gathered, expected);
    buffer.Append("last row\n");
    EXPECT_EQ(read_all(), all + "last row\n");

    SpillBuffer small;  // a few rows stay in memory
    small.Append("one\n");
    EXPECT_FALSE(small.Spilled());
}

// The temporary file never has a name in its folder (nothing is left
// whatever ends the run) and is closed with the buffer, also when a
// failure unwinds the report.
TEST(SpillBuffer, LeavesNoFileAfterTheRunOrAFailure) {
    const std::size_t before = OpenDescriptors();
    EXPECT_THROW(
        {
            SpillBuffer buffer(0);
            buffer.Append(std::string(100000, 'a'));
            ASSERT_EQ(OpenDescriptors(), before + 1);
            bool nameless = false;
            for (const auto& fd : std::filesystem::directory_iterator("/proc/self/fd")) {
                std::error_code error;
                const std::string target = std::filesystem::read_symlink(fd.path(), error);
                if (target.size() > 10 && target.ends_with(" (deleted)")) nameless = true;
            }
            EXPECT_TRUE(nameless);
            throw std::runtime_error("the output failed");
        },
        std::runtime_error);
    EXPECT_EQ(OpenDescriptors(), before);
}

}  // namespace
}  // namespace larkspan::cli
