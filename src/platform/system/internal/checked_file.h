// Inside the layer: reading a small file of ours where someone may have put
// something else (a pipe that nobody writes, a device, a folder, a file far
// too large, or one swapped for any of these between a look and the open).
#pragma once

#include <cstddef>
#include <string>

namespace forms {

enum class FileRead {
  kRead,        // `bytes` holds the whole file
  kAbsent,      // no such file, or a folder on the way is missing
  kUnreadable,  // there, but this user may not read it
  kNotAFile,    // a folder, pipe, device or socket
  kTooLarge,    // larger than the bound, or grown past it while being read
};

struct CheckedFile {
  FileRead outcome = FileRead::kAbsent;
  std::string bytes;
};

// Opens `path` without waiting (opening a pipe with no writer to read it
// would wait for ever) and reads it only when the descriptor it opened is a
// regular file of at most `maxBytes`. Links are followed: what counts is the
// file they lead to.
CheckedFile ReadCheckedFile(const std::string& path, std::size_t maxBytes);

}  // namespace forms
