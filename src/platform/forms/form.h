// A window of the layer. The C++ object lives for the whole run;
// its window exists only while it is loaded. Loading builds the controls at
// their design values (`Design`) and runs `Form_Load`; unloading destroys the
// window, so the next load starts from the design again.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/controls/control.h"
#include "platform/runtime/values.h"

namespace forms {

enum class BorderStyle {
  Sizable,      // the usual frame with minimise and maximise buttons
  FixedDialog,  // cannot be resized, no minimise/maximise, no task-bar entry
};

struct FormDesign {
  std::string caption;
  Single clientWidth = 0;   // twips
  Single clientHeight = 0;  // twips
  Single clientLeft = 0;    // twips, where the client area first stands
  Single clientTop = 0;
  BorderStyle border = BorderStyle::Sizable;
};

class Form : public Container {
 public:
  explicit Form(FormDesign design);
  virtual ~Form();
  Site* site() const override;
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  std::string Caption() const;
  void Caption(const std::string& caption);

  // Outer frame, in twips. A value set is read back unrounded.
  Single Left() const;
  void Left(Single twips);
  Single Top() const;
  void Top(Single twips);
  Single Width() const;
  void Width(Single twips);
  Single Height() const;
  void Height(Single twips);

  // The client area (below the menu bar), in twips; 0 x 0 while minimised.
  Single ScaleWidth() const;
  Single ScaleHeight() const;

  Integer MousePointer() const;
  void MousePointer(Integer pointer);

  // Modeless; loads the window first when it is not loaded, else brings it to the front.
  void Show();
  // Prints the client area on the default printer.
  void PrintForm();

  bool IsLoaded() const;

  struct Native;  // the Qt side; inside the layer only
  Native* native() const { return native_.get(); }

 protected:
  // Builds the controls and menus at their design values.
  virtual void Design() {}
  virtual void Form_Load() {}
  virtual void Form_Resize() {}
  virtual void Form_QueryUnload(Integer& Cancel, Integer UnloadMode) {
    (void)Cancel;
    (void)UnloadMode;
  }

 private:
  friend void Load(Form& form);
  friend void Unload(Form& form);
  friend struct FormAccess;

  FormDesign design_;
  std::unique_ptr<Native> native_;
  Integer mousePointer_ = 0;
};

// Loads a window without showing it (runs Design and Form_Load once).
void Load(Form& form);
// Asks Form_QueryUnload, then destroys the window. A window that is not
// loaded is left alone. The program ends when its last window is unloaded.
void Unload(Form& form);

struct FormsCollection {
  int Count() const;  // loaded windows
};
extern FormsCollection Forms;

}  // namespace forms
