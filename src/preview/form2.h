// The thumbnail preview window.
#pragma once

#include "platform/forms.h"

namespace pixmora {

class Form2Type : public forms::Form {
 public:
  Form2Type();
};

extern Form2Type Form2;

}  // namespace pixmora
