// Where Qt's own reader is right, it and LoadPicture must give the same
// pixels: a second opinion on the cases both handle.
#include <gtest/gtest.h>

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include "fixture_cases.h"
#include "picture_files.h"
#include "platform/pictures/native/picture_data.h"
#include "platform/pictures/picture.h"

namespace {

using bmp_test::FixtureCase;

std::vector<FixtureCase> CasesQtReadsRight() {
  std::vector<FixtureCase> out;
  for (auto& c : bmp_test::AllCases())
    if (c.qt_agrees) out.push_back(c);
  // A larger picture with every colour byte value, to cover the fast loops.
  bmp_test::BitmapHeaders headers;
  headers.width = 1023;
  headers.height = 517;
  bmp_test::Bytes px(bmp_test::RowBytes(1023, 24) * 517);
  for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint8_t>(i * 131 + i / 977);
  FixtureCase big;
  big.name = "rgb24_large_noise";
  big.file = bmp_test::AssembleBitmap(headers, px);
  out.push_back(big);
  return out;
}

class AgreesWithQt : public testing::TestWithParam<FixtureCase> {};

TEST_P(AgreesWithQt, SamePixels) {
  QTemporaryDir dir;
  const std::string path = bmp_test::Save(dir, GetParam().name + ".bmp", GetParam().file);
  QImageReader reader(QString::fromStdString(path), "bmp");
  const QImage theirs = reader.read().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  ASSERT_FALSE(theirs.isNull()) << reader.errorString().toStdString();
  const QImage ours = forms::LoadPicture(path).data()->image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  ASSERT_EQ(ours.size(), theirs.size());
  EXPECT_EQ(bmp_test::PixelsOf(ours), bmp_test::PixelsOf(theirs));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, AgreesWithQt, testing::ValuesIn(CasesQtReadsRight()),
                         [](const testing::TestParamInfo<FixtureCase>& row) { return row.param.name; });

}  // namespace
