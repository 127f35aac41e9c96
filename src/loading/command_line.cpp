#include "loading/command_line.h"

namespace pixmora {

void ShowCommandLineFile(const std::string& path) { (void)path; }

}  // namespace pixmora
