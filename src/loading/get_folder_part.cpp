#include "loading/get_folder_part.h"
#include "platform/forms.h"

namespace pixmora {

using namespace forms;

std::string GetFolderPart(const std::string& path) {
  std::string result;
  std::string rest = path;
  Integer count = 0;
  for (;;) {
    // The bound is tested before the search: 19 separators are the most
    // that still give a folder.
    if (count >= 20) return "ERROR";
    const long at = InStr(1, rest, "/");
    if (at == 0) return result;
    result += Left(rest, at);
    rest = Mid(rest, at + 1);
    count = count + 1;
  }
}

}  // namespace pixmora
