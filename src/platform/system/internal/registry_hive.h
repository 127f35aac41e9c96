// Inside the layer: one root key of the registry read from its text export
// (REGEDIT4). Key and value names compare case-insensitively, as the registry
// does. A file that is not a whole, well-formed export reads as no keys at all.
#pragma once

#include "platform/internal_only.h"

#include <QByteArray>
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
  static Hive Parse(const QByteArray& text, const QString& root);

  // The key below the root ("" is the root itself), or nullptr when absent.
  const HiveValues* Find(const QString& keyPath) const;
  bool damaged() const { return damaged_; }

 private:
  Hive();
  std::map<QString, HiveValues> keys_;  // by case-folded path below the root
  bool damaged_ = false;
};

}  // namespace forms
