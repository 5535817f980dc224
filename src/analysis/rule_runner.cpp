/*
 * Keeps the error that Take later returns and stops further feeding.
 */
#include "analysis/rule_runner.h"

namespace larkspan::analysis {

void SlotState::Fail(const Error& error) {
    error_ = error;
    open_ = false;
}

}  // namespace larkspan::analysis
