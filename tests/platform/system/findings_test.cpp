// Every input the fuzzers of the registry hive and of the settings file found
// (each file in findings/hive/ and findings/settings/, whatever its name):
// a hive keeps its root and the keys it holds keep their parents; where a
// settings file, however damaged, can take one of the program's keys set
// anew in place, it reads back what was set, the other keys as they were.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cctype>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/internal/ini_file.h"
#include "platform/system/internal/registry_hive.h"

namespace {

std::vector<std::string> FindingsOf(const char* target) {
  std::vector<std::string> paths;
  const QDir folder(QString(PIXMORA_FINDINGS_DIR "/") + target);
  for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
    paths.push_back(folder.filePath(name).toStdString());
  return paths;
}

QByteArray Bytes(const std::string& path) {
  QFile file(QString::fromStdString(path));
  EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path;
  return file.readAll();
}

std::string RowName(const testing::TestParamInfo<std::string>& row) {
  std::string name = row.param.substr(row.param.find_last_of('/') + 1);
  std::replace_if(
      name.begin(), name.end(), [](unsigned char c) { return !std::isalnum(c); }, '_');
  return name;
}

class HiveFinding : public testing::TestWithParam<std::string> {};

TEST_P(HiveFinding, KeepsItsRootAndEachKeyItsParent) {
  const QByteArray text = Bytes(GetParam());
  const forms::Hive hive = forms::Hive::Parse(text, "HKEY_LOCAL_MACHINE");
  ASSERT_TRUE(hive.Find(QString()));
  for (const QByteArray& line : text.split('\n')) {
    const QByteArray trimmed = line.trimmed();
    constexpr char kRoot[] = "[HKEY_LOCAL_MACHINE\\";
    if (hive.damaged() || !trimmed.startsWith(kRoot) || !trimmed.endsWith(']')) continue;
    const QString path = QString::fromUtf8(trimmed.mid(sizeof kRoot - 1).chopped(1));
    if (!hive.Find(path)) continue;
    const qsizetype parent = path.lastIndexOf('\\');
    if (parent > 0) {
      EXPECT_TRUE(hive.Find(path.left(parent))) << path.left(parent).toStdString();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzzers, HiveFinding, testing::ValuesIn(FindingsOf("hive")), RowName);

class SettingsFinding : public testing::TestWithParam<std::string> {};

TEST_P(SettingsFinding, TakesEachKeySetAnewAndKeepsTheOthers) {
  const QByteArray bytes = Bytes(GetParam());
  const forms::IniFile file = forms::IniFile::Parse(std::string_view(bytes.constData(), bytes.size()));
  const char* const keys[] = {"Target", "Preview", "Folder"};
  for (const char* key : keys) {
    const std::optional<std::string> edited = file.WithText("Setting", key, "1");
    if (!edited) continue;  // no edit would read back so
    const forms::IniFile after = forms::IniFile::Parse(*edited);
    EXPECT_FALSE(after.damaged()) << key;
    for (const char* other : keys) {
      EXPECT_EQ(after.Text("Setting", other),
                other == key ? std::optional<std::string>("1") : file.Text("Setting", other))
          << key << ", " << other;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Fuzzers, SettingsFinding, testing::ValuesIn(FindingsOf("settings")), RowName);

}  // namespace
