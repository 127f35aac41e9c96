#include "platform/pictures/thumbnail_loader.h"

#include <QColor>
#include <QImage>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>

#include "platform/pictures/internal/load_picture_file.h"
#include "platform/pictures/internal/picture_state.h"
#include "platform/pictures/internal/read_plan.h"
#include "platform/pictures/internal/thumbnail_bitmap.h"
#include "platform/pictures/internal/worker_pool.h"
#include "platform/pictures/native/picture_data.h"
#include "platform/pictures/native/reduced_image.h"
#include "platform/runtime/errors.h"

namespace forms {
namespace {

// Memory held at once while thumbnails are read: the bands and thumbnails
// of bitmaps read straight into them, and the full-size pixels of what must
// be decoded in full before it is reduced (other formats, streams embedded
// in a bitmap). A read larger than this is read alone, so any picture can
// be read; small ones are read side by side. Large bitmaps are decoded on
// several threads each already, so reading two at once buys little and
// doubles the memory a page change takes.
constexpr std::size_t kReadBudget = std::size_t{128} << 20;

// The full-size picture reduced by area averaging, as a bitmap is read
// straight into its thumbnail; the slot then stretches this copy, never
// the file again.
Picture Reduced(Picture full, QSize slot) {
  if (full.IsEmpty()) return full;
  const QImage& image = full.data()->stretched();
  const QSize kept(ThumbnailSide(image.width(), slot.width()), ThumbnailSide(image.height(), slot.height()));
  if (kept == image.size()) return full;
  auto data = std::make_shared<PictureData>();
  data->image = AreaReducedTo(image, kept);
  return Picture(std::move(data));
}

// One thumbnail's file and what reading it gave. `path` and `to` are set
// before it is queued and never change; the rest is guarded by the mutex of
// `ThumbnailQueue`.
struct ThumbnailRead {
  enum class Stage { kQueued, kReading, kDone };
  std::string path;
  QSize to;  // the largest slot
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
      pixels = ReadFile(file, read).data();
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

  // A bitmap as its plan says, read straight into its thumbnail where it
  // can be; anything else is LoadPicture's full-size picture, reduced.
  // Gives nothing if the thumbnail stops being wanted while it waits for
  // room in the budget.
  Picture ReadFile(const PictureFile& file, const ThumbnailRead& read) {
    const PlannedThumbnail planned = PlanBitmapThumbnail(file, read.to);
    const ReadPlan& plan = planned.plan;
    const bool bitmap = planned.error == bmp::Error::kNone;
    // Refused as the main window refuses it, before any of it is read.
    if (bitmap && plan.kind == ReadKind::kRefused) Raise(kErrOutOfMemory);
    if (bitmap && plan.kind == ReadKind::kThumbnail) {
      const Held held(*this, read, plan.heldBytes);
      if (!held) return {};
      std::optional<QImage> reduced = ReadBitmapReduced(file, planned);
      // The plan's decoding cannot fail but for memory.
      if (!reduced) Raise(kErrOutOfMemory);
      auto data = std::make_shared<PictureData>();
      data->image = std::move(*reduced);
      return Picture(std::move(data));
    }
    // The full-size pixels and an embedded stream (the sides its bitmap
    // declares); a bitmap LoadPicture refuses before it takes any memory
    // takes none, and what the header does not tell takes the whole budget.
    const std::size_t fullBytes = planned.error == bmp::Error::kNotBitmap
                                      ? kReadBudget
                                      : plan.heldBytes + std::size_t{4} * static_cast<std::size_t>(plan.kept.width()) *
                                                             static_cast<std::size_t>(plan.kept.height());
    const Held held(*this, read, fullBytes);
    if (!held) return {};
    return Reduced(LoadPicture(file), read.to);
  }

  // `bytes` of the budget while a read holds them: it waits until they fit
  // beside those of the reads on other threads (one that needs more than
  // the whole budget reads alone), and is false if the thumbnail stops
  // being wanted meanwhile. However the read ends, they leave the budget.
  class Held {
   public:
    Held(ThumbnailQueue& reads, const ThumbnailRead& read, std::size_t bytes) : reads_(reads), bytes_(bytes) {
      std::unique_lock lock(reads_.mutex_);
      reads_.changed_.wait(
          lock, [&] { return !read.wanted || reads_.reading_ == 0 || reads_.heldBytes_ + bytes_ <= kReadBudget; });
      held_ = read.wanted;
      if (!held_) return;
      ++reads_.reading_;
      reads_.heldBytes_ += bytes_;
    }
    ~Held() {
      if (!held_) return;
      std::lock_guard lock(reads_.mutex_);
      --reads_.reading_;
      reads_.heldBytes_ -= bytes_;
      reads_.changed_.notify_all();
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
    explicit operator bool() const { return held_; }

   private:
    ThumbnailQueue& reads_;
    std::size_t bytes_;
    bool held_ = false;
  };

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::shared_ptr<ThumbnailRead>> queued_;
  int reading_ = 0;
  std::size_t heldBytes_ = 0;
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
  read->to = ThumbnailSlotFor(DesktopNow());  // screens are the user-interface thread's to ask
  Picture picture(std::make_shared<PendingThumbnail>(read));
  picture.ReadFrom(path, true);
  ThumbnailQueue::Shared().Queue(std::move(read));
  // A worker's turn for every thumbnail asked: each reads the earliest one
  // still queued, so a page is read in the order its slots were filled, and
  // a turn finds nothing when the thumbnail was taken or let go before.
  PostToWorkers([] { ThumbnailQueue::Shared().ReadNext(); });
  return picture;
}

int ThumbnailMaxWidth() { return ThumbnailSlotFor(DesktopNow()).width(); }
int ThumbnailMaxHeight() { return ThumbnailSlotFor(DesktopNow()).height(); }

int ThumbnailReadsBegun() { return ThumbnailQueue::Shared().Begun(); }

}  // namespace forms
