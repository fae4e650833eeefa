#pragma once
// The state of a text field instance: what it shows and how it is laid out.
#include <string>

#include "swf/display/TextLayout.h"

namespace swf {

struct TextFieldState {
  const EditText* def = nullptr;
  // The script values the layout was made from, to see when they change.
  std::string text, html, bound;
  bool hasBound = false;
  TextLayout layout;
};

}  // namespace swf
