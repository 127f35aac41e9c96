// The files a drop's uri-list names, read from the bytes the list came as.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/internal/data_object_native.h"
#include "support/arrived_mime_data.h"

namespace {

using namespace std::string_literals;

// Feeds DataObjectFromMime one uri-list per row and compares the file names it yields, byte for
// byte and in order. The rows cover escaped and raw bytes, different line endings, blank lines and
// surrounding spaces, and lines that must yield no file.
struct ListRow {
  const char* name;
  std::string list;
  std::vector<std::string> files;
};

// GoogleTest finds this through the namespace of ListRow, so the two must stay together. A failed
// row then prints its name instead of its raw bytes.
void PrintTo(const ListRow& row, std::ostream* os) { *os << row.name; }

class DataObjectTest : public ::testing::TestWithParam<ListRow> {};

TEST_P(DataObjectTest, NamesTheLocalFilesOfTheListAsTheirBytes) {
  // fromStdString takes the length from the string, so a zero byte inside a list survives.
  pixmora_test::ArrivedMimeData mime(QByteArray::fromStdString(GetParam().list));
  EXPECT_EQ(forms::DataObjectFromMime(mime)->files, GetParam().files);
}

// The s suffix on the list with the zero byte matters: without it the string would end before that
// byte and the row would test nothing new.
INSTANTIATE_TEST_SUITE_P(
    Lists, DataObjectTest,
    ::testing::Values(ListRow{"EscapedBytes", "file:///d/%FF%FE.bmp\r\n", {"/d/\xff\xfe.bmp"}},
                      ListRow{"RawBytesAsTheEscapedOnes", "file:///d/\xff\xfe.bmp\r\n", {"/d/\xff\xfe.bmp"}},
                      ListRow{"RawAndEscapedInOneName", "file:///d/\x8e%CA.bmp", {"/d/\x8e\xca.bmp"}},
                      ListRow{"RawUtf8", "file:///d/\xe5\x86\x99.bmp", {"/d/\xe5\x86\x99.bmp"}},
                      ListRow{"EveryLineInItsOrder",
                              "file:///a.bmp\nfile:///d/\xfe.bmp\r\n\r\n  file:///c.bmp  ",
                              {"/a.bmp", "/d/\xfe.bmp", "/c.bmp"}},
                      ListRow{"EndedByAZeroByte", "file:///a.bmp\r\n\0"s, {"/a.bmp"}},
                      ListRow{"LocalhostWithRawBytes", "file://localhost/d/\xfe.bmp", {"/d/\xfe.bmp"}},
                      ListRow{
                          "OtherHostsAndOtherSchemesAreNoFiles",
                          "file://tmp/\xfe.bmp\r\nhttps://example.com/\xfe.bmp\r\nfile:\xfe.bmp\r\n# file:///a.bmp\r\n",
                          {}}),
    [](const ::testing::TestParamInfo<ListRow>& row) { return std::string(row.param.name); });

}  // namespace
