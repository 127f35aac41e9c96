// Finds the desktop's system-information program in the registry and starts
// it, or says that it is not available.
#include "about/frm_about.h"
#include "platform/system/registry.h"
#include "platform/system/shell_dir.h"

namespace pixmora {

using namespace forms;

namespace {
// Tried first: the program's full path.
const char* const kProgramKey = "SOFTWARE\\Microsoft\\Shared Tools\\MSINFO";
const char* const kProgramValue = "PATH";
// Tried second: the folder that holds the program.
const char* const kFolderKey = "SOFTWARE\\Microsoft\\Shared Tools Location";
const char* const kFolderValue = "MSINFO";
const char* const kProgramInFolder = "MSINFO32.EXE";
}  // namespace

void frmAboutType::StartSysInfo() {
  // The failure step is armed over all of it: a place that cannot be read,
  // or any error raised on the way (inside GetKeyValue too), ends in the message.
  auto started = [this] {
    std::string path;
    if (!GetKeyValue(HKEY_LOCAL_MACHINE, kProgramKey, kProgramValue, path)) {
      if (!GetKeyValue(HKEY_LOCAL_MACHINE, kFolderKey, kFolderValue, path)) return false;
      // The folder is a native path, joined with '/'.
      if (Dir(path + "/" + kProgramInFolder) == "") return false;
      path = path + "/" + kProgramInFolder;
    }
    // Exactly the file named starts, with no shell in between: a path with
    // spaces cannot start some other program.
    Shell(path, vbNormalFocus);
    return true;
  };
  try {
    if (started()) return;
  } catch (const Error&) {
  }
  MsgBox("現時点ではｼｽﾃﾑ情報を使用できません", vbOKOnly);
}

}  // namespace pixmora
