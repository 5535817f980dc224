// In-process benchmarks of the member metrics, each against the floor of
// any scan measured in the same run: a bare open, read to the end and close
// of the same file.
//
//   larkspan_bench                         every benchmark, then the ratio tables
//   larkspan_bench --lines=5000            members of about 5,000 lines (default 2,000)
//   larkspan_bench --sweep=1000,10000      the file lengths of the linearity sweep
//   larkspan_bench --benchmark_filter=scan/ --benchmark_min_time=0.2
//
// Families:
//   baseline/<kind>                  open, read, close
//   floor/<kind>                     the same, plus memchr for each LF (what any line scan costs)
//   routine/<kind>/<routine>         a routine of the analysis layer
//   method/<kind>/<method>           the member method behind it
//   scan/<kind>/ScanMember           every metric from one read
//   scan/<kind>/separate             every method of the member, one after the other
//   linearity/baseline/<lines>, linearity/CountVariableDeclarations/<lines>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analysis/metric_table.h"
#include "analysis/routines.h"
#include "bench_files.h"
#include "larkspan/members.h"
#include "larkspan/metrics.h"
#include "ratio_reporter.h"

namespace larkspan::bench {
namespace {

constexpr double kSingleMetricTarget = 1.5;  // at most this many times the line floor

using Call = std::function<void()>;

// One metric: the routine and the member method that computes it.
struct MetricCase {
    // Both names become part of the benchmark names in Main, and PrintSingleMetricTable rebuilds
    // the same strings to find the times.
    std::string method;
    std::string routine;
    // Each call owns what it needs, a copy of the path or a shared member object, so a case can
    // outlive the function that built it.
    Call routine_call;
    Call method_call;
};

// DoNotOptimize makes the compiler treat the value as used, so a call whose result nobody reads is
// still carried out.
template <class T>
void Keep(T&& value) {
    benchmark::DoNotOptimize(value);
}

// A member of class M named path, and a call of one of its methods.
template <class M, class R>
Call MethodCall(const std::string& path, void (M::*set_name)(std::string), R (M::*method)() const) {
    // The member is made and named once, outside the timed call. It is held by shared_ptr because
    // std::function needs a copyable target; copies of the Call share the one member.
    auto member = std::make_shared<M>();
    ((*member).*set_name)(path);
    return [member, method] { Keep(((*member).*method)()); };
}

// A member method and the routine of the metric table's row behind it
// (named by the row's key).
#define LARKSPAN_METRIC_CASE(kind, Member, set_name, method)                        \
    MetricCase {                                                                    \
#method,                                                                          \
            std::string(                                                                  \
                analysis::kMetricInfo[analysis::MetricOfMethod(MemberKind::kind, #method)] \
                    .key),                                                                \
            [p] {                                                                         \
                Keep(analysis::RunMetric<MemberKind::kind,                                \
                                         analysis::MetricOfMethod(MemberKind::kind, #method)>(p)); \
            },                                                                            \
            MethodCall(p, &Member::set_name, &Member::method) \
    }

// The parameter must be called p, since the macro's expansion uses that name. MetricOfMethod also
// appears there as a template argument, so the tie between a method's name and its metric is
// settled at compile time.
std::vector<MetricCase> FormCases(const std::string& p) {
    return {
        LARKSPAN_METRIC_CASE(kForm, ProjectForm, SetFormName, GetTotalLinesInForm),
        LARKSPAN_METRIC_CASE(kForm, ProjectForm, SetFormName, GetCommentedLines),
        LARKSPAN_METRIC_CASE(kForm, ProjectForm, SetFormName, GetBlankLines),
        LARKSPAN_METRIC_CASE(kForm, ProjectForm, SetFormName, GetTotalVariableDeclarations),
        LARKSPAN_METRIC_CASE(kForm, ProjectForm, SetFormName, GetVBFformName),
        LARKSPAN_METRIC_CASE(kForm, ProjectForm, SetFormName, GetTotalControls),
        LARKSPAN_METRIC_CASE(kForm, ProjectForm, SetFormName, GetTotalMenusUsed),
        LARKSPAN_METRIC_CASE(kForm, ProjectForm, SetFormName, GetTotalFunctions),
        LARKSPAN_METRIC_CASE(kForm, ProjectForm, SetFormName, GetPrivateFunctions),
        LARKSPAN_METRIC_CASE(kForm, ProjectForm, SetFormName, GetObjectsOfForm),
        LARKSPAN_METRIC_CASE(kForm, ProjectForm, SetFormName, GetTotalEnumDeclarations),
        LARKSPAN_METRIC_CASE(kForm, ProjectForm, SetFormName, GetTotalTypesDeclarations),
        LARKSPAN_METRIC_CASE(kForm, ProjectForm, SetFormName, GetTotalSubDeclared),
        LARKSPAN_METRIC_CASE(kForm, ProjectForm, SetFormName, GetTotalFunctionsDeclared),
    };
}

// Compared with the form's list, this one has rows for properties and events and none for
// controls, menus or objects.
std::vector<MetricCase> ClassCases(const std::string& p) {
    return {
        LARKSPAN_METRIC_CASE(kClass, ProjectClass, SetClassName, GetTotalLinesInClass),
        LARKSPAN_METRIC_CASE(kClass, ProjectClass, SetClassName, GetCommentedLines),
        LARKSPAN_METRIC_CASE(kClass, ProjectClass, SetClassName, GetBlankLines),
        LARKSPAN_METRIC_CASE(kClass, ProjectClass, SetClassName, GetTotalVariableDeclarations),
        LARKSPAN_METRIC_CASE(kClass, ProjectClass, SetClassName, GetVBClassName),
        LARKSPAN_METRIC_CASE(kClass, ProjectClass, SetClassName, GetTotalFunctions),
        LARKSPAN_METRIC_CASE(kClass, ProjectClass, SetClassName, GetPrivateFunctions),
        LARKSPAN_METRIC_CASE(kClass, ProjectClass, SetClassName, TotalGetProperties),
        LARKSPAN_METRIC_CASE(kClass, ProjectClass, SetClassName, TotalLetProperties),
        LARKSPAN_METRIC_CASE(kClass, ProjectClass, SetClassName, GetTotalEnumDeclarations),
        LARKSPAN_METRIC_CASE(kClass, ProjectClass, SetClassName, GetTotalTypesDeclarations),
        LARKSPAN_METRIC_CASE(kClass, ProjectClass, SetClassName, GetTotalEventsDefined),
        LARKSPAN_METRIC_CASE(kClass, ProjectClass, SetClassName, GetTotalSubDeclared),
        LARKSPAN_METRIC_CASE(kClass, ProjectClass, SetClassName, GetTotalFunctionsDeclared),
    };
}

// The shortest list, ten rows against fourteen for each other kind, so an unfiltered run measures
// 14 + 14 + 10 + 14 = 52 metrics.
std::vector<MetricCase> ModuleCases(const std::string& p) {
    return {
        LARKSPAN_METRIC_CASE(kModule, ProjectModule, SetModuleName, GetTotalLinesInModule),
        LARKSPAN_METRIC_CASE(kModule, ProjectModule, SetModuleName, GetCommentedLines),
        LARKSPAN_METRIC_CASE(kModule, ProjectModule, SetModuleName, GetBlankLines),
        LARKSPAN_METRIC_CASE(kModule, ProjectModule, SetModuleName, GetTotalVariableDeclarations),
        LARKSPAN_METRIC_CASE(kModule, ProjectModule, SetModuleName, GetVBModuleName),
        LARKSPAN_METRIC_CASE(kModule, ProjectModule, SetModuleName, GetTotalFunctions),
        LARKSPAN_METRIC_CASE(kModule, ProjectModule, SetModuleName, GetPrivateFunctions),
        LARKSPAN_METRIC_CASE(kModule, ProjectModule, SetModuleName, GetTotalEnumDeclarations),
        LARKSPAN_METRIC_CASE(kModule, ProjectModule, SetModuleName, GetTotalSubDeclared),
        LARKSPAN_METRIC_CASE(kModule, ProjectModule, SetModuleName, GetTotalFunctionsDeclared),
    };
}

std::vector<MetricCase> ControlCases(const std::string& p) {
    return {
        LARKSPAN_METRIC_CASE(kUserControl, ProjectControl, SetControlName, GetTotalLinesInControl),
        LARKSPAN_METRIC_CASE(kUserControl, ProjectControl, SetControlName, GetCommentedLines),
        LARKSPAN_METRIC_CASE(kUserControl, ProjectControl, SetControlName, GetBlankLines),
        LARKSPAN_METRIC_CASE(kUserControl, ProjectControl, SetControlName,
                             GetTotalVariableDeclarations),
        LARKSPAN_METRIC_CASE(kUserControl, ProjectControl, SetControlName, GetVBControlName),
        LARKSPAN_METRIC_CASE(kUserControl, ProjectControl, SetControlName, GetTotalFunctions),
        LARKSPAN_METRIC_CASE(kUserControl, ProjectControl, SetControlName, GetPrivateFunctions),
        LARKSPAN_METRIC_CASE(kUserControl, ProjectControl, SetControlName, TotalGetProperties),
        LARKSPAN_METRIC_CASE(kUserControl, ProjectControl, SetControlName, TotalLetProperties),
        LARKSPAN_METRIC_CASE(kUserControl, ProjectControl, SetControlName,
                             GetTotalEnumDeclarations),
        LARKSPAN_METRIC_CASE(kUserControl, ProjectControl, SetControlName,
                             GetTotalTypesDeclarations),
        LARKSPAN_METRIC_CASE(kUserControl, ProjectControl, SetControlName, GetTotalEventsDefined),
        LARKSPAN_METRIC_CASE(kUserControl, ProjectControl, SetControlName, GetTotalSubDeclared),
        LARKSPAN_METRIC_CASE(kUserControl, ProjectControl, SetControlName,
                             GetTotalFunctionsDeclared),
    };
}

#undef LARKSPAN_METRIC_CASE

// Main registers the calls of these cases, and PrintSingleMetricTable builds them again just for
// their names. The names must therefore depend on the kind alone, not on the path or on the moment
// of the call.
std::vector<MetricCase> CasesFor(FileKind kind, const std::string& path) {
    switch (kind) {
        case FileKind::kForm:
            return FormCases(path);
        case FileKind::kClass:
            return ClassCases(path);
        case FileKind::kModule:
            return ModuleCases(path);
        case FileKind::kUserControl:
            return ControlCases(path);
    }
    // Reached only by a value outside the four kinds. Without a default label, a compiler that
    // checks switches over enums can point out a kind added later.
    return {};
}

// Maps by name instead of casting, so the two enums need not list their values in the same order.
MemberKind ToMemberKind(FileKind kind) {
    switch (kind) {
        case FileKind::kForm:
            return MemberKind::kForm;
        case FileKind::kClass:
            return MemberKind::kClass;
        case FileKind::kModule:
            return MemberKind::kModule;
        case FileKind::kUserControl:
            return MemberKind::kUserControl;
    }
    return MemberKind::kForm;
}

// Runs call in the benchmark loop; a thrown error ends the benchmark as failed.
void Measure(benchmark::State& state, const Call& call, std::int64_t bytes, std::int64_t lines) {
    for (auto _ : state) {
        try {
            call();
        } catch (const std::exception& e) {
            // The run is then marked as an error: RatioReporter counts it in Failures and records
            // no time for it. SkipWithError does not leave the loop body itself, hence the break.
            state.SkipWithError(e.what());
            break;
        }
    }
    // bytes and lines describe one pass over the file, so they are multiplied by the iterations:
    // 100 iterations over 2,000 lines make 200,000 items.
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetItemsProcessed(state.iterations() * lines);  // lines per second
}

// The call is moved into the closure, which the library keeps until the benchmarks run, long after
// this function has returned.
void Register(const std::string& name, Call call, std::int64_t bytes, std::int64_t lines) {
    benchmark::RegisterBenchmark(name.c_str(),
                                 [call = std::move(call), bytes, lines](benchmark::State& state) {
                                     Measure(state, call, bytes, lines);
                                 });
}

struct Options {
    int lines = 2000;
    // Each length is four times the one before, so a routine that is not linear shows a growing
    // time per line within a few rows.
    std::vector<int> sweep{1000, 4000, 16000, 64000, 256000};
};

// Must run after benchmark::Initialize, which takes the library's own flags out of argv. Whatever
// is left and is not one of the two options here ends the program with status 2.
Options ParseOptions(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg.rfind("--lines=", 0) == 0) {
            // 8 is the length of "--lines=", and of "--sweep=" below. atoi turns text that is not
            // a number into 0, which the check at the end raises to 1.
            options.lines = std::atoi(arg.c_str() + 8);
        } else if (arg.rfind("--sweep=", 0) == 0) {
            // A list given by the user replaces the default lengths instead of adding to them:
            // 1000,10000 leaves exactly two.
            options.sweep.clear();
            std::stringstream list(arg.substr(8));
            for (std::string item; std::getline(list, item, ',');)
                options.sweep.push_back(std::atoi(item.c_str()));
        } else {
            std::fprintf(stderr, "larkspan_bench: unknown option %s\n", argv[i]);
            std::exit(2);
        }
    }
    if (options.lines < 1) options.lines = 1;
    return options;
}

const FileKind kKinds[] = {FileKind::kForm, FileKind::kClass, FileKind::kModule,
                           FileKind::kUserControl};

// Times in microseconds and ratios, "-" for what did not run.
std::string Micros(double seconds) {
    // RatioReporter::Seconds answers with a negative number for a benchmark without a recorded
    // time. Otherwise 0.0000125 seconds prints as 12.50.
    if (seconds < 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", seconds * 1e6);
    return text;
}

std::string Ratio(double a, double b) {
    // A base of 0 is refused as well as a negative one, since it would be the divisor.
    if (a < 0 || b <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", a / b);
    return text;
}

const char* Verdict(double a, double b, double limit) {
    // The same guard as in Ratio, so a row that shows "-" gets no verdict. The unrounded quotient
    // is compared: 1.504 prints as 1.50 and is still MISSED.
    if (a < 0 || b <= 0) return "";
    return a / b <= limit ? "ok" : "MISSED";
}

// Each call against the bare read (x base) and against the line floor of
// the same file (x floor: open, read, split at every LF), the target's
// measure; the worse of the routine and the method counts.
void PrintSingleMetricTable(const RatioReporter& r, BenchFiles& files, const Options& options) {
    std::printf(
        "\nSingle metric calls against open + read + close of the same file, and against the "
        "line floor (target <= %.1fx the floor)\n",
        kSingleMetricTarget);
    std::printf("%-8s %-30s %-26s %10s %10s %6s %10s %6s %7s %s\n", "kind", "method", "routine",
                "base us", "routine us", "x", "method us", "x", "x floor", "");
    int missed = 0, measured = 0;
    for (FileKind kind : kKinds) {
        // Main has already asked for this kind and length, so this is a lookup and generates
        // nothing.
        const std::string& path = files.Member(kind, options.lines).path;
        const std::string k = KindName(kind);
        // The names here and below must match those Main registers letter for letter; a name that
        // differs reads as a benchmark that did not run and prints "-".
        const double base = r.Seconds("baseline/" + k);
        const double floor = r.Seconds("floor/" + k);
        // The floor's own row puts its time into the routine column, with its ratio to the bare
        // read beside it.
        std::printf("%-8s %-30s %-26s %10s %10s %6s\n", k.c_str(), "(floor: split lines, memchr)",
                    "", Micros(base).c_str(), Micros(floor).c_str(), Ratio(floor, base).c_str());
        for (const MetricCase& c : CasesFor(kind, path)) {
            const double routine = r.Seconds("routine/" + k + "/" + c.routine);
            const double method = r.Seconds("method/" + k + "/" + c.method);
            // A benchmark that was filtered out or failed has -1, so the larger value is the one
            // that ran. With neither, worst stays negative and the metric is left out of the
            // count. With a floor of 10 us, a routine of 12 and a method of 16, the ratio is 1.6
            // and the metric counts as missed.
            const double worst = std::max(routine, method);
            if (worst >= 0 && floor > 0) {
                ++measured;
                if (worst / floor > kSingleMetricTarget) ++missed;
            }
            std::printf("%-8s %-30s %-26s %10s %10s %6s %10s %6s %7s %s\n", k.c_str(),
                        c.method.c_str(), c.routine.c_str(), Micros(base).c_str(),
                        Micros(routine).c_str(), Ratio(routine, base).c_str(),
                        Micros(method).c_str(), Ratio(method, base).c_str(),
                        Ratio(worst, floor).c_str(), Verdict(worst, floor, kSingleMetricTarget));
        }
    }
    std::printf("%d of %d metrics within %.1fx of the line floor\n", measured - missed, measured,
                kSingleMetricTarget);
}

void PrintLinearityTable(const RatioReporter& r, BenchFiles& files, const Options& options) {
    std::printf(
        "\nCountVariableDeclarations against the file's length (linear: ns per line stays flat)\n");
    std::printf("%10s %12s %12s %14s %10s %12s\n", "lines", "bytes", "base us", "routine us",
                "x base", "ns / line");
    for (int n : options.sweep) {
        // Arg(n) makes the library pass n as the benchmark's argument, which RatioReporter appends
        // to the family's name: linearity/baseline/1000. The length asked for is the key, not the
        // line count of the generated file.
        const double base = r.Seconds("linearity/baseline/" + std::to_string(n));
        const double routine =
            r.Seconds("linearity/CountVariableDeclarations/" + std::to_string(n));
        // This must come before the call of Member, which would otherwise generate a file of that
        // length just to print an empty row.
        if (base < 0 && routine < 0) continue;  // filtered out
        const MemberFile& file = files.Member(FileKind::kModule, n);
        // The file's real line count, as the generator is asked only for about n lines. 1.6 ms
        // over 64,000 lines gives 25.00 ns per line.
        const auto lines = file.lines;
        char per_line[32] = "-";
        if (routine >= 0)
            std::snprintf(per_line, sizeof per_line, "%.2f",
                          routine * 1e9 / static_cast<double>(lines));
        std::printf("%10lld %12lld %12s %14s %10s %12s\n", static_cast<long long>(lines),
                    static_cast<long long>(file.bytes), Micros(base).c_str(),
                    Micros(routine).c_str(), Ratio(routine, base).c_str(), per_line);
    }
}

// Kinds that were filtered out still get a row, filled with "-". The last column says how many
// times as long the separate calls take: 90 us against a scan of 15 us prints 6.00.
void PrintScanTable(const RatioReporter& r) {
    std::printf("\nScanMember (every metric, one read) against the separate calls\n");
    std::printf("%-8s %10s %14s %8s %14s %8s %16s\n", "kind", "base us", "ScanMember us", "x base",
                "separate us", "x base", "separate / scan");
    for (FileKind kind : kKinds) {
        const std::string k = KindName(kind);
        const double base = r.Seconds("baseline/" + k);
        const double scan = r.Seconds("scan/" + k + "/ScanMember");
        const double separate = r.Seconds("scan/" + k + "/separate");
        std::printf("%-8s %10s %14s %8s %14s %8s %16s\n", k.c_str(), Micros(base).c_str(),
                    Micros(scan).c_str(), Ratio(scan, base).c_str(), Micros(separate).c_str(),
                    Ratio(separate, base).c_str(), Ratio(separate, scan).c_str());
    }
}

// Registers the benchmarks, runs them through one RatioReporter, and then prints the tables from
// the times it recorded. The names given at registration are the only link between the two halves,
// so a renamed family must be renamed in the tables too.
int Main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const Options options = ParseOptions(argc, argv);
    // Must outlive both the runs and the tables: the closures of the sweep refer to it and create
    // files through it while the benchmarks run.
    BenchFiles files;

    for (FileKind kind : kKinds) {
        const MemberFile& file = files.Member(kind, options.lines);
        const std::string& path = file.path;
        const std::string k = KindName(kind);
        const auto bytes = file.bytes;
        const auto lines = file.lines;
        Register(
            "baseline/" + k, [path] { Keep(OpenReadClose(path)); }, bytes, lines);
        Register(
            "floor/" + k, [path] { Keep(OpenReadSplitClose(path)); }, bytes, lines);
        // These cases are copied into the "separate" closure below, so their member objects are
        // shared between it and the single method benchmarks.
        std::vector<MetricCase> cases = CasesFor(kind, path);
        for (const MetricCase& c : cases) {
            Register("routine/" + k + "/" + c.routine, c.routine_call, bytes, lines);
            Register("method/" + k + "/" + c.method, c.method_call, bytes, lines);
        }
        const MemberKind member_kind = ToMemberKind(kind);
        Register(
            "scan/" + k + "/ScanMember",
            [path, member_kind] { Keep(ScanMember(member_kind, path)); }, bytes, lines);
        Register(
            "scan/" + k + "/separate",
            [cases] {
                // One iteration goes through the whole list. Its rate still counts the file's
                // bytes and lines once, however often the methods read the file, which keeps it
                // comparable with ScanMember.
                for (const MetricCase& c : cases) c.method_call();
            },
            bytes, lines);
    }

    // The sweep's files are written when their benchmarks first run, so a
    // filter that leaves them out does not pay for them.
    auto sweep_file = [&files](benchmark::State& state) -> const MemberFile& {
        // Called in the benchmark function but ahead of its timed loop, so generating the file is
        // not measured. The library may enter the function several times while it looks for an
        // iteration count; after the first time Member finds the file in its map.
        return files.Member(FileKind::kModule, static_cast<int>(state.range(0)));
    };
    auto* base =
        benchmark::RegisterBenchmark("linearity/baseline", [sweep_file](benchmark::State& state) {
            const MemberFile& file = sweep_file(state);
            Measure(
                state, [&file] { Keep(OpenReadClose(file.path)); }, file.bytes, file.lines);
            // The fit requested by Complexity below uses this as N, so it gets the real line count
            // and not the length asked for.
            state.SetComplexityN(file.lines);
        });
    auto* count = benchmark::RegisterBenchmark(
        "linearity/CountVariableDeclarations", [sweep_file](benchmark::State& state) {
            const MemberFile& file = sweep_file(state);
            Measure(
                state,
                [&file] {
                    Keep(analysis::RunMetric<MemberKind::kModule,
                                             analysis::MetricOfMethod(
                                                 MemberKind::kModule,
                                                 "GetTotalVariableDeclarations")>(file.path));
                },
                file.bytes, file.lines);
            state.SetComplexityN(file.lines);
        });
    // Both families get the same lengths, so each row of the linearity table can pair a baseline
    // with a routine.
    for (int n : options.sweep) {
        base->Arg(n);
        count->Arg(n);
    }
    // Fits the times to a straight line in N. The rows that result are aggregates, which
    // RatioReporter prints but does not record.
    base->Complexity(benchmark::oN);
    count->Complexity(benchmark::oN);

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    PrintSingleMetricTable(reporter, files, options);
    PrintLinearityTable(reporter, files, options);
    PrintScanTable(reporter);
    // Once the benchmarks have run, a failed one makes the exit status 1; a missed target shows
    // only in the table.
    if (reporter.Failures() > 0) {
        std::printf("\n%d benchmarks failed (a metric raised an error on a generated file)\n",
                    reporter.Failures());
        return 1;
    }
    return 0;
}

}  // namespace
}  // namespace larkspan::bench

int main(int argc, char** argv) {
    return larkspan::bench::Main(argc, argv);
}
