// A menu title or item. Captions carry their access key ("ファイル(&F)");
// a caption of "-" is a separator. Checked shows a check mark; a click never
// changes it by itself, the handler does.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace forms {

class Container;

class Menu {
 public:
  Menu();
  ~Menu();
  Menu(const Menu&) = delete;
  Menu& operator=(const Menu&) = delete;

  void Create(Container& owner, const std::string& caption);  // a title on the menu bar
  void Create(Menu& parent, const std::string& caption);      // an item of a title

  std::string Caption() const;
  bool Checked() const;
  void Checked(bool on);
  bool Enabled() const;
  void Enabled(bool on);
  void OnClick(std::function<void()> handler);

  struct Native;
  Native* native() const { return native_.get(); }

 private:
  friend struct ControlAccess;
  void Detach();
  std::unique_ptr<Native> native_;
};

}  // namespace forms
