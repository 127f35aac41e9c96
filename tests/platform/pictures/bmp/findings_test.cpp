// Every input the fuzzers found (each file in findings/, whatever its name)
// read as the viewer reads a dropped file: it shows a picture or is refused
// with the error a damaged or too large bitmap gives, and nothing else.
#include <gtest/gtest.h>

#include <QDir>
#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "platform/pictures/picture.h"
#include "platform/runtime/errors.h"

namespace {

std::vector<std::string> Findings() {
  std::vector<std::string> names;
  for (const QString& name : QDir(PIXMORA_FINDINGS_DIR).entryList(QDir::Files, QDir::Name))
    names.push_back(name.toStdString());
  return names;
}

class Finding : public testing::TestWithParam<std::string> {};

TEST_P(Finding, ShowsAPictureOrIsRefusedAsABitmapThatCannotBeShown) {
  const std::string path = PIXMORA_FINDINGS_DIR "/" + GetParam();
  try {
    const forms::Picture picture = forms::LoadPicture(path);
    EXPECT_FALSE(picture.IsEmpty());
  } catch (const forms::Error& e) {
    EXPECT_TRUE(e.Number() == forms::kErrInvalidPicture || e.Number() == forms::kErrOutOfMemory)
        << "error " << e.Number() << ": " << e.Description();
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzzers, Finding, testing::ValuesIn(Findings()),
                         [](const testing::TestParamInfo<std::string>& row) {
                           std::string name = row.param;
                           std::replace_if(
                               name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
                           return name;
                         });

}  // namespace
