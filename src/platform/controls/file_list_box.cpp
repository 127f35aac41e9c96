#include "platform/controls/file_list_box.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCollator>
#include <QDir>
#include <QListView>
#include <QLocale>
#include <QRegularExpression>
#include <QStringListModel>
#include <algorithm>
#include <vector>

#include "platform/controls/native/control_native.h"
#include "platform/runtime/errors.h"

namespace forms {

namespace {
// A name as the folder holds it, and as text to match, sort and show.
struct Entry {
  std::string bytes;
  QString text;
};
}  // namespace

struct FileListBox::Names {
  std::string path;
  std::string pattern = "*.*";
  std::vector<Entry> list;
  bool stale = false;
};

namespace {

QListView* ViewOf(const Control& c) {
  return c.native() ? static_cast<QListView*>(c.native()->widget.data()) : nullptr;
}

// Numeric collation needs a real locale: the collator of the "C" locale
// compares code units only, which would put file10 before file2 whenever the
// program runs without a language set.
QCollator NaturalOrder() {
  const QLocale system;
  QCollator collator(system.language() == QLocale::C ? QLocale(QLocale::English, QLocale::UnitedStates) : system);
  collator.setNumericMode(true);
  collator.setCaseSensitivity(Qt::CaseInsensitive);
  return collator;
}

void SortNaturally(std::vector<Entry>& names) {
  // One sort key per name: comparing keys is far cheaper than collating
  // the names again at each of the sort's comparisons.
  const QCollator collator = NaturalOrder();
  std::vector<std::pair<QCollatorSortKey, std::size_t>> keyed;
  keyed.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) keyed.emplace_back(collator.sortKey(names[i].text), i);
  std::sort(keyed.begin(), keyed.end(), [&](const auto& a, const auto& b) {
    const int byKey = a.first.compare(b.first);
    // Names equal to the collator (cat.bmp, CAT.bmp; f1, f01; two names
    // that differ only in bytes that are not UTF-8) still get one fixed order.
    return byKey != 0 ? byKey < 0 : names[a.second].bytes < names[b.second].bytes;
  });
  std::vector<Entry> sorted;
  sorted.reserve(names.size());
  for (const auto& k : keyed) sorted.push_back(std::move(names[k.second]));
  names = std::move(sorted);
}

// Whether this process may list `folder` and look at its entries, asked of
// the file system itself with the identity it opens files with: the
// permission bits alone do not tell (root, access lists, a changed
// file-system identity).
bool MayList(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  ::close(fd);
  return ::faccessat(AT_FDCWD, folder.c_str(), X_OK, AT_EACCESS) == 0;
}

// Whether entry `name` of the open folder `folder` is a regular file or a
// link to one. The entry's type comes with its name on most file systems;
// only links, and entries of file systems that do not give a type, cost a
// look at the file itself.
bool IsRegularFile(int folder, const dirent& entry) {
  if (entry.d_type == DT_REG) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat info;
  return ::fstatat(folder, entry.d_name, &info, 0) == 0 && S_ISREG(info.st_mode);
}

std::vector<Entry> ListFolder(const std::string& path, const std::string& pattern) {
  if (path.empty()) return {};
  std::vector<QRegularExpression> filters;
  for (const QString& p : QDir::nameFiltersFromString(QString::fromStdString(pattern)))
    filters.push_back(QRegularExpression::fromWildcard(p, Qt::CaseInsensitive));
  DIR* folder = ::opendir(path.c_str());
  if (!folder) return {};
  // Regular files and links to them; no dot files, folders, broken links,
  // devices or pipes. The name is kept as the folder's bytes, which are what
  // opens the file; the text, where a byte that is not UTF-8 shows as U+FFFD,
  // is only matched, sorted and shown.
  std::vector<Entry> names;
  while (const dirent* entry = ::readdir(folder)) {
    if (entry->d_name[0] == '.') continue;
    Entry name{entry->d_name, QString::fromUtf8(entry->d_name)};
    if (std::none_of(filters.begin(), filters.end(),
                     [&](const QRegularExpression& f) { return f.match(name.text).hasMatch(); }))
      continue;
    if (IsRegularFile(::dirfd(folder), *entry)) names.push_back(std::move(name));
  }
  ::closedir(folder);
  SortNaturally(names);
  return names;
}

}  // namespace

FileListBox::FileListBox() : names_(std::make_unique<Names>()) {}
FileListBox::~FileListBox() = default;

void FileListBox::Create(Container& owner, Single left, Single top, Single width, Single height) {
  *names_ = Names{};
  auto* view = new QListView(owner.site()->clientArea());
  view->setUniformItemSizes(true);  // lays out a long list without measuring every row
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setModel(new QStringListModel(view));
  ControlAccess::Attach(*this, owner, view, left, top, width, height);
}

std::string FileListBox::Path() const { return names_->path; }

void FileListBox::Path(const std::string& folder) {
  struct stat info;
  if (folder.empty() || folder[0] != '/' || folder.find('\0') != std::string::npos ||
      ::stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    Raise(kErrPathNotFound);
  if (!MayList(folder)) Raise(kErrPermissionDenied);
  names_->path = folder;
  names_->stale = true;
}

std::string FileListBox::Pattern() const { return names_->pattern; }

void FileListBox::Pattern(const std::string& pattern) {
  names_->pattern = pattern;
  names_->stale = true;
}

void FileListBox::Refresh() {
  names_->stale = true;
  ListIfStale();
}

void FileListBox::ListIfStale() const {
  if (!names_->stale) return;
  names_->list = ListFolder(names_->path, names_->pattern);
  names_->stale = false;
  if (QListView* view = ViewOf(*this)) {
    QStringList shown;
    shown.reserve(static_cast<qsizetype>(names_->list.size()));
    for (const Entry& entry : names_->list) shown.append(entry.text);
    static_cast<QStringListModel*>(view->model())->setStringList(shown);
  }
}

Integer FileListBox::ListCount() const { return ListCountLong(); }

Long FileListBox::ListCountLong() const {
  ListIfStale();
  return static_cast<Long>(names_->list.size());
}

std::string FileListBox::List(Long index) const {
  ListIfStale();
  if (index < 0 || static_cast<std::size_t>(index) >= names_->list.size()) Raise(kErrInvalidPropertyIndex);
  return names_->list[static_cast<std::size_t>(index)].bytes;
}

}  // namespace forms
