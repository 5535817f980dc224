// `larkspan`: argument handling and glue; the work is done in the cli library.
#include <iostream>

#include "cli/commands.h"
#include "cli/exit_status.h"
#include "cli/options.h"
#include "cli/worker_pool.h"

int main(int argc, char** argv) {
    using namespace larkspan::cli;
    const ParsedCommandLine parsed = ParseCommandLine(argc, argv, std::cout, std::cerr);
    if (!parsed.options) return parsed.exit_status;
    const Options& options = *parsed.options;
    RunResult result = RunResult::kUsageError;
    switch (options.command) {
        case Command::kReport: {
            // The report's threads, idle once it is written, end with the
            // process: waking each to end it and waiting for it took some
            // 1 ms with 15 threads. (Never freed: its threads still wait in it.)
            static WorkerPool* const workers = new WorkerPool(options.report.jobs);
            result = RunReportCommand(options.report, std::cerr, workers);
            break;
        }
        case Command::kAbout:
            result = RunAboutCommand(std::cerr);
            break;
        case Command::kRegister:
            result = RunRegistrationCommand(true, std::cout, std::cerr);
            break;
        case Command::kUnregister:
            result = RunRegistrationCommand(false, std::cout, std::cerr);
            break;
    }
    return ExitStatus(result);
}
