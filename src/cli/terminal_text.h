// Text on a terminal: the columns it takes and the part of it that fits.
// Columns are counted as terminals draw UTF-8: East Asian wide and
// full-width characters take two, combining marks none, others one.
//
//   if (const std::size_t width = TerminalColumns(fileno(stderr))) ...
//   TailThatFits("legacy/very/long/path/App.vbp", 16)   // "...path/App.vbp"
//   MiddleThatFits("legacy/very/long/path/App.vbp", 16) // "legacy/…/App.vbp"
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace larkspan::cli {

// The columns the code point takes.
std::size_t CodePointColumns(char32_t code_point);

// The columns of UTF-8 text; a byte that starts no UTF-8 sequence takes one.
std::size_t DisplayWidth(std::string_view text);

// text when it fits in columns, else "..." and as much of its end as fits
// with it; "" when not even that fits.
std::string TailThatFits(std::string_view text, std::size_t columns);

// text when it fits in columns, else its start, "…" and its end, as much of
// each as fits (the end gets the odd column); "" when not even "…" fits.
std::string MiddleThatFits(std::string_view text, std::size_t columns);

// The width of the terminal open on fd, read now (it changes when the
// window is resized); 0 when fd is no terminal or tells no width.
std::size_t TerminalColumns(int fd);

}  // namespace larkspan::cli
