// Feeds arbitrary bytes to the hive's parser as a registry export. Besides
// what the sanitizers find, libFuzzer's time and memory limits catch any
// step that grows faster than the file. What it reads must hold together:
// the root is always there, and every key it finds has its parents; names
// keep their bytes through the text they are compared as.
#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "platform/runtime/native/qstring_bytes.h"
#include "platform/system/internal/registry_hive.h"

namespace {

// The key paths the input names in its section lines, up to a few, as the
// parser would look them up.
void CheckKeysOf(const forms::Hive& hive, QByteArrayView text) {
  int looked = 0;
  qsizetype at = 0;
  while (looked < 8 && at < text.size()) {
    qsizetype end = text.indexOf('\n', at);
    if (end < 0) end = text.size();
    const QByteArrayView line = text.sliced(at, end - at).trimmed();
    at = end + 1;
    constexpr QByteArrayView kRoot = "[HKEY_LOCAL_MACHINE\\";
    if (!line.startsWith(kRoot) || !line.endsWith(']')) continue;
    ++looked;
    const QByteArrayView below = line.sliced(kRoot.size(), line.size() - kRoot.size() - 1);
    const QString path = forms::TextOfBytes(std::string_view(below.data(), static_cast<std::size_t>(below.size())));
    if (hive.damaged() || !hive.Find(path)) continue;  // a damaged hive, or a path it refused
    // Its parents nearest the root and nearest the key: each look costs the
    // path's length, so looking at every parent of a deep key would cost
    // its square here.
    std::vector<qsizetype> cuts;
    for (qsizetype cut = path.indexOf('\\'); cut >= 0; cut = path.indexOf('\\', cut + 1)) cuts.push_back(cut);
    for (std::size_t k = 0; k < cuts.size(); ++k)
      if ((k < 4 || k + 4 >= cuts.size()) && !hive.Find(path.left(cuts[k]))) std::abort();  // a key without its parent
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  if (forms::BytesOfText(forms::TextOfBytes(bytes)) != bytes) std::abort();

  const QByteArrayView text(bytes.data(), static_cast<qsizetype>(size));
  const forms::Hive hive = forms::Hive::Parse(text, "HKEY_LOCAL_MACHINE");
  if (!hive.Find(QString())) std::abort();
  CheckKeysOf(hive, text);
  return 0;
}
