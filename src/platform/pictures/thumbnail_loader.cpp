#include "platform/pictures/thumbnail_loader.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <new>
#include <optional>

#include "platform/pictures/internal/load_picture_file.h"
#include "platform/pictures/internal/picture_data.h"
#include "platform/pictures/internal/thumbnail_bitmap.h"
#include "platform/pictures/internal/worker_pool.h"
#include "platform/runtime/errors.h"

namespace forms {
namespace {

// Full-size pixels in memory at once while a page is read, for the pictures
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
  const QImage& image = full.data()->image;
  const int width = std::min(image.width(), to.maxWidth);
  const int height = std::min(image.height(), to.maxHeight);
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
Picture ReadDirectly(const MappedPictureFile& file, const Reduction& to, std::size_t* fullBytes) {
  std::optional<std::size_t> declared;
  std::optional<QImage> reduced = ReadBitmapReduced(file, to.maxWidth, to.maxHeight, &declared);
  *fullBytes = declared.value_or(kFullSizeBudget);
  if (!reduced) return {};
  auto data = std::make_shared<PictureData>();
  data->image = std::move(*reduced);
  return Picture(std::move(data));
}

}  // namespace

struct ThumbnailLoader::Work {
  struct Slot {
    std::string path;
    bool claimed = false;
    bool done = false;
    Picture picture;
    int error = 0;
    std::string description;
  };

  Reduction reduction;
  std::mutex mutex;
  std::condition_variable changed;
  std::vector<Slot> entries;
  std::size_t next = 0;  // the next slot to be read, in slot order
  int running = 0;       // readers inside ReadNext
  int reading = 0;
  std::size_t fullSizeBytes = 0;
  bool abandoned = false;

  // Reads the next slot nobody has started on; false when there is none.
  // Called with `lock` held, and returns with it held.
  bool ReadNext(std::unique_lock<std::mutex>& lock) {
    if (abandoned || next >= entries.size()) return false;
    Slot& slot = entries[next++];
    const std::string path = slot.path;
    ++running;
    lock.unlock();
    Picture picture;
    int error = 0;
    std::string description;
    try {
      const MappedPictureFile file(path, MappedPictureFile::Reading::kSideBySide);
      std::size_t fullBytes = 0;
      picture = ReadDirectly(file, reduction, &fullBytes);
      if (picture.IsEmpty()) picture = ReadInFull(file, fullBytes);
    } catch (...) {
      const Error failure = CurrentError();
      error = failure.Number();
      description = failure.Description();
    }
    lock.lock();
    slot.picture = std::move(picture);
    slot.error = error;
    slot.description = std::move(description);
    slot.done = true;
    --running;
    changed.notify_all();
    return true;
  }

  // A worker's share: slots until none is left.
  static void Serve(const std::shared_ptr<Work>& work) {
    std::unique_lock lock(work->mutex);
    while (work->ReadNext(lock)) {
    }
  }

  // LoadPicture's full-size picture, reduced: for what cannot be read
  // straight into the reduced copy. Waits until the full-size pixels fit
  // into the budget beside those being read on other threads.
  Picture ReadInFull(const MappedPictureFile& file, std::size_t bytes) {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return abandoned || reading == 0 || fullSizeBytes + bytes <= kFullSizeBudget; });
      if (abandoned) return {};
      ++reading;
      fullSizeBytes += bytes;
    }
    struct Done {
      Work& work;
      std::size_t bytes;
      ~Done() {
        std::lock_guard lock(work.mutex);
        --work.reading;
        work.fullSizeBytes -= bytes;
        work.changed.notify_all();
      }
    } done{*this, bytes};
    return Reduced(LoadPicture(file), reduction);
  }
};

ThumbnailLoader::ThumbnailLoader(std::vector<std::string> paths) : work_(std::make_shared<Work>()) {
  work_->reduction = ForThisScreen();  // screens are the user-interface thread's to ask
  for (std::string& p : paths)
    if (!p.empty()) work_->entries.push_back(Work::Slot{.path = std::move(p), .picture = {}, .description = {}});
  // The caller reads too while it waits (see LoadThumbnail), so a page is
  // read also where no worker could be started.
  const std::size_t helpers = std::min<std::size_t>(work_->entries.size(), WorkerCount());
  for (std::size_t i = 0; i < helpers; ++i) PostToWorkers([w = work_] { Work::Serve(w); });
}

ThumbnailLoader::~ThumbnailLoader() {
  // Readers that have begun are waited for; those that have not will find
  // nothing to read.
  std::unique_lock lock(work_->mutex);
  work_->abandoned = true;
  work_->changed.notify_all();
  work_->changed.wait(lock, [&] { return work_->running == 0; });
}

Picture ThumbnailLoader::LoadThumbnail(const std::string& path) {
  std::unique_lock lock(work_->mutex);
  const auto slot = std::find_if(work_->entries.begin(), work_->entries.end(),
                                 [&](const Work::Slot& s) { return s.path == path && !s.claimed; });
  if (slot == work_->entries.end()) {
    lock.unlock();
    const MappedPictureFile file(path);
    std::size_t fullBytes = 0;
    Picture picture = ReadDirectly(file, work_->reduction, &fullBytes);
    return picture.IsEmpty() ? Reduced(LoadPicture(file), work_->reduction) : picture;
  }
  slot->claimed = true;
  // Rather than wait while slots are still unread, read one here.
  while (!slot->done && work_->ReadNext(lock)) {
  }
  work_->changed.wait(lock, [&] { return slot->done; });
  if (slot->error != 0) Raise(slot->error, slot->description);
  return std::move(slot->picture);
}

Picture ThumbnailPlaceholder() {
  auto data = std::make_shared<PictureData>();
  data->image = QImage(8, 8, QImage::Format_RGB32);
  data->image.fill(QColor(0xc8, 0xc8, 0xc8));
  return Picture(std::move(data));
}

int ThumbnailMaxWidth() { return ForThisScreen().maxWidth; }
int ThumbnailMaxHeight() { return ForThisScreen().maxHeight; }

}  // namespace forms
