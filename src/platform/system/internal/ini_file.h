// Inside the layer: the settings file's text, in the INI dialect QSettings
// reads and writes (earlier versions of the program wrote it through
// QSettings). It is read here from bytes the store has checked, so that no
// file is opened by a parser, and edited in place, so that everything else in
// the file stays as it was, byte for byte.
//
// Values are the program's text: bytes, UTF-8 where they are text, and any
// bytes where they are a file's path; they are written as QSettings writes
// text, with bytes that are not UTF-8 left as they are.
#pragma once

#include <QString>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace forms {

class IniFile {
 public:
  // `bytes` must stay alive and unchanged as long as the result.
  static IniFile Parse(std::string_view bytes);

  // QSettings would report a format error: some line is neither a section,
  // a key with its value, a comment nor blank.
  bool damaged() const { return damaged_; }

  // The text QSettings would read for `key` in `section` ("Setting/Target"),
  // or nothing when the key is absent or holds another type (a list, a byte
  // array, a stored variant, a rectangle...). Where a value's bytes are not
  // UTF-8 they are given as they are, where QSettings would give U+FFFD.
  std::optional<std::string> Text(const std::string& section, const std::string& key) const;

  // The file's bytes with `key` in `section` set to the text `value`, and all
  // else as it was: the value replaced where the key stands, or a line added
  // to the section, or the section added at the end. Nothing when no edit
  // would read back so (a quote left open at the end of the file would take
  // in what came after it).
  std::optional<std::string> WithText(const std::string& section, const std::string& key,
                                      const std::string& value) const;

 private:
  struct Line {
    std::size_t begin = 0, end = 0;  // the line as QSettings reads it, without its line end
    std::size_t equals = 0;          // of a key's line: where its '=' is
  };
  struct Entry {
    QString fullKey;    // "section/key", as the file's escapes give it
    std::size_t order;  // QSettings takes the last of one key, section by section
    QString section;    // "" for [General], else the section's name and '/'
    Line line;
  };
  struct Section {
    QString name;         // as in Entry::section
    std::size_t lastEnd;  // where the last line in it, or its header, ends
  };

  const Entry* Winner(const QString& fullKey) const;
  std::string_view ValueOf(const Entry& entry) const;
  bool SameExceptFor(const IniFile& edited, const QString& fullKey) const;

  std::string_view bytes_;
  std::vector<Entry> entries_;
  std::vector<Section> sections_;  // every header, in file order
  bool damaged_ = false;
};

// How QSettings writes the text `value` after a key's '=': escapes, quotes
// and the '@' that keeps text from reading as a stored type.
std::string IniEscapedText(const std::string& value);

}  // namespace forms
