// Starting a program and testing for a file, as the layer offers them.
// Paths are bytes, passed to the system as they are.
#pragma once

#include <string>

namespace forms {

// Starts exactly the program file `path` names, with no arguments: no shell
// runs, nothing is split at spaces, and the path must be absolute (neither
// PATH nor the current folder is searched). Returns at once, without waiting,
// with the new process's id. `windowStyle` (vbNormalFocus...) is a wish only:
// the new program's windows are its own and the desktop's. An empty path, or
// a file that is not an executable program, raises 5; a missing file or a
// path that is not absolute 53. A program that others than this user and
// root could replace (it, or a folder or link on its way, belongs to another
// user or may be written by others, unless a folder's sticky bit keeps their
// hands off) is not started: 70, as a careful launcher refuses it.
double Shell(const std::string& path, int windowStyle);

// The name (without its folder) of the file `path` names, or "" when there is
// no such file (a folder is not a file). An empty path raises 5.
std::string Dir(const std::string& path);

}  // namespace forms
