// The one place where the outcome of a command becomes the exit status.
#pragma once

namespace larkspan::cli {

enum class RunResult {
    kClean,            // the report holds no error value
    kReportHasErrors,  // it holds some (and still lists everything), or a warning was given
    kUsageError,       // wrong usage: nothing was reported
    kCannotWrite,      // the report could not be written
};

constexpr int ExitStatus(RunResult result) {
    switch (result) {
        case RunResult::kClean:
            return 0;
        case RunResult::kReportHasErrors:
            return 1;
        case RunResult::kUsageError:
        case RunResult::kCannotWrite:
            break;
    }
    return 2;
}

}  // namespace larkspan::cli
