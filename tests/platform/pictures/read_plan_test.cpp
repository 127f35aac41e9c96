// What the read plan lets each reader of a bitmap hold, for one table of
// layouts and screens: pictures tall and narrow or wide and short, a limit
// between one and two screens, rows wider than the limit, compressed and
// embedded streams, a profile; and the desktop's bound for screens side by
// side.
#include "platform/pictures/internal/read_plan.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>

namespace {

using forms::ReadKind;

constexpr std::size_t kMiB = std::size_t{1} << 20;
const QSize kScreen(1366, 768);
// Comes to 4,196,352 bytes, 2048 more than 4 MiB. The two are not interchangeable: a band of
// 2000-byte rows holds 2097 rows out of 4 MiB but would hold 2098 out of a screen's bytes.
const std::size_t kScreenBytes = std::size_t{4} * 1366 * 768;
// The second value is the size up to which the main window keeps a picture whole, here 16,785,408
// bytes: 500 x 8000 takes 16,000,000 and stays whole, 500 x 40000 takes 80,000,000 and does not.
const forms::ScreenBound kBound{kScreen, 4 * kScreenBytes};
const QSize kSlot(274, 384);  // the largest slot on that screen

// Output is counted at four bytes a pixel whatever the encoding, since the plan budgets decoded
// pixels and not stored ones. The sides are widened before multiplying because 100000 x 100000
// would overflow an int.
bmp::Layout Declared(int width, int height, bmp::Encoding encoding = bmp::Encoding::kBgr24) {
  bmp::Layout layout;
  layout.width = width;
  layout.height = height;
  layout.encoding = encoding;
  layout.output_bytes = std::size_t{4} * static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  return layout;
}

bmp::Layout WithProfile(bmp::Layout layout, std::size_t bytes) {
  layout.icc_size = bytes;
  return layout;
}

// The declared sides stay at 5000 x 5000 while output_bytes is zero, so what the plan holds can
// only come from the stream's own length.
bmp::Layout Embedded(std::size_t streamBytes) {
  bmp::Layout layout = Declared(5000, 5000, bmp::Encoding::kEmbeddedJpeg);
  layout.output_bytes = 0;
  layout.embedded_size = streamBytes;
  return layout;
}

// The leading size_t makes the whole product size_t, as it is evaluated from left to right. With a
// height of 1 it gives the bytes of one decoded row.
std::size_t Pixels(int width, int height) { return std::size_t{4} * width * height; }

enum class Reader { kMainWindow, kTool, kThumbnail };

// One layout and the plan expected for it. A bandRows of 0 means that no band is held beside the
// kept pixels; for kRefused the fields after kind are placeholders that the test does not compare.
struct Row {
  const char* what;
  bmp::Layout layout;
  Reader reader;
  std::size_t limit;
  ReadKind kind;
  QSize kept;
  int bandRows;
  std::size_t heldBytes;
};

// A tool passes no screen bound, so its pictures are either kept whole or refused, never reduced
// to copies. The thumbnail reader is bounded by the slot instead of the screen.
forms::ReadPlan Plan(const Row& row) {
  switch (row.reader) {
    case Reader::kMainWindow:
      return forms::PlanPictureRead(row.layout, kBound, row.limit);
    case Reader::kTool:
      return forms::PlanPictureRead(row.layout, std::nullopt, row.limit);
    case Reader::kThumbnail:
      return forms::PlanThumbnailRead(row.layout, kSlot, row.limit);
  }
  return {};
}

TEST(ReadPlan, DecidesWhatEachReaderHolds) {
  const std::size_t gib = 1024 * kMiB;
  // Rounds down to whole rows: 4,194,304 / 20,000 gives 209.
  const int bandOf5000 = static_cast<int>(4 * kMiB / Pixels(5000, 1));
  // Main window copies take the smaller of picture and screen on each side, so 500 x 40000 keeps
  // 500 x 768, and two copies are held plus one 4 MiB band. A thumbnail keeps a side of up to
  // twice the slot's, and its band is a quarter megabyte of rows but at least 64: rows of 800
  // bytes give 327, rows of 12,000 would give 21 and so get 64. The tool's row of 1 << 27 pixels
  // takes 512 MiB, so it is refused for its width and not for the limit.
  const Row rows[] = {
      {"within the screen: whole",
       Declared(1000, 700),
       Reader::kMainWindow,
       gib,
       ReadKind::kWhole,
       {1000, 700},
       0,
       Pixels(1000, 700)},
      {"taller than the screen, within four screens: whole",
       Declared(500, 8000),
       Reader::kMainWindow,
       gib,
       ReadKind::kWhole,
       {500, 8000},
       0,
       Pixels(500, 8000)},
      {"tall and narrow beyond four screens: copies as narrow as the picture",
       Declared(500, 40000),
       Reader::kMainWindow,
       gib,
       ReadKind::kOverviewAndCorner,
       {500, 768},
       2097,
       2 * Pixels(500, 768) + 2097 * Pixels(500, 1)},
      {"wide and short beyond four screens: not whole, though one side fits",
       Declared(40000, 500),
       Reader::kMainWindow,
       gib,
       ReadKind::kOverviewAndCorner,
       {1366, 500},
       26,
       2 * Pixels(1366, 500) + 26 * 160000},
      {"both copies and a band within the limit", Declared(5000, 5000), Reader::kMainWindow, 13 * kMiB,
       ReadKind::kOverviewAndCorner, kScreen, bandOf5000,
       2 * kScreenBytes + static_cast<std::size_t>(bandOf5000) * 20000},
      {"a limit between one and two screens: both copies do not fit",
       Declared(5000, 5000),
       Reader::kMainWindow,
       10 * kMiB,
       ReadKind::kRefused,
       {},
       0,
       0},
      {"a tool keeps it whole within the limit",
       Declared(5000, 5000),
       Reader::kTool,
       gib,
       ReadKind::kWhole,
       {5000, 5000},
       0,
       Pixels(5000, 5000)},
      {"a tool refuses it over the limit",
       Declared(5000, 5000),
       Reader::kTool,
       64 * kMiB,
       ReadKind::kRefused,
       {},
       0,
       0},
      {"a row wider than a picture holds, for a tool",
       Declared(1 << 27, 1, bmp::Encoding::kIndexed),
       Reader::kTool,
       gib,
       ReadKind::kRefused,
       {},
       0,
       0},
      {"one row wider than the limit, in the main window",
       Declared(1 << 28, 1, bmp::Encoding::kIndexed),
       Reader::kMainWindow,
       gib,
       ReadKind::kRefused,
       {},
       0,
       0},
      {"one row wider than the limit, as a thumbnail",
       Declared(1 << 28, 1, bmp::Encoding::kIndexed),
       Reader::kThumbnail,
       gib,
       ReadKind::kRefused,
       {},
       0,
       0},
      {"a thumbnail by bands of 64 rows",
       Declared(3000, 2000),
       Reader::kThumbnail,
       gib,
       ReadKind::kThumbnail,
       {274, 384},
       64,
       Pixels(274, 384) + 64 * Pixels(3000, 1)},
      {"a thumbnail of narrow rows: bands of a quarter megabyte",
       Declared(200, 20000),
       Reader::kThumbnail,
       gib,
       ReadKind::kThumbnail,
       {200, 384},
       327,
       Pixels(200, 384) + 327 * Pixels(200, 1)},
      {"a thumbnail that keeps both sides, decoded straight into it",
       Declared(400, 300),
       Reader::kThumbnail,
       gib,
       ReadKind::kThumbnail,
       {400, 300},
       0,
       Pixels(400, 300)},
      {"a thumbnail's band over the limit",
       Declared(100000, 100),
       Reader::kThumbnail,
       2 * kMiB,
       ReadKind::kRefused,
       {},
       0,
       0},
      {"compressed: bands as any other's", Declared(3000, 3000, bmp::Encoding::kRle8), Reader::kMainWindow, gib,
       ReadKind::kOverviewAndCorner, kScreen, 349, 2 * kScreenBytes + 349 * Pixels(3000, 1)},
      {"compressed, more than four limits of rows to walk",
       Declared(100000, 100000, bmp::Encoding::kRle8),
       Reader::kMainWindow,
       gib,
       ReadKind::kRefused,
       {},
       0,
       0},
      {"compressed thumbnail",
       Declared(1000, 4000, bmp::Encoding::kRle4),
       Reader::kThumbnail,
       gib,
       ReadKind::kThumbnail,
       {274, 384},
       65,
       Pixels(274, 384) + 65 * Pixels(1000, 1)},
      {"an embedded stream is held whole",
       Embedded(3 * kMiB),
       Reader::kMainWindow,
       gib,
       ReadKind::kEmbeddedStream,
       {5000, 5000},
       0,
       3 * kMiB},
      {"an embedded stream over the limit",
       Embedded(3 * kMiB),
       Reader::kThumbnail,
       2 * kMiB,
       ReadKind::kRefused,
       {},
       0,
       0},
      {"a profile is held beside the pixels",
       WithProfile(Declared(100, 100), 2 * kMiB),
       Reader::kMainWindow,
       gib,
       ReadKind::kWhole,
       {100, 100},
       0,
       Pixels(100, 100) + 2 * kMiB},
      {"a profile beside the copies, over the limit",
       WithProfile(Declared(5000, 5000), 2 * kMiB),
       Reader::kMainWindow,
       13 * kMiB,
       ReadKind::kRefused,
       {},
       0,
       0},
  };
  for (const Row& row : rows) {
    const forms::ReadPlan plan = Plan(row);
    SCOPED_TRACE(row.what);
    EXPECT_EQ(plan.kind, row.kind);
    // A refused plan has nothing more to compare, and the loop goes on to the next row.
    if (row.kind == ReadKind::kRefused) continue;
    EXPECT_EQ(plan.kept, row.kept);
    EXPECT_EQ(plan.bandRows, row.bandRows);
    EXPECT_EQ(plan.heldBytes, row.heldBytes);
    // The profile flag must follow the layout alone, whichever reader asks and whatever kind is
    // chosen.
    EXPECT_EQ(plan.profile, row.layout.icc_size > 0);
    EXPECT_LE(plan.heldBytes, row.limit);
  }
}

// The threads that read an uncompressed picture side by side share the
// one band's memory; a compressed stream, a picture of little more than a
// few bands, and rows so wide that a band each would pass the limit are
// read on one.
TEST(ReadPlan, SharesTheBandAmongTheThreads) {
  struct Threads {
    const char* what;
    bmp::Layout layout;
    unsigned cpus;
    std::size_t limit;
    int threads, bandRows;
  };
  const std::size_t gib = 1024 * kMiB;
  // 4,194,304 / 72,000 rounds down to 58 rows, which six threads share as 9 each. They hold 54
  // rows together, so the division may lose a few but never exceeds the single band.
  const int bandOf18000 = static_cast<int>(4 * kMiB / Pixels(18000, 1));
  // 5000 x 5000 takes 100,000,000 bytes, which holds five full shares of 16 MiB, hence five
  // threads on eight CPUs with 41 rows each. In the last row one line takes 12,000,000 bytes, more
  // than the 4 MiB band, so the band is the minimum of one row. Six such bands pass the limit of
  // 49,287,168 bytes; three would fit beside the copies, yet the plan expected is one thread, not
  // a smaller number of them.
  const Threads rows[] = {
      {"one CPU", Declared(18000, 16000), 1, gib, 1, bandOf18000},
      {"a thread for each CPU", Declared(18000, 16000), 6, gib, 6, bandOf18000 / 6},
      {"no more threads than 16 MiB of rows each", Declared(5000, 5000), 8, gib, 5, 209 / 5},
      {"a compressed stream", Declared(18000, 16000, bmp::Encoding::kRle8), 6, gib, 1, bandOf18000},
      {"a band each would pass the limit", Declared(3000000, 300), 6, 2 * kScreenBytes + 13 * 3 * kMiB, 1, 1},
  };
  for (const Threads& row : rows) {
    SCOPED_TRACE(row.what);
    const forms::ReadPlan plan = forms::PlanPictureRead(row.layout, kBound, row.limit, row.cpus);
    // The sum checked below only holds for two copies and a band, so another kind ends the test
    // here.
    ASSERT_EQ(plan.kind, ReadKind::kOverviewAndCorner);
    EXPECT_EQ(plan.threads, row.threads);
    EXPECT_EQ(plan.bandRows, row.bandRows);
    // Counts the rows really held, threads times bandRows after rounding, and not the nominal 4
    // MiB.
    EXPECT_EQ(plan.heldBytes, 2 * Pixels(plan.kept.width(), plan.kept.height()) +
                                  static_cast<std::size_t>(row.threads * row.bandRows) * Pixels(row.layout.width, 1));
    EXPECT_LE(plan.heldBytes, row.limit);
  }
}

// An embedded JPEG is averaged from the whole picture it decodes to where
// that fits in the limit beside the copies; beyond, the reader scales it.
TEST(ReadPlan, AveragesAnEmbeddedJpegWhereItFits) {
  const struct {
    const char* what;
    QSize size;
    std::size_t limit;
    ReadKind kind;
    // Equals the picture's full height when the decoded whole serves as the band, and 0 when no
    // band is held. The last two rows differ only in the limit: 100,000,000 decoded bytes fit in 1
    // GiB but not in 64 MiB.
    int bandRows;
  } rows[] = {
      {"within the screen: whole", {1000, 700}, 1024 * kMiB, ReadKind::kWhole, 0},
      {"within four screens: whole", {4000, 1000}, 1024 * kMiB, ReadKind::kWhole, 0},
      {"larger, the whole within the limit: averaged from it",
       {5000, 5000},
       1024 * kMiB,
       ReadKind::kOverviewAndCorner,
       5000},
      {"larger, the whole over the limit: scaled by the reader",
       {5000, 5000},
       64 * kMiB,
       ReadKind::kOverviewAndCorner,
       0},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    // No CPU count or layout is passed here: the plan is made from the JPEG's own size.
    const forms::ReadPlan plan = forms::PlanEmbeddedJpeg(row.size, kMiB, kBound, row.limit);
    EXPECT_EQ(plan.kind, row.kind);
    EXPECT_EQ(plan.bandRows, row.bandRows);
    EXPECT_LE(plan.heldBytes, row.limit);
  }
}

// A window may span every screen, so what is kept is as large as the
// rectangle around them, but never more than four of the largest screen's
// worth for both copies.
TEST(ReadPlan, BoundsTheCopiesByTheDesktop) {
  const struct {
    const char* what;
    // Holds the largest screen first, then the rectangle around all of them.
    forms::Desktop desktop;
    QSize bound;
  } rows[] = {
      {"one screen", {{1920, 1080}, {1920, 1080}}, {1920, 1080}},
      {"two side by side", {{1920, 1080}, {3840, 1080}}, {3840, 1080}},
      {"two stacked", {{1920, 1080}, {1920, 2160}}, {1920, 2160}},
      {"a small screen beside a large one", {{2560, 1440}, {3840, 1440}}, {3840, 1440}},
      {"three side by side: two screens' width", {{1920, 1080}, {5760, 1080}}, {3840, 1080}},
      {"four in a square: two screens' area", {{1920, 1080}, {3840, 2160}}, {1920, 2160}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const forms::ScreenBound bound = forms::BoundFor(row.desktop, 0);
    EXPECT_EQ(bound.screen, row.bound);
    // Two copies at four bytes a pixel on the left, four of the largest screens on the right.
    // Equality is allowed and is reached by two screens of the same size.
    EXPECT_LE(std::size_t{2} * 4 * bound.screen.width() * bound.screen.height(),
              std::size_t{4} * 4 * row.desktop.largestScreen.width() * row.desktop.largestScreen.height());
  }
}

}  // namespace
