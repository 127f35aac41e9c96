// pixmora-decode: PAM on standard output, one line on standard error and
// exit status 1 on failure.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <cstring>

#include "fixture_cases.h"
#include "icon_cases.h"
#include "picture_files.h"

namespace {

// Runs the decoder as a child process and compares what it prints with pixels the fixtures know.
// The picture tests save a file in a temporary folder, pass its path to the tool and get back exit
// status, standard output and standard error together. PAM output must have the exact header and
// length; it is then unpacked to straight 0xAARRGGBB and compared pixel by pixel. Bitmaps, icons,
// embedded PNGs and a colour profile take this path, and the last tests cover failures and the
// command line.
struct ToolRun {
  int status;
  QByteArray out, err;
};

ToolRun RunTool(const QStringList& arguments) {
  QProcess p;
  p.start(PIXMORA_DECODE, arguments);
  // QProcess collects both streams while it waits, so a large picture cannot stall the tool on a
  // full pipe.
  p.waitForFinished(30000);
  return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

ToolRun Decode(const std::string& path) { return RunTool({QString::fromStdString(path)}); }

const bmp_test::FixtureCase& Case(const std::string& name) {
  // Built on first use and kept until the program ends, so the references handed out stay valid.
  static const auto all = bmp_test::AllCases();
  for (const auto& c : all)
    if (c.name == name) return c;
  // GoogleTest reports an exception leaving a test body as that test's failure, so a misspelt name
  // shows up there.
  throw std::runtime_error("no case " + name);
}

// The pixels of the tool's PAM as 0xAARRGGBB, straight; empty when the
// output is not a PAM of `width` x `height`.
std::vector<std::uint32_t> PamPixels(const QByteArray& out, int width, int height) {
  // Compared byte for byte, so the order of the header lines matters too.
  const QByteArray header = QString("P7\nWIDTH %1\nHEIGHT %2\nDEPTH 4\nMAXVAL 255\nTUPLTYPE RGB_ALPHA\nENDHDR\n")
                                .arg(width)
                                .arg(height)
                                .toLatin1();
  // A 2 x 1 picture needs exactly 8 bytes after the header. The empty result then fails in
  // SamePixels by its size.
  if (!out.startsWith(header) || out.size() != header.size() + qsizetype{width} * height * 4) return {};
  std::vector<std::uint32_t> pixels;
  // PAM stores red, green, blue, alpha as single bytes, so each step takes four; the number of
  // pixels gathered ends the loop.
  for (const auto* rgba = reinterpret_cast<const std::uint8_t*>(out.constData() + header.size());
       pixels.size() < static_cast<std::size_t>(width) * height; rgba += 4)
    pixels.push_back(bmp_test::Straight({rgba[0], rgba[1], rgba[2], rgba[3]}));
  return pixels;
}

// How many pixels differ, and where the first one is: a whole picture's
// worth of differences would bury the message.
testing::AssertionResult SamePixels(const std::vector<std::uint32_t>& got, const std::vector<std::uint32_t>& want,
                                    int width) {
  // Must come first: the loop below indexes both vectors by the size of `got`.
  if (got.size() != want.size())
    return testing::AssertionFailure() << got.size() << " pixels instead of " << want.size();
  std::size_t wrong = 0, first = 0;
  // Goes from the last pixel to the first, so that `first` ends at the lowest difference: with
  // pixels 7 and 3 wrong it becomes 7, then 3. Testing before decrementing also ends the loop
  // correctly for no pixels, as the index is unsigned.
  for (std::size_t i = got.size(); i-- > 0;)
    if (got[i] != want[i]) ++wrong, first = i;
  if (wrong == 0) return testing::AssertionSuccess();
  auto hex = [](std::uint32_t p) { return QString::number(p, 16).rightJustified(8, '0').toStdString(); };
  // Turns the index into column and row: at width 5, pixel 7 is 2,1.
  return testing::AssertionFailure() << wrong << " pixels differ, the first at " << first % width << ","
                                     << first / width << ": " << hex(got[first]) << " instead of " << hex(want[first]);
}

// Takes only the fixture's name; the case itself is looked up when the test runs.
class DecodeTool : public testing::TestWithParam<const char*> {};

// Straight alpha, exactly the file's colours: premultiplied on the way, the
// faintest pixels would have kept only a few levels of their colour.
TEST_P(DecodeTool, WritesTheFilesColoursAsPam) {
  const bmp_test::FixtureCase& c = Case(GetParam());
  QTemporaryDir dir;
  const ToolRun run = Decode(bmp_test::Save(dir, c.name + ".bmp", c.file));
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(SamePixels(PamPixels(run.out, c.width, c.height), c.straight, c.width));
}

INSTANTIATE_TEST_SUITE_P(Cases, DecodeTool,
                         testing::Values("pal8_w5", "rgb24_topdown", "argb32_v5", "rle8_delta_and_early_end_of_line",
                                         "huffman1d_narrow", "argb32_alpha_sweep", "argb32_2_10_10_10",
                                         "argb32_16bit_alpha", "argb16_4444", "argb16_1555_v5", "rgba64"));

class DecodeToolIcon : public testing::TestWithParam<bmp_test::FixtureCase> {};

// An icon's image with its mask applied, and the faint colours of 32-bit
// icons exactly as stored.
TEST_P(DecodeToolIcon, WritesTheIconsColoursAsPam) {
  const bmp_test::FixtureCase& c = GetParam();
  QTemporaryDir dir;
  const ToolRun run = Decode(bmp_test::Save(dir, c.name + ".ico", c.file));
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  EXPECT_TRUE(SamePixels(PamPixels(run.out, c.width, c.height), c.straight, c.width));
}

// Keeps the cases expected to give a picture, since the others have no pixels to compare.
std::vector<bmp_test::FixtureCase> IconPictures() {
  std::vector<bmp_test::FixtureCase> pictures;
  for (auto& c : bmp_test::IconCases())
    if (c.expect == bmp_test::Expect::kPicture) pictures.push_back(std::move(c));
  return pictures;
}

// The case names become part of the test names, so they must be unique and hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Icons, DecodeToolIcon, testing::ValuesIn(IconPictures()),
                         [](const testing::TestParamInfo<bmp_test::FixtureCase>& row) { return row.param.name; });

// Pictures that Qt's readers decode keep the file's colours too: a PNG
// embedded in a bitmap, and an icon stored as PNG. (Qt's reader gives the
// bitmaps inside icons premultiplied already, which no later step can undo.)
TEST(DecodeToolQtReaders, WriteTheFilesColours) {
  const bmp_test::FixtureCase& sweep = Case("argb32_alpha_sweep");
  // ARGB32 holds straight 0xAARRGGBB, the layout of the fixture's pixels, so rows can be copied as
  // they are. A premultiplied format would already lose faint colours here.
  QImage source(sweep.width, sweep.height, QImage::Format_ARGB32);
  for (int y = 0; y < sweep.height; ++y)
    std::memcpy(source.scanLine(y), sweep.straight.data() + static_cast<std::size_t>(y) * sweep.width,
                static_cast<std::size_t>(sweep.width) * 4);
  auto encoded = [&](const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    EXPECT_TRUE(source.save(&buffer, format)) << format;
    return bmp_test::Bytes(bytes.begin(), bytes.end());
  };
  const bmp_test::Bytes png = encoded("png");
  bmp_test::BitmapHeaders headers;
  headers.width = sweep.width;
  headers.height = sweep.height;
  // Compression 5 means the pixel data is a PNG, which carries its own depth. The header therefore
  // says 0 bits per pixel, and the image size is the PNG's length in bytes.
  headers.bits_per_pixel = 0;
  headers.compression = 5;
  headers.size_image = static_cast<std::uint32_t>(png.size());
  const struct {
    const char* name;
    bmp_test::Bytes file;
  } rows[] = {
      {"embedded_png.bmp", bmp_test::AssembleBitmap(headers, png)},
      {"png_icon.ico", bmp_test::IconOf(png, sweep.width, sweep.height)},
  };
  QTemporaryDir dir;
  for (const auto& row : rows) {
    const ToolRun run = Decode(bmp_test::Save(dir, row.name, row.file));
    ASSERT_EQ(run.status, 0) << row.name << ": " << run.err.toStdString();
    EXPECT_TRUE(SamePixels(PamPixels(run.out, sweep.width, sweep.height), sweep.straight, sweep.width)) << row.name;
  }
}

// An embedded colour profile still brings the colours to sRGB, and alpha
// stays as it is.
TEST(DecodeToolProfile, ConvertsTheStraightColours) {
  bmp_test::BitmapHeaders headers;
  headers.width = 2;
  headers.height = 1;
  headers.bits_per_pixel = 32;
  headers.compression = 3;
  headers.masks[0] = 0xFF0000;
  headers.masks[1] = 0xFF00;
  headers.masks[2] = 0xFF;
  headers.masks[3] = 0xFF000000;
  headers = bmp_test::WithLinearLightProfile(headers);
  ASSERT_FALSE(headers.profile.empty());
  QTemporaryDir dir;
  const ToolRun run = Decode(bmp_test::Save(
      dir, "profile.bmp", bmp_test::AssembleBitmap(headers, bmp_test::Bytes{128, 128, 128, 128, 128, 128, 128, 255})));
  ASSERT_EQ(run.status, 0) << run.err.toStdString();
  const std::vector<std::uint32_t> pixels = PamPixels(run.out, 2, 1);
  ASSERT_EQ(pixels.size(), 2u);
  for (const std::uint32_t p : pixels)
    for (int shift : {16, 8, 0}) EXPECT_NEAR(static_cast<int>((p >> shift) & 255), 188, 2) << std::hex << p;
  EXPECT_EQ(pixels[0] >> 24, 128u);
  EXPECT_EQ(pixels[1] >> 24, 255u);
}

TEST(DecodeToolFailure, OneLineOnStandardErrorAndStatusOne) {
  QTemporaryDir dir;
  for (const auto& [name, bytes] :
       {std::pair{"text.bmp", bmp_test::Bytes{'h', 'i'}}, std::pair{"damaged.bmp", Case("cut_in_palette").file}}) {
    const std::string path = bmp_test::Save(dir, name, bytes);
    const ToolRun run = Decode(path);
    // Status 1 is for a picture that cannot be decoded; wrong arguments give 2.
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.isEmpty());
    // The line names the program and then the path just as it was passed.
    EXPECT_TRUE(run.err.startsWith(QByteArray("pixmora-decode: ") + path.c_str() + ": ")) << run.err.toStdString();
    EXPECT_EQ(run.err.count('\n'), 1);
  }
  EXPECT_EQ(Decode(dir.filePath("missing.bmp").toStdString()).status, 1);
}

// In an address space of 1400 MB: a picture of almost the whole limit is
// decoded, but its converted copy finds no memory, and the tool says so
// instead of writing an empty picture; a row wider than a picture holds is
// refused before it is read; a profile declared four gigabytes long is
// ignored, and the pixel beside it written.
TEST(DecodeToolFailure, MemoryRunningOutIsAnError) {
  QTemporaryDir dir;
  auto finding = [&](const char* name, qint64 extendTo) {
    const QString copy = dir.filePath(name);
    EXPECT_TRUE(QFile::copy(QStringLiteral(PIXMORA_FINDINGS_DIR "/") + name, copy));
    if (extendTo > 0) {
      EXPECT_TRUE(QFile(copy).resize(extendTo));
    }
    QProcess p;
    p.start("prlimit", {"--as=1400000000", PIXMORA_DECODE, copy});
    p.waitForFinished(30000);
    return ToolRun{p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
  };
  const ToolRun large = finding("almost-the-whole-limit", 0);
  EXPECT_EQ(large.status, 1);
  EXPECT_TRUE(large.out.isEmpty());
  EXPECT_TRUE(large.err.endsWith("Out of memory (error 7)\n")) << large.err.toStdString();
  const ToolRun row = finding("one-row-of-a-quarter-billion-pixels", 0);
  EXPECT_EQ(row.status, 1);
  EXPECT_TRUE(row.err.endsWith("Out of memory (error 7)\n")) << row.err.toStdString();
  const ToolRun profile = finding("profile-of-four-gigabytes", qint64{14} + 128 + 0xFFFFFFF0);
  EXPECT_EQ(profile.status, 0) << profile.err.toStdString();
  EXPECT_EQ(PamPixels(profile.out, 1, 1).size(), 1u);
}

TEST(DecodeToolOptions, HelpAndVersionAnswerOnStandardOutput) {
  const ToolRun help = RunTool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_TRUE(help.out.startsWith("usage: pixmora-decode FILE\n")) << help.out.toStdString();
  EXPECT_TRUE(help.err.isEmpty());
  // The short options are held to the long ones' output, so the texts are spelled out once.
  EXPECT_EQ(RunTool({"-h"}).out, help.out);
  const ToolRun version = RunTool({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "pixmora-decode 1.0.0\n");
  EXPECT_EQ(RunTool({"-v"}).out, version.out);
  // No file, an unknown option and two files: each gets the usage text on standard error, where
  // help asked for goes to standard output.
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
  // The child inherits the current folder, so the bare name "--help" reaches the file. A full path
  // would not look like an option and would prove nothing.
  ASSERT_TRUE(QDir::setCurrent(dir.path()));
  const ToolRun run = RunTool({"--", "--help"});
  // Restored before the checks and before the temporary folder is deleted, so that later tests do
  // not run in a folder that is gone.
  QDir::setCurrent(before);
  EXPECT_EQ(run.status, 0) << run.err.toStdString();
  // The PAM signature shows that the file was decoded; the help text would also have given status
  // 0.
  EXPECT_TRUE(run.out.startsWith("P7\n"));
}

}  // namespace
