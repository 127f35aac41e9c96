// Starts a program and notes when the X server first shows a picture made of
// known colours: the time from just before the program's exec to the first
// frame on the screen that holds the picture, and the program's peak memory.
//
//   bench_first_frame [--cpus LIST] [--colours RRGGBB,...] [--timeout MS] [--frames] -- PROGRAM [ARG...]
//
// --cpus gives the program those CPUs, as `taskset -c LIST` would, and the
// watcher the others; --frames prints every frame read to standard error.
//
// It watches the screen, not the program: the DAMAGE extension reports every
// drawing into any window (through the core protocol, MIT-SHM, RENDER or GL
// alike), and after each report it reads the whole screen back through MIT-SHM
// and counts the pixels of the picture's colours. Nothing is loaded into the
// program and nothing depends on how it draws, so every viewer is timed the
// same way; and the screen is read only when something has drawn, so the
// watcher does not keep the server busy while the program talks to it.
//
// A frame holds the picture when at least two of its colours show, over
// 2,000 pixels or more: whole and scaled down, or cropped to the window at
// full size, as each viewer chooses. The picture counts as shown in the first
// such frame that the next one does not merely grow (keeping three edges of
// the picture's place and adding a tenth to it), so a band drawn part way
// through a progressive load is not taken for the picture, while a picture
// that is shown and then zoomed or moved counts from when it was first whole.
// The frame's time is when the watcher asked for it, a fraction of a
// millisecond after the drawing that the DAMAGE event reported.
//
// It prints one line of "key=value" fields:
//   status=shown|timeout|exited|error  start=<CLOCK_MONOTONIC ns just before exec>
//   shown_ms first_ms (first frame with any of the picture)  pixels (shown frame)
//   final_pixels  frames (screens read)  read_ms (all the reading and counting)  hwm_kib (the program's VmHWM)
//   maxrss_kib (ru_maxrss from wait4, which also counts this watcher's pages
//   before the exec)
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ipc.h>
#include <sys/resource.h>
#include <sys/shm.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <xcb/damage.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr double kGrowth = 1.1;      // a frame that the next one grows by this much is a band of it
constexpr int kEdgeSlack = 4;        // pixels an edge may move and still be the same edge
constexpr int kTolerance = 3;        // per channel, for a server or viewer that rounds
constexpr long kMinPixels = 2000;    // fewer than this is a stray pixel, not a picture
constexpr long kMinPerColour = 100;  // and a picture shows at least two of its colours
constexpr long kQuietMs = 300;       // no drawing this long after the picture: it has settled
constexpr long kSettleMaxMs = 3000;  // or this long after it first appeared, whichever is first

int64_t Now() {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

[[noreturn]] void Fail(const char* what) {
  printf("status=error reason=%s\n", what);
  fflush(stdout);
  _exit(2);
}

struct Rgb {
  int r, g, b;
};

std::vector<Rgb> ParseColours(const char* list) {
  std::vector<Rgb> colours;
  for (const char* p = list; *p;) {
    char* end;
    const unsigned long value = strtoul(p, &end, 16);
    if (end - p != 6) Fail("colours");
    colours.push_back(
        {static_cast<int>(value >> 16) & 0xff, static_cast<int>(value >> 8) & 0xff, static_cast<int>(value) & 0xff});
    p = *end == ',' ? end + 1 : end;
  }
  return colours;
}

cpu_set_t ParseCpus(const char* list) {
  cpu_set_t set;
  CPU_ZERO(&set);
  for (const char* p = list; *p;) {
    char* end;
    const long first = strtol(p, &end, 10);
    long last = first;
    if (*end == '-') last = strtol(end + 1, &end, 10);
    if (end == p || first < 0 || last < first || last >= CPU_SETSIZE) Fail("cpus");
    for (long cpu = first; cpu <= last; ++cpu) CPU_SET(cpu, &set);
    p = *end == ',' ? end + 1 : end;
  }
  return set;
}

struct Frame {
  int64_t at;                    // when the screen was asked for: it holds what was drawn by then
  int64_t read_ns;               // reading and counting it
  long pixels;                   // of the picture's colours
  int colours;                   // how many of the picture's colours it shows
  int left, top, right, bottom;  // around the pixels of the picture's colours
};

class Screen {
 public:
  explicit Screen(const std::vector<Rgb>& colours) : colours_(colours), bins_(1 << 15, kNone) {
    // Which colour each 5-bit-a-channel bin may hold, within the tolerance.
    for (size_t c = 0; c < colours_.size(); ++c) {
      const Rgb& colour = colours_[c];
      for (int r = std::max(0, colour.r - kTolerance) >> 3; r <= std::min(255, colour.r + kTolerance) >> 3; ++r)
        for (int g = std::max(0, colour.g - kTolerance) >> 3; g <= std::min(255, colour.g + kTolerance) >> 3; ++g)
          for (int b = std::max(0, colour.b - kTolerance) >> 3; b <= std::min(255, colour.b + kTolerance) >> 3; ++b) {
            uint8_t& bin = bins_[r << 10 | g << 5 | b];
            bin = bin == kNone ? static_cast<uint8_t>(c) : kSeveral;
          }
    }
    connection_ = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(connection_)) Fail("no-display");
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    root_ = screen->root;
    width_ = screen->width_in_pixels;
    height_ = screen->height_in_pixels;
    CheckVisual(screen);

    const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
    if (!damage || !damage->present) Fail("no-damage-extension");
    damage_event_ = damage->first_event + XCB_DAMAGE_NOTIFY;
    free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));
    damage_ = xcb_generate_id(connection_);
    xcb_damage_create(connection_, damage_, root_, XCB_DAMAGE_REPORT_LEVEL_NON_EMPTY);

    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection_, &xcb_shm_id);
    if (!shm || !shm->present) Fail("no-shm-extension");
    const size_t bytes = static_cast<size_t>(width_) * height_ * 4;
    const int id = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id < 0) Fail("shmget");
    void* mapped = shmat(id, nullptr, SHM_RDONLY);
    if (reinterpret_cast<intptr_t>(mapped) == -1) Fail("shmat");
    pixels_ = static_cast<const uint32_t*>(mapped);
    segment_ = xcb_generate_id(connection_);
    xcb_generic_error_t* error =
        xcb_request_check(connection_, xcb_shm_attach_checked(connection_, segment_, id, /*read_only=*/false));
    shmctl(id, IPC_RMID, nullptr);  // freed once both sides let go
    if (error) Fail("shm-attach");
  }

  int fd() const { return xcb_get_file_descriptor(connection_); }

  // Takes the events that have arrived; true when something was drawn.
  bool TakeDamage() {
    bool drawn = false;
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection_)) {
      if ((event->response_type & 0x7f) == damage_event_) drawn = true;
      free(event);
    }
    if (xcb_connection_has_error(connection_)) Fail("display-closed");
    return drawn;
  }

  // Reads the whole screen. The damage is cleared first, so whatever is drawn
  // after this frame is read is reported again.
  Frame Read() {
    xcb_damage_subtract(connection_, damage_, XCB_NONE, XCB_NONE);
    Frame frame{Now(), 0, 0, 0, width_, height_, -1, -1};
    xcb_shm_get_image_reply_t* reply = xcb_shm_get_image_reply(
        connection_,
        xcb_shm_get_image(connection_, root_, 0, 0, width_, height_, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_, 0),
        nullptr);
    if (!reply) Fail("get-image");
    free(reply);
    // Every other pixel of every other row: the picture's blocks are tens of
    // pixels wide on any screen, and this keeps a read to about a millisecond.
    std::vector<long> counts(colours_.size());
    for (int y = 0; y < height_; y += 2) {
      const uint32_t* row = pixels_ + static_cast<size_t>(y) * width_;
      for (int x = 0; x < width_; x += 2) {
        const int c = Match(row[x]);
        if (c < 0) continue;
        ++counts[c];
        if (x < frame.left) frame.left = x;
        if (x > frame.right) frame.right = x;
        if (y < frame.top) frame.top = y;
        frame.bottom = y;
      }
    }
    for (long count : counts) {
      frame.pixels += 4 * count;
      if (4 * count >= kMinPerColour) ++frame.colours;
    }
    frame.read_ns = Now() - frame.at;
    return frame;
  }

 private:
  static constexpr uint8_t kNone = 0xff, kSeveral = 0xfe;

  // The picture's colour this pixel has, or -1.
  int Match(uint32_t pixel) const {
    const uint8_t bin = bins_[(pixel >> 9 & 0x7c00) | (pixel >> 6 & 0x3e0) | (pixel >> 3 & 0x1f)];
    if (bin == kNone) return -1;
    const int r = pixel >> 16 & 0xff, g = pixel >> 8 & 0xff, b = pixel & 0xff;
    for (size_t c = bin == kSeveral ? 0 : bin; c < (bin == kSeveral ? colours_.size() : bin + 1u); ++c) {
      if (abs(r - colours_[c].r) <= kTolerance && abs(g - colours_[c].g) <= kTolerance &&
          abs(b - colours_[c].b) <= kTolerance)
        return static_cast<int>(c);
    }
    return -1;
  }

  // The counting above reads 32-bit pixels as 0x00RRGGBB, as Xvfb's 24-bit
  // screens are laid out.
  static void CheckVisual(xcb_screen_t* screen) {
    for (auto depth = xcb_screen_allowed_depths_iterator(screen); depth.rem; xcb_depth_next(&depth)) {
      for (auto visual = xcb_depth_visuals_iterator(depth.data); visual.rem; xcb_visualtype_next(&visual)) {
        if (visual.data->visual_id != screen->root_visual) continue;
        if (depth.data->depth != 24 || visual.data->red_mask != 0xff0000 || visual.data->green_mask != 0xff00 ||
            visual.data->blue_mask != 0xff)
          Fail("screen-not-24-bit-rgb");
        return;
      }
    }
    Fail("no-root-visual");
  }

  const std::vector<Rgb> colours_;
  std::vector<uint8_t> bins_;
  xcb_connection_t* connection_;
  xcb_window_t root_;
  uint16_t width_, height_;
  uint8_t damage_event_;
  xcb_damage_damage_t damage_;
  xcb_shm_seg_t segment_;
  const uint32_t* pixels_;
};

bool Picture(const Frame& frame) { return frame.pixels >= kMinPixels && frame.colours >= 2; }

// Whether `next` is `frame` with more of the picture drawn beside it, as a
// progressive load draws it band by band: it keeps three of the edges and
// holds more pixels. A picture that is shown and then zoomed or moved keeps
// at most two of its edges.
bool GrownFrom(const Frame& frame, const Frame& next) {
  const int kept = (abs(frame.left - next.left) <= kEdgeSlack) + (abs(frame.top - next.top) <= kEdgeSlack) +
                   (abs(frame.right - next.right) <= kEdgeSlack) + (abs(frame.bottom - next.bottom) <= kEdgeSlack);
  return kept == 3 && next.pixels >= kGrowth * frame.pixels;
}

// Whether the program has ended, without reaping it: its /proc entry is still
// needed for its peak memory.
bool Ended(pid_t pid) {
  siginfo_t info{};
  return waitid(P_PID, pid, &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid;
}

long PeakKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// Ends the program and everything it started in its process group, and
// returns its resource usage.
rusage Stop(pid_t pid) {
  kill(-pid, SIGTERM);
  for (int i = 0; i < 200 && !Ended(pid); ++i) usleep(10000);
  kill(-pid, SIGKILL);
  rusage usage{};
  int status;
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  return usage;
}

}  // namespace

int main(int argc, char** argv) {
  const char* cpus = nullptr;
  const char* colours = "13b76d,c42fa9,f2a10e,2a4de8";
  long timeout_ms = 30000;
  bool show_frames = false;
  int arg = 1;
  for (; arg < argc && strcmp(argv[arg], "--") != 0; ++arg) {
    if (strcmp(argv[arg], "--cpus") == 0 && arg + 1 < argc) {
      cpus = argv[++arg];
    } else if (strcmp(argv[arg], "--colours") == 0 && arg + 1 < argc) {
      colours = argv[++arg];
    } else if (strcmp(argv[arg], "--frames") == 0) {
      show_frames = true;
    } else if (strcmp(argv[arg], "--timeout") == 0 && arg + 1 < argc) {
      timeout_ms = strtol(argv[++arg], nullptr, 10);
    } else {
      fprintf(stderr, "usage: %s [--cpus LIST] [--colours RRGGBB,...] [--timeout MS] [--frames] -- PROGRAM [ARG...]\n",
              argv[0]);
      return 2;
    }
  }
  if (arg + 1 >= argc) Fail("no-program");
  char** program = argv + arg + 1;
  const std::vector<Rgb> picture = ParseColours(colours);

  // The program is forked before this watcher connects or maps the screen,
  // so the child holds as little as possible until its exec. It waits for
  // the word, takes the CPUs it is given (as taskset does), notes the time
  // and execs; its exec closes the stamp pipe, or it writes why it failed.
  int go[2], stamp[2];
  if (pipe2(go, O_CLOEXEC) != 0 || pipe2(stamp, O_CLOEXEC) != 0) Fail("pipe");
  const pid_t pid = fork();
  if (pid < 0) Fail("fork");
  if (pid == 0) {
    setpgid(0, 0);
    char word;
    if (read(go[0], &word, 1) != 1) _exit(127);
    if (cpus) {
      const cpu_set_t set = ParseCpus(cpus);
      if (sched_setaffinity(0, sizeof set, &set) != 0) _exit(127);
    }
    const int64_t start = Now();
    if (write(stamp[1], &start, sizeof start) != sizeof start) _exit(127);
    execvp(program[0], program);
    const int error = errno;
    if (write(stamp[1], &error, sizeof error) != sizeof error) _exit(127);
    _exit(127);
  }
  setpgid(pid, pid);
  close(go[0]);
  close(stamp[1]);

  // Away from the program's CPUs when it has only some of them.
  if (cpus) {
    const cpu_set_t theirs = ParseCpus(cpus);
    cpu_set_t ours;
    CPU_ZERO(&ours);
    if (sched_getaffinity(0, sizeof ours, &ours) == 0) {
      for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &theirs)) CPU_CLR(cpu, &ours);
      }
      if (CPU_COUNT(&ours) > 0) sched_setaffinity(0, sizeof ours, &ours);
    }
  }

  Screen screen(picture);
  // What a program that ran before left on the screen goes once the server
  // has seen it end.
  for (int i = 0; Picture(screen.Read()); ++i) {
    if (i == 200) Fail("picture-on-screen-before-start");
    usleep(10000);
  }
  screen.TakeDamage();

  if (write(go[1], "g", 1) != 1) Fail("start");
  int64_t start = 0;
  if (read(stamp[0], &start, sizeof start) != sizeof start) Fail("start");
  int exec_error = 0;
  if (read(stamp[0], &exec_error, sizeof exec_error) == sizeof exec_error) {
    printf("status=error reason=exec errno=%d\n", exec_error);
    return 2;
  }

  std::vector<Frame> frames;
  const char* status = "timeout";
  int64_t first = 0, last_drawn = 0;
  pollfd watch{screen.fd(), POLLIN, 0};
  for (;;) {
    const int64_t now = Now();
    if (first && (now - last_drawn >= kQuietMs * 1000000 || now - first >= kSettleMaxMs * 1000000)) {
      status = "shown";
      break;
    }
    if (now - start >= timeout_ms * 1000000) break;
    if (Ended(pid)) {
      status = "exited";
      break;
    }
    poll(&watch, 1, 5);
    if (!screen.TakeDamage()) continue;
    frames.push_back(screen.Read());
    if (show_frames) {
      const Frame& frame = frames.back();
      fprintf(stderr, "frame %.3f ms: %ld pixels of %d colours in %d,%d-%d,%d, read in %.3f ms\n",
              (frame.at - start) / 1e6, frame.pixels, frame.colours, frame.left, frame.top, frame.right, frame.bottom,
              frame.read_ns / 1e6);
    }
    last_drawn = frames.back().at;
    if (!first && Picture(frames.back())) first = frames.back().at;
  }

  const long hwm = PeakKib(pid);
  const rusage usage = Stop(pid);
  // The first frame with the picture that the next one does not merely grow.
  const Frame* shown = nullptr;
  const Frame* any = nullptr;
  const long final_pixels = frames.empty() ? 0 : frames.back().pixels;
  int64_t reading = 0;
  for (size_t i = 0; i < frames.size(); ++i) {
    reading += frames[i].read_ns;
    if (!Picture(frames[i])) continue;
    if (!any) any = &frames[i];
    if (!shown && !(i + 1 < frames.size() && GrownFrom(frames[i], frames[i + 1]))) shown = &frames[i];
  }
  if (!shown) status = strcmp(status, "shown") == 0 ? "timeout" : status;
  printf(
      "status=%s start=%lld shown_ms=%.3f first_ms=%.3f pixels=%ld final_pixels=%ld frames=%zu read_ms=%.3f "
      "hwm_kib=%ld "
      "maxrss_kib=%ld\n",
      status, static_cast<long long>(start), shown ? (shown->at - start) / 1e6 : -1.0,
      any ? (any->at - start) / 1e6 : -1.0, shown ? shown->pixels : 0L, final_pixels, frames.size(), reading / 1e6, hwm,
      usage.ru_maxrss);
  return strcmp(status, "shown") == 0 ? 0 : 1;
}
