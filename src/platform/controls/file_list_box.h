// A list of the files of one folder whose names match a pattern, as the file
// list control of the forms run time gives it: bare names, no folders.
//
// On this platform the list holds the regular files of `Path` and symbolic
// links to regular files, leaves hidden (dot) files out, matches `Pattern` in
// any letter case ("*.bmp" lists cat.BMP) and orders the names as the
// desktop's file manager does: natural order, case-insensitive (file2 before
// file10).
#pragma once

#include <memory>
#include <string>

#include "platform/controls/control.h"
#include "platform/runtime/values.h"

namespace forms {

class FileListBox : public Control {
 public:
  FileListBox();
  ~FileListBox() override;
  // Starts with no folder and an empty list, never the working folder.
  void Create(Container& owner, Single left, Single top, Single width, Single height);

  // The folder as it was set ("" until one is set).
  std::string Path() const;
  // Raises 76 for a folder that is not there, is not a folder or is not an
  // absolute path (the program never lists whatever folder it was started
  // in), and 70 for one it may not read. A failed set keeps the old folder.
  void Path(const std::string& folder);

  // Wildcards * and ?, several patterns separated by ';'. "*.*" at first.
  std::string Pattern() const;
  void Pattern(const std::string& pattern);

  // Reads the folder again.
  void Refresh();

  // The number of names; raises 6 past 32767 like every 16-bit count.
  Integer ListCount() const;
  // The same count without the 16-bit limit, for folders of more names.
  Long ListCountLong() const;
  // The name at `index`, from 0, as the folder's bytes (which need not be
  // UTF-8); raises 381 outside the list.
  std::string List(Long index) const;

 private:
  struct Names;
  void ListIfStale() const;
  std::unique_ptr<Names> names_;
};

}  // namespace forms
