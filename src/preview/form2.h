// The thumbnail preview: the bitmaps of one folder ten at a time, in two
// rows of five slots, with the next-page and previous-page buttons below.
#pragma once

#include <string>

#include "platform/forms.h"

namespace pixmora {

class Form2Type : public forms::Form {
 public:
  Form2Type();

  // The members of Command1.
  static constexpr int kNextPage = 0;
  static constexpr int kPreviousPage = 1;

  forms::ControlArray<forms::Image, 10> Image1;           // slots 0-4 top row, 5-9 bottom row
  forms::ControlArray<forms::CommandButton, 2> Command1;  // kNextPage, kPreviousPage
  forms::FileListBox File1;                               // the folder's bitmaps; never shown

  void Form_Load() override;
  void Form_Resize() override;
  void Command1_Click(forms::Integer Index);
  void Image1_Click(forms::Integer Index);

 protected:
  void Design() override;

 private:
  std::string SlotPath(forms::Long listIndex) const;
};

extern Form2Type Form2;

}  // namespace pixmora
