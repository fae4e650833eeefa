#pragma once
// The state of a text field instance: what it shows and how it is laid out.
#include <memory>
#include <string>
#include <vector>

#include "swf/display/TextLayout.h"

namespace swf {

struct TextFieldState {
  const EditText* def = nullptr;
  // The instance's own copy of its definition, which scripts change
  // (multiline, wordWrap, embedFonts, password, type), and the format new
  // text takes; dirty asks for a new layout of the same text.
  std::shared_ptr<EditText> own;
  TextFormat format;
  bool dirty = false;
  // The script values the layout was made from, to see when they change.
  std::string text, html, bound;
  bool hasBound = false;
  // Whether the text came from HTML, and whether a new style sheet asks for
  // that HTML to be read again.
  bool fromHtml = false, restyle = false;
  // The HTML the text last came from, as given.
  std::string source;
  // Frame and fill: a field defined with a border starts with both.
  bool border = false, background = false;
  Rgba borderColor{0, 0, 0, 255}, backgroundColor{255, 255, 255, 255};
  // The text as laid out: runs of characters, each in its own format.
  std::vector<TextSpan> spans;
  // How the box follows its text: 0 not, 1 left edge kept, 2 centre kept, 3 right edge kept.
  std::uint8_t autoSize = 0;
  TextLayout layout;
  // Text entry: whether the field has the keyboard focus, and how many
  // characters lie before its caret.
  bool focused = false;
  std::size_t caret = 0;
};

}  // namespace swf
