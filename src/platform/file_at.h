// Reading a stretch of an open file by its offset, as the report's
// temporary files are read back (many short stretches in any order).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace larkspan::platform {

// Reads length bytes at offset of file, whose buffered writes are flushed;
// false (errno set, or 0 at the end of the file) when they cannot all be
// read. Where the system allows, in one call that leaves the file's
// position alone; else the position moves.
bool ReadFileAt(std::FILE* file, std::uint64_t offset, char* to, std::size_t length);

}  // namespace larkspan::platform
