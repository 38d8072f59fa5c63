// Reading a whole file into memory for the binary session readers: the
// open never waits (a named pipe or device of the chosen name must not stop
// the program), only regular files are read, and a file past the limit is
// refused before anything is allocated for it.
#pragma once

#include <cstdint>
#include <string>

namespace model {

inline constexpr uint64_t WHOLE_FILE_LIMIT = uint64_t{1} << 30;  // 1 GiB

// Reads the file at path into out. False, with the error number in the
// last I/O result (EISDIR for what is no regular file, EFBIG past limit),
// when it cannot be read whole; out is then empty.
bool READ_WHOLE_FILE(const std::string& path, std::string& out, uint64_t limit = WHOLE_FILE_LIMIT);

}  // namespace model
