/*
 * Hands RunProgram two callbacks, one showing Form1, one taking files.
 */
#include "loading/command_line.h"
#include "platform/forms/program.h"
#include "shell/form1.h"

int main(int argc, char** argv) {
  return forms::RunProgram(
      argc, argv, [] { pixmora::Form1.Show(); },
      [](const std::vector<std::string>& files) {
        // front() needs a non-empty list; further files are ignored.
        if (!files.empty()) pixmora::ShowCommandLineFile(files.front());
      });
}
