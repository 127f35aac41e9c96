// The folder part of a path: up to and including the last '/', at most 19 of them.
#include <gtest/gtest.h>

#include <string>

#include "loading/get_folder_part.h"

namespace {

// Compares what GetFolderPart returns with the folder each row expects, and checks that the call
// leaves its argument alone. Levels builds the long paths for the rows at the limit, where 19
// separators still give a folder and 20 give the text ERROR.
std::string Levels(int folders) {
  std::string path = "/f1";
  // Adds one '/' per level: Levels(3) is /f1/f2/f3. The first level is already in `path`, so a
  // count below 1 gives /f1 too.
  for (int i = 2; i <= folders; ++i) path += "/f" + std::to_string(i);
  return path;
}

struct Row {
  // Becomes part of the test's name, so it must be unique and hold only letters, digits or
  // underscores.
  const char* name;
  std::string path;
  std::string folder;
};

class GetFolderPartTest : public ::testing::TestWithParam<Row> {};

TEST_P(GetFolderPartTest, CutsAfterTheLastSeparator) {
  const std::string& before = GetParam().path;
  // A separate copy, so that a change made through a reference shows up against `before`.
  std::string path = before;
  EXPECT_EQ(pixmora::GetFolderPart(path), GetParam().folder);
  EXPECT_EQ(path, before);
}

// Levels(18) + "/cat.bmp" holds 19 separators, Levels(19) + "/cat.bmp" 20.
INSTANTIATE_TEST_SUITE_P(
    Paths, GetFolderPartTest,
    ::testing::Values(Row{"FileInAFolder", "/home/me/Pictures/cat.bmp", "/home/me/Pictures/"},
                      Row{"FileAtTheRoot", "/cat.bmp", "/"}, Row{"TheRootItself", "/", "/"},
                      Row{"FolderWithItsSeparator", "/home/me/Pictures/", "/home/me/Pictures/"},
                      Row{"NameWithoutFolder", "cat.bmp", ""}, Row{"EmptyText", "", ""},
                      Row{"NetworkPathConsumesBothLeadingSeparators", "//server/share/cat.bmp", "//server/share/"},
                      Row{"JapaneseNames", "/home/me/写真/ﾈｺ.bmp", "/home/me/写真/"},
                      // Names from another system's code page: the bytes stay as they are.
                      Row{"BytesThatAreNotUtf8", "/home/me/caf\xe9/\xfe\xff.bmp", "/home/me/caf\xe9/"},
                      Row{"NineteenSeparatorsGiveTheFolder", Levels(18) + "/cat.bmp", Levels(18) + "/"},
                      Row{"TwentySeparatorsGiveError", Levels(19) + "/cat.bmp", "ERROR"},
                      Row{"TwentySeparatorsEndingInOneGiveError", Levels(19) + "/", "ERROR"},
                      Row{"ManySeparatorsGiveError", std::string(40, '/'), "ERROR"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
