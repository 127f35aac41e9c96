/*
 * Serialises bitmap, icon and PNG bytes into growing vectors, so a test can state each header
 * field, even an inconsistent one. Bitmap and icon fields go through the little-endian Put
 * helpers, PNG fields through the big-endian ones. A bitmap is assembled as info header, masks and
 * palette first, because the pixel offset depends on their length; sizes known only at the end are
 * patched in afterwards. Icon images reuse that assembly and drop its file header before being
 * wrapped in a directory.
 */
#include "fixture_writer.h"

#include <fstream>
#include <stdexcept>

namespace bmp_test {

// Low byte first; bits above the low 16 are dropped.
void Put16(Bytes& b, std::uint32_t v) {
  b.push_back(v & 0xFF);
  b.push_back((v >> 8) & 0xFF);
}

void Put32(Bytes& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Rounds the row's bits up to whole 32-bit words: 37 pixels of 24 bits are 888 bits, so 28 words
// or 112 bytes.
std::size_t RowBytes(int width, int bits_per_pixel) {
  return (static_cast<std::size_t>(width) * bits_per_pixel + 31) / 32 * 4;
}

Bytes AssembleBitmap(const BitmapHeaders& headers, const Bytes& pixels) {
  Bytes info;
  Put32(info, headers.header_size);
  if (headers.header_size == 12) {
    Put16(info, static_cast<std::uint32_t>(headers.width));
    Put16(info, static_cast<std::uint32_t>(headers.height));
    Put16(info, 1);
    Put16(info, headers.bits_per_pixel);
  } else {
    Put32(info, static_cast<std::uint32_t>(headers.width));
    // A negative height becomes its two's complement, so -1 is stored as four 0xFF bytes.
    Put32(info, static_cast<std::uint32_t>(headers.height));
    Put16(info, 1);
    Put16(info, headers.bits_per_pixel);
    Put32(info, headers.compression);
    Put32(info, headers.size_image);
    Put32(info, 2835);
    Put32(info, 2835);
    Put32(info, headers.clr_used);
    Put32(info, 0);
    for (int i = 0; i < 4; ++i) Put32(info, headers.masks[i]);
    Put32(info, headers.cs_type);
    info.resize(std::max<std::size_t>(info.size(), 124), 0);
    // Cuts or zero-fills to the declared size. The fields above take 60 bytes, so a 40-byte header
    // loses the masks and colour space, 52 keeps three masks and 56 all four.
    info.resize(headers.header_size, 0);
  }
  for (int i = 0; i < headers.extra_masks; ++i) Put32(info, headers.masks[i]);
  for (const Rgba& c : headers.palette) {
    info.push_back(c.b);
    info.push_back(c.g);
    info.push_back(c.r);
    // Palette entries take three bytes after a 12-byte header and four after the others.
    if (headers.header_size != 12) info.push_back(0);
  }

  const std::size_t natural_offset = 14 + info.size();
  const std::size_t off_bits = headers.off_bits < 0 ? natural_offset : static_cast<std::size_t>(headers.off_bits);
  Bytes file;
  file.push_back('B');
  file.push_back('M');
  Put32(file, 0);  // size, set below
  Put32(file, 0);
  Put32(file, static_cast<std::uint32_t>(off_bits));
  file.insert(file.end(), info.begin(), info.end());
  // An offset beyond the palette leaves a gap of 0xEE bytes; a smaller one cuts off what was
  // already written there.
  if (off_bits > file.size())
    file.resize(off_bits, 0xEE);
  else
    file.resize(off_bits);  // pixels may overlap the palette when asked
  file.insert(file.end(), pixels.begin(), pixels.end());
  if (!headers.profile.empty() && headers.header_size >= 124) {
    // The profile offset counts from the info header, hence the 14 bytes less. It must be taken
    // before the profile is appended.
    const std::size_t at = file.size() - 14;
    for (int i = 0; i < 4; ++i) {
      file[14 + 112 + i] = (at >> (8 * i)) & 0xFF;
      file[14 + 116 + i] = (headers.profile.size() >> (8 * i)) & 0xFF;
    }
    file.insert(file.end(), headers.profile.begin(), headers.profile.end());
  }
  // Measured last so that the stored size includes the profile.
  const std::size_t size = file.size();
  for (int i = 0; i < 4; ++i) file[2 + i] = (size >> (8 * i)) & 0xFF;
  return file;
}

Bytes IconOf(const Bytes& image, int width, int height) {
  Bytes file;
  Put16(file, 0);  // reserved
  Put16(file, 1);  // an icon
  Put16(file, 1);  // of one image
  // 256 is written as 0.
  file.push_back(static_cast<std::uint8_t>(width & 0xFF));
  file.push_back(static_cast<std::uint8_t>(height & 0xFF));
  file.push_back(0);  // no palette
  file.push_back(0);
  Put16(file, 1);   // planes
  Put16(file, 32);  // bits per pixel
  Put32(file, static_cast<std::uint32_t>(image.size()));
  // The size is read before this field is appended: 18 bytes so far plus these 4 put the image at
  // 22.
  Put32(file, static_cast<std::uint32_t>(file.size() + 4));
  file.insert(file.end(), image.begin(), image.end());
  return file;
}

Bytes IconBitmap(BitmapHeaders headers, const Bytes& pixels, const Bytes& mask) {
  // Colour and mask rows count together, so a picture 5 high declares 10. The headers are a copy,
  // and the caller's stay unchanged.
  headers.height *= 2;
  Bytes rows = pixels;
  rows.insert(rows.end(), mask.begin(), mask.end());
  Bytes image = AssembleBitmap(headers, rows);
  image.erase(image.begin(), image.begin() + 14);  // no file header
  return image;
}

namespace {

std::uint32_t Crc32(const std::uint8_t* p, std::size_t n) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= p[i];
    // The subtraction gives all ones when the low bit is set and zero otherwise, so the polynomial
    // is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  return ~crc;
}

void PutBig32(Bytes& b, std::uint32_t v) {
  for (int shift : {24, 16, 8, 0}) b.push_back(static_cast<std::uint8_t>(v >> shift));
}

// The length counts the data alone, while the checksum covers type and data; `type` must have at
// least four characters.
void PutChunk(Bytes& png, const char* type, const Bytes& data) {
  PutBig32(png, static_cast<std::uint32_t>(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  PutBig32(png, Crc32(png.data() + start, png.size() - start));
}

}  // namespace

Bytes PngDeclaring(std::uint32_t width, std::uint32_t height) {
  Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBig32(header, width);
  PutBig32(header, height);
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA, deflate, no interlace
  PutChunk(png, "IHDR", header);
  PutChunk(png, "IDAT", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01});  // an empty deflate stream
  PutChunk(png, "IEND", {});
  return png;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open also leaves the stream in a failed state, so this check covers it too.
  if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace bmp_test
