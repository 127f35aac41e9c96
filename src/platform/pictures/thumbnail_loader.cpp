#include "platform/pictures/thumbnail_loader.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/pictures/internal/load_picture_file.h"
#include "platform/pictures/internal/picture_state.h"
#include "platform/pictures/internal/thumbnail_bitmap.h"
#include "platform/pictures/internal/worker_pool.h"
#include "platform/pictures/native/picture_data.h"

namespace forms {
namespace {

// Full-size pixels in memory at once while thumbnails are read, for those
// that must be decoded in full before they are reduced (compressed bitmaps,
// colour profiles, other formats). A picture larger than this is read
// alone, so any picture can be read; small ones are read side by side.
// Large bitmaps are decoded on several threads each already, so reading two
// at once buys little and doubles the memory a page change takes.
constexpr std::size_t kFullSizeBudget = std::size_t{128} << 20;

struct Reduction {
  int maxWidth = 0;
  int maxHeight = 0;
};

// The largest slot on the largest screen: a fifth of its width (five
// columns) by half its height (two rows), in device pixels.
Reduction ForThisScreen() {
  Reduction r{1, 1};
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QSizeF device = QSizeF(screen->geometry().size()) * screen->devicePixelRatio();
    r.maxWidth = std::max(r.maxWidth, static_cast<int>(std::ceil(device.width() / 5)));
    r.maxHeight = std::max(r.maxHeight, static_cast<int>(std::ceil(device.height() / 2)));
  }
  return r;
}

Picture Reduced(Picture full, const Reduction& to) {
  if (full.IsEmpty()) return full;
  const QImage& image = full.data()->stretched();
  const int width = ThumbnailSide(image.width(), to.maxWidth);
  const int height = ThumbnailSide(image.height(), to.maxHeight);
  if (width == image.width() && height == image.height()) return full;
  // Smooth scaling averages every source pixel into the reduced one when
  // shrinking; the slot then stretches this copy, never the file again.
  auto data = std::make_shared<PictureData>();
  data->image = image.scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  if (data->image.format() != image.format()) data->image.convertTo(image.format());
  return Picture(std::move(data));
}

// The reduced copy read straight from the file, without the full-size
// picture; empty when the file must be read in full, and then `fullBytes`
// says what that takes (as much as the whole budget when its header does
// not tell).
Picture ReadDirectly(const PictureFile& file, const Reduction& to, std::size_t* fullBytes) {
  std::optional<std::size_t> declared;
  std::optional<QImage> reduced = ReadBitmapReduced(file, to.maxWidth, to.maxHeight, &declared);
  *fullBytes = declared.value_or(kFullSizeBudget);
  if (!reduced) return {};
  auto data = std::make_shared<PictureData>();
  data->image = std::move(*reduced);
  return Picture(std::move(data));
}

// One thumbnail's file and what reading it gave. `path` and `to` are set
// before it is queued and never change; the rest is guarded by the mutex of
// `ThumbnailQueue`.
struct ThumbnailRead {
  enum class Stage { kQueued, kReading, kDone };
  std::string path;
  Reduction to;
  Stage stage = Stage::kQueued;
  bool wanted = true;  // false once every picture standing for it has gone
  std::shared_ptr<const PictureData> pixels;
  std::exception_ptr failure;  // raised again on the thread that waits for it
};

// The thumbnails asked for and not yet begun on, in the order asked, and
// the full-size pixels that the reads in flight hold. One for the process
// and never destroyed: the kept threads and the pictures of forms that live
// to the end of the run use it until then.
class ThumbnailQueue {
 public:
  static ThumbnailQueue& Shared() {
    static ThumbnailQueue* queue = new ThumbnailQueue;
    return *queue;
  }

  void Queue(std::shared_ptr<ThumbnailRead> read) {
    std::lock_guard lock(mutex_);
    queued_.push_back(std::move(read));
  }

  // Reads the earliest thumbnail nobody has begun on; false when there is
  // none. Any thread.
  bool ReadNext() {
    std::shared_ptr<ThumbnailRead> read;
    {
      std::lock_guard lock(mutex_);
      if (queued_.empty()) return false;
      read = std::move(queued_.front());
      queued_.pop_front();
      read->stage = ThumbnailRead::Stage::kReading;
      begun_.fetch_add(1, std::memory_order_relaxed);
    }
    Read(*read);
    return true;
  }

  // The pixels of `read`, or the exception its read ended with, raised
  // again here. Rather than wait while thumbnails are still queued, reads
  // them on this thread, in the order asked, until its own is there.
  std::shared_ptr<const PictureData> Take(ThumbnailRead& read) {
    while (!IsDone(read) && ReadNext()) {
    }
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return read.stage == ThumbnailRead::Stage::kDone; });
    if (read.failure) std::rethrow_exception(read.failure);
    return read.pixels;
  }

  // Every picture standing for `read` has gone: if nobody has begun on it,
  // nobody will; a read under way lets go of what it gives.
  void Drop(ThumbnailRead& read) {
    std::shared_ptr<ThumbnailRead> unqueued;  // let go of after the lock
    std::lock_guard lock(mutex_);
    read.wanted = false;
    if (read.stage == ThumbnailRead::Stage::kQueued) {
      const auto it = std::find_if(queued_.begin(), queued_.end(), [&](const auto& q) { return q.get() == &read; });
      if (it != queued_.end()) {
        unqueued = std::move(*it);
        queued_.erase(it);
      }
    }
    changed_.notify_all();  // a read waiting for room in the budget gives up
  }

  int Begun() const { return begun_.load(std::memory_order_relaxed); }

 private:
  bool IsDone(const ThumbnailRead& read) {
    std::lock_guard lock(mutex_);
    return read.stage == ThumbnailRead::Stage::kDone;
  }

  void Read(ThumbnailRead& read) {
    // Declared before the lock below, so that what an unwanted read gave
    // is freed after it.
    std::shared_ptr<const PictureData> pixels;
    std::exception_ptr failure;
    try {
      const PictureFile file(read.path);
      std::size_t fullBytes = 0;
      Picture picture = ReadDirectly(file, read.to, &fullBytes);
      if (picture.IsEmpty()) picture = ReadInFull(file, read, fullBytes);
      pixels = picture.data();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    read.stage = ThumbnailRead::Stage::kDone;
    if (read.wanted) {
      read.pixels = std::move(pixels);
      read.failure = std::move(failure);
    }
    changed_.notify_all();
  }

  // LoadPicture's full-size picture, reduced: for what cannot be read
  // straight into the reduced copy. Waits until the full-size pixels fit
  // into the budget beside those being read on other threads, and gives
  // nothing if the thumbnail stops being wanted meanwhile.
  Picture ReadInFull(const PictureFile& file, const ThumbnailRead& read, std::size_t bytes) {
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock,
                    [&] { return !read.wanted || readingInFull_ == 0 || fullSizeBytes_ + bytes <= kFullSizeBudget; });
      if (!read.wanted) return {};
      ++readingInFull_;
      fullSizeBytes_ += bytes;
    }
    // However the read ends, its full-size pixels leave the budget.
    struct LeaveBudget {
      ThumbnailQueue& reads;
      std::size_t bytes;
      ~LeaveBudget() {
        std::lock_guard lock(reads.mutex_);
        --reads.readingInFull_;
        reads.fullSizeBytes_ -= bytes;
        reads.changed_.notify_all();
      }
    } leave{*this, bytes};
    return Reduced(LoadPicture(file), read.to);
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<ThumbnailRead>> queued_;
  int readingInFull_ = 0;
  std::size_t fullSizeBytes_ = 0;
  std::atomic<int> begun_{0};
};

// What a slot shows for a file that cannot be read: a plain grey field,
// which carries why. Nothing at all when even that finds no memory.
std::shared_ptr<const PictureData> Placeholder(std::exception_ptr failure) noexcept {
  try {
    auto data = std::make_shared<PictureData>();
    data->image = QImage(8, 8, QImage::Format_RGB32);
    data->image.fill(QColor(0xc8, 0xc8, 0xc8));
    data->failure = std::move(failure);
    return data;
  } catch (...) {
    return nullptr;
  }
}

// What a thumbnail's pictures hold until they are looked at.
class PendingThumbnail final : public PendingPixels {
 public:
  explicit PendingThumbnail(std::shared_ptr<ThumbnailRead> read) : read_(std::move(read)) {}
  ~PendingThumbnail() override { ThumbnailQueue::Shared().Drop(*read_); }

  std::shared_ptr<const PictureData> Await() noexcept override {
    if (!pixels_) {
      // A file that cannot be read (removed since it was listed,
      // unreadable, or no picture although it is named .bmp) still gets
      // its thumbnail, so the page goes on.
      try {
        pixels_ = ThumbnailQueue::Shared().Take(*read_);
      } catch (...) {
        pixels_ = Placeholder(std::current_exception());
      }
    }
    return pixels_;
  }

 private:
  std::shared_ptr<ThumbnailRead> read_;
  std::shared_ptr<const PictureData> pixels_;
};

}  // namespace

Picture LoadThumbnail(const std::string& path) {
  if (path.empty()) return {};
  auto read = std::make_shared<ThumbnailRead>();
  read->path = path;
  read->to = ForThisScreen();  // screens are the user-interface thread's to ask
  Picture picture(std::make_shared<PendingThumbnail>(read));
  picture.ReadFrom(path, true);
  ThumbnailQueue::Shared().Queue(std::move(read));
  // A worker's turn for every thumbnail asked: each reads the earliest one
  // still queued, so a page is read in the order its slots were filled, and
  // a turn finds nothing when the thumbnail was taken or let go before.
  PostToWorkers([] { ThumbnailQueue::Shared().ReadNext(); });
  return picture;
}

int ThumbnailMaxWidth() { return ForThisScreen().maxWidth; }
int ThumbnailMaxHeight() { return ForThisScreen().maxHeight; }

int ThumbnailReadsBegun() { return ThumbnailQueue::Shared().Begun(); }

}  // namespace forms
