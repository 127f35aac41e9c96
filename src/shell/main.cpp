/*
 * Shows the main window first, then passes on only the first command-line file, if there is one.
 */
#include "loading/command_line.h"
#include "platform/forms/program.h"
#include "shell/form1.h"

int main(int argc, char** argv) {
  return forms::RunProgram(argc, argv, [](const std::vector<std::string>& files) {
    pixmora::Form1.Show();
    if (!files.empty()) pixmora::ShowCommandLineFile(files.front());
  });
}
