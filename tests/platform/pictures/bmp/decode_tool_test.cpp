// pixmora-decode: PAM on standard output, one line on standard error and
// exit status 1 on failure.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include "fixture_cases.h"
#include "picture_files.h"

namespace {

struct ToolRun {
  int status;
  QByteArray out, err;
};

ToolRun RunTool(const QStringList& arguments) {
  QProcess p;
  p.start(PIXMORA_DECODE, arguments);
  p.waitForFinished(30000);
  return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

ToolRun Decode(const std::string& path) { return RunTool({QString::fromStdString(path)}); }

const bmp_test::FixtureCase& Case(const std::string& name) {
  static const auto all = bmp_test::AllCases();
  for (const auto& c : all)
    if (c.name == name) return c;
  throw std::runtime_error("no case " + name);
}

class DecodeTool : public testing::TestWithParam<const char*> {};

TEST_P(DecodeTool, WritesThePictureAsPam) {
  const bmp_test::FixtureCase& c = Case(GetParam());
  QTemporaryDir dir;
  const ToolRun run = Decode(bmp_test::Save(dir, c.name + ".bmp", c.file));
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const QByteArray header = QString("P7\nWIDTH %1\nHEIGHT %2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n")
                                .arg(c.width)
                                .arg(c.height)
                                .toLatin1();
  ASSERT_TRUE(run.out.startsWith(header));
  ASSERT_EQ(run.out.size(), header.size() + c.width * c.height * 4);
  const auto* rgba = reinterpret_cast<const std::uint8_t*>(run.out.constData() + header.size());
  for (std::size_t i = 0; i < c.pixels.size(); ++i, rgba += 4) {
    // Straight alpha: premultiplied again it must give the expected pixel,
    // give or take the rounding of the way out.
    const std::uint32_t want = c.pixels[i];
    const bmp_test::Rgba got{rgba[0], rgba[1], rgba[2], rgba[3]};
    const std::uint32_t back = bmp_test::Premultiply(got);
    EXPECT_EQ(back >> 24, want >> 24) << "pixel " << i;
    for (int shift : {16, 8, 0})
      EXPECT_NEAR(static_cast<int>((back >> shift) & 255), static_cast<int>((want >> shift) & 255), 1) << "pixel " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeTool,
                         testing::Values("pal8_w5", "rgb24_topdown", "argb32_v5", "rle8_delta_and_early_end_of_line",
                                         "huffman1d_narrow"));

TEST(DecodeToolFailure, OneLineOnStandardErrorAndStatusOne) {
  QTemporaryDir dir;
  for (const auto& [name, bytes] :
       {std::pair{"text.bmp", bmp_test::Bytes{'h', 'i'}}, std::pair{"damaged.bmp", Case("cut_in_palette").file}}) {
    const std::string path = bmp_test::Save(dir, name, bytes);
    const ToolRun run = Decode(path);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    EXPECT_TRUE(run.err.startsWith(QByteArray("pixmora-decode: ") + path.c_str() + ": ")) << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1);
  }
  EXPECT_EQ(Decode(dir.filePath("missing.bmp").toStdString()).status, 1);
}

TEST(DecodeToolOptions, HelpAndVersionAnswerOnStandardOutput) {
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.startsWith("usage: pixmora-decode FILE\n")) << help.out.toStdString();
  EXPECT_TRUE(help.err.isEmpty());
  EXPECT_EQ(RunTool({"-h"}).out, help.out);
  const ToolRun version = RunTool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "pixmora-decode 1.0.0\n");
  EXPECT_EQ(RunTool({"-v"}).out, version.out);
  for (const QStringList& wrong : {QStringList{}, QStringList{"--frobnicate"}, QStringList{"a.bmp", "b.bmp"}}) {
    const ToolRun run = RunTool(wrong);
    EXPECT_EQ(run.status, 2) << wrong.join(' ').toStdString();
    EXPECT_TRUE(run.err.startsWith("usage: ")) << wrong.join(' ').toStdString();
  }
}

TEST(DecodeToolOptions, AFileNamedLikeAnOptionAfterTheEnd) {
  QTemporaryDir dir;
  bmp_test::Save(dir, "--help", Case("rgb24_topdown").file);
  const QString before = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  const ToolRun run = RunTool({"--", "--help"});
  QDir::setCurrent(before);
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(run.out.startsWith("P7\n"));
}

}  // namespace
