// Feeds arbitrary bytes to the settings file's reader and its in-place edit,
// and checks them against QSettings, which wrote the file in earlier
// versions and is the reference for reading it:
// - as a file: when it is UTF-8 (all QSettings ever wrote), each of the
//   program's keys reads as QSettings reads it, damage included, but for
//   bytes kept where Qt would not keep them;
// - as a file: setting a key, where it can be done, reads back as the value
//   set, with the other keys as they were;
// - as a value: written after '=', it reads back exactly, here and through
//   QSettings.
// A stored variant (@Variant, @DateTime) is left out of the comparison: the
// reader takes one for another type without looking inside it.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QVariant>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "platform/runtime/native/qstring_bytes.h"
#include "platform/system/internal/ini_file.h"

namespace {

constexpr const char* kKeys[] = {"Target", "Preview", "Folder"};

// Ends the run, naming the property that failed.
#define Require(x)                                     \
  do {                                                 \
    if (!(x)) {                                        \
      fprintf(stderr, "FAILED %d %s\n", __LINE__, #x); \
      std::abort();                                    \
    }                                                  \
  } while (0)

// QSettings's reading of the program's keys in section "Setting", as earlier
// versions took it: no text for another type or a missing key.
struct Reference {
  bool damaged = false;
  std::optional<std::string> text[3];
};

Reference ReadWithQSettings(std::string_view bytes) {
  static QTemporaryDir dir;
  static const QByteArray path = (dir.path() + "/reference.conf").toLocal8Bit();
  static long stamp = 1000000000;
  const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  Require(fd >= 0 && ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()));
  ::close(fd);
  // QSettings parses a file again only when its size or time has changed.
  const timespec times[2] = {{stamp, 0}, {stamp, 0}};
  ++stamp;
  ::utimensat(AT_FDCWD, path.constData(), times, 0);

  Reference reference;
  QSettings settings(QString::fromLocal8Bit(path), QSettings::IniFormat);
  (void)settings.allKeys();
  reference.damaged = settings.status() == QSettings::FormatError;
  for (int i = 0; i < 3; ++i) {
    const QVariant value = settings.value(QString("Setting/") + kKeys[i]);
    if (value.typeId() == QMetaType::QString) reference.text[i] = value.toString().toStdString();
  }
  return reference;
}

// The same text, but for bytes kept: where Qt's reading of a value meets
// plain text that is not UTF-8, or an escape that cuts a character, the
// reader keeps the value's bytes (which then are not UTF-8) where Qt gives
// U+FFFD or moves the character.
bool SameText(const std::optional<std::string>& read, const std::optional<std::string>& reference) {
  return read == reference || (read && reference && !forms::IsUtf8(*read));
}

bool HoldsAStoredVariant(std::string_view bytes) {
  return bytes.find("@Variant(") != std::string_view::npos || bytes.find("@DateTime(") != std::string_view::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const bool utf8 = forms::IsUtf8(bytes);
  const forms::IniFile file = forms::IniFile::Parse(bytes);
  std::optional<std::string> read[3];
  for (int i = 0; i < 3; ++i) read[i] = file.Text("Setting", kKeys[i]);

  if (utf8 && !HoldsAStoredVariant(bytes)) {
    const Reference reference = ReadWithQSettings(bytes);
    Require(reference.damaged == file.damaged());
    for (int i = 0; i < 3; ++i) Require(file.damaged() || SameText(read[i], reference.text[i]));
  }

  // Every key set in turn to a value cut from the input.
  const std::string value(bytes.substr(size / 2, 40));
  for (int i = 0; i < 3; ++i) {
    const std::optional<std::string> edited = file.WithText("Setting", kKeys[i], value);
    if (!edited) continue;
    const forms::IniFile after = forms::IniFile::Parse(*edited);
    Require(!after.damaged());
    for (int j = 0; j < 3; ++j) Require(after.Text("Setting", kKeys[j]) == (i == j ? value : read[j]));
  }

  if (size <= 512) {
    const std::string written = "[Setting]\nFolder=" + forms::IniEscapedText(std::string(bytes)) + "\n";
    Require(forms::IniFile::Parse(written).Text("Setting", "Folder") == std::string(bytes));
    if (utf8) Require(ReadWithQSettings(written).text[2] == std::string(bytes));
  }
  return 0;
}
