// LD_PRELOAD probe: the first time a program sends pixels to the X server
// (Qt's backing store flushes through one of these three calls), it writes
// "<CLOCK_MONOTONIC ns> <drawable> <width> <height>" to $FIRST_PAINT_STAMP,
// then passes every call on unchanged.
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

struct xcb_connection_t;
struct xcb_void_cookie_t {
  unsigned int sequence;
};

namespace {

std::atomic<bool> stamped{false};

void Stamp(uint32_t drawable, unsigned width, unsigned height) {
  if (stamped.exchange(true)) return;
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  const char* path = getenv("FIRST_PAINT_STAMP");
  if (!path) return;
  char line[96];
  const int n = snprintf(line, sizeof line, "%lld %u %u %u\n",
                         static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec, drawable, width, height);
  const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (write(fd, line, n) != n) {
    // Nothing to do: the runner reports a missing stamp.
  }
  close(fd);
}

// Qt loads its X11 platform plugin, and with it these libraries, privately:
// look the call up in the library itself when the global search misses it.
template <typename F>
F Next(const char* name, const char* library) {
  void* next = dlsym(RTLD_NEXT, name);
  if (!next) {
    if (void* handle = dlopen(library, RTLD_LAZY | RTLD_NOLOAD)) next = dlsym(handle, name);
  }
  if (!next) abort();
  return reinterpret_cast<F>(next);
}

}  // namespace

extern "C" {

xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, uint32_t drawable, uint32_t gc, uint16_t total_width,
                                    uint16_t total_height, uint16_t src_x, uint16_t src_y, uint16_t src_width,
                                    uint16_t src_height, int16_t dst_x, int16_t dst_y, uint8_t depth, uint8_t format,
                                    uint8_t send_event, uint32_t shmseg, uint32_t offset) {
  static auto next = Next<decltype(&xcb_shm_put_image)>("xcb_shm_put_image", "libxcb-shm.so.0");
  xcb_void_cookie_t cookie = next(c, drawable, gc, total_width, total_height, src_x, src_y, src_width, src_height,
                                  dst_x, dst_y, depth, format, send_event, shmseg, offset);
  Stamp(drawable, src_width, src_height);
  return cookie;
}

xcb_void_cookie_t xcb_put_image(xcb_connection_t* c, uint8_t format, uint32_t drawable, uint32_t gc, uint16_t width,
                                uint16_t height, int16_t dst_x, int16_t dst_y, uint8_t left_pad, uint8_t depth,
                                uint32_t data_len, const uint8_t* data) {
  static auto next = Next<decltype(&xcb_put_image)>("xcb_put_image", "libxcb.so.1");
  xcb_void_cookie_t cookie =
      next(c, format, drawable, gc, width, height, dst_x, dst_y, left_pad, depth, data_len, data);
  Stamp(drawable, width, height);
  return cookie;
}

xcb_void_cookie_t xcb_copy_area(xcb_connection_t* c, uint32_t src, uint32_t dst, uint32_t gc, int16_t src_x,
                                int16_t src_y, int16_t dst_x, int16_t dst_y, uint16_t width, uint16_t height) {
  static auto next = Next<decltype(&xcb_copy_area)>("xcb_copy_area", "libxcb.so.1");
  xcb_void_cookie_t cookie = next(c, src, dst, gc, src_x, src_y, dst_x, dst_y, width, height);
  Stamp(dst, width, height);
  return cookie;
}

}  // extern "C"
