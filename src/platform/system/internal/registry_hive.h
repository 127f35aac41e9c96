// Inside the layer: one root key of the registry read from its text export
// (REGEDIT4). Key and value names compare case-insensitively, as the registry
// does. A file that is not a whole, well-formed export reads as no keys at all.
// Reading takes time and memory in proportion to the file.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <cstdint>
#include <map>
#include <vector>

namespace forms {

struct HiveValue {
  std::int32_t type = 0;
  std::vector<std::uint8_t> bytes;  // as the registry stores them: text with its terminating zero
};

using HiveValues = std::map<QString, HiveValue>;  // by case-folded name; "" is the default value

class Hive {
 public:
  // `root` is the root key's name as the export writes it ("HKEY_LOCAL_MACHINE");
  // sections of other roots are left out.
  static Hive Parse(QByteArrayView text, const QString& root);

  // The key below the root ("" is the root itself), or nullptr when absent.
  // A key named in the file implies its parents, which hold no values.
  const HiveValues* Find(const QString& keyPath) const;
  bool damaged() const { return damaged_; }

 private:
  Hive();
  // Only the keys the file names, by case-folded path below the root: the
  // parents are found from them, so a key nested n deep costs its path's
  // length and not n paths.
  std::map<QString, HiveValues> keys_;
  bool damaged_ = false;
};

}  // namespace forms
