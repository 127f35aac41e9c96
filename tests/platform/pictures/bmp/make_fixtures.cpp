// bmp_make_fixtures DIR: writes every fixture case as DIR/NAME.bmp, and
// every icon case as DIR/NAME.ico.
#include <cstdio>

#include "fixture_cases.h"
#include "icon_cases.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: bmp_make_fixtures DIR\n");
    return 2;
  }
  for (const auto& c : bmp_test::AllCases()) bmp_test::WriteFile(std::string(argv[1]) + "/" + c.name + ".bmp", c.file);
  for (const auto& c : bmp_test::IconCases()) bmp_test::WriteFile(std::string(argv[1]) + "/" + c.name + ".ico", c.file);
  return 0;
}
