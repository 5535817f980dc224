/*
 * Folds ASCII letters only, whatever the locale; other bytes, UTF-8 included, stay unchanged.
 */
#include "larkspan/keyed_collection.h"

namespace larkspan {

std::string FoldKey(std::string_view key) {
    std::string folded(key);
    for (char& c : folded) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return folded;
}

}  // namespace larkspan
