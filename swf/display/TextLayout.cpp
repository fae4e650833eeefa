#include "swf/display/TextLayout.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "swf/Utf8.h"
#include "swf/display/DeviceFonts.h"

namespace swf {

namespace {

// Decodes UTF-8; a broken sequence gives U+FFFD for its first byte.
std::u32string Decode(const std::string& s) {
  std::u32string out;
  out.reserve(std::min(s.size(), kMaxFieldChars));
  for (std::size_t i = 0; i < s.size() && out.size() < kMaxFieldChars;) {
    unsigned char c = static_cast<unsigned char>(s[i]);
    int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    char32_t v = n == 0 ? c : n == 1 ? (c & 0x1F) : n == 2 ? (c & 0x0F) : (c & 0x07);
    bool ok = n >= 0;
    for (int k = 1; ok && k <= n; ++k) {
      if (i + k >= s.size() || (static_cast<unsigned char>(s[i + k]) >> 6) != 2) ok = false;
      else v = (v << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
    }
    if (!ok) {
      out.push_back(0xFFFD);
      ++i;
      continue;
    }
    out.push_back(v);
    i += n + 1;
  }
  return out;
}

void Append(std::vector<TextSpan>& spans, const TextFormat& f, std::u32string text) {
  if (text.empty() || spans.size() >= kMaxTextSpans) return;
  spans.push_back({std::move(text), f});
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

// Attribute values of one tag: name="value", name='value' or name=value.
std::map<std::string, std::string> Attributes(const std::string& tag, std::size_t from) {
  std::map<std::string, std::string> out;
  std::size_t i = from;
  while (i < tag.size()) {
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    std::size_t n0 = i;
    while (i < tag.size() && tag[i] != '=' && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    std::string name = Lower(tag.substr(n0, i - n0));
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    if (i >= tag.size() || tag[i] != '=') {
      if (!name.empty()) out[name] = "";
      if (i < tag.size() && tag[i] != '=') continue;
      break;
    }
    ++i;
    while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
    std::string value;
    if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
      char q = tag[i++];
      std::size_t v0 = i;
      while (i < tag.size() && tag[i] != q) ++i;
      value = tag.substr(v0, i - v0);
      if (i < tag.size()) ++i;
    } else {
      std::size_t v0 = i;
      while (i < tag.size() && !std::isspace(static_cast<unsigned char>(tag[i]))) ++i;
      value = tag.substr(v0, i - v0);
    }
    if (!name.empty()) out[name] = value;
  }
  return out;
}

std::string Entity(const std::string& name) {
  if (name == "lt") return "<";
  if (name == "gt") return ">";
  if (name == "amp") return "&";
  if (name == "quot") return "\"";
  if (name == "apos") return "'";
  if (name == "nbsp") return "\xC2\xA0";
  if (name.size() > 1 && name[0] == '#') {
    long v = name[1] == 'x' || name[1] == 'X' ? std::strtol(name.c_str() + 2, nullptr, 16)
                                                : std::strtol(name.c_str() + 1, nullptr, 10);
    if (v > 0 && v < 0x110000) {
      std::string out;
      AppendUtf8(static_cast<char32_t>(v), out);
      return out;
    }
  }
  return "&" + name + ";";
}

bool ParseColor(const std::string& v, Rgba& c) {
  if (v.size() != 7 || v[0] != '#') return false;
  char* end = nullptr;
  unsigned long x = std::strtoul(v.c_str() + 1, &end, 16);
  if (*end) return false;
  c = {static_cast<std::uint8_t>(x >> 16), static_cast<std::uint8_t>(x >> 8), static_cast<std::uint8_t>(x), 255};
  return true;
}

// Twips from an attribute in pixels; nothing when it is not a number.
bool Pixels(const std::string& v, double& out) {
  if (v.empty()) return false;
  char* end = nullptr;
  double d = std::strtod(v.c_str(), &end);
  if (end == v.c_str() || !std::isfinite(d)) return false;
  out = std::clamp(d, -10000.0, 10000.0) * 20;
  return true;
}

// A CSS length or size in pixels ("12", "12px", "12.5pt" read as pixels).
bool CssPixels(const std::string& v, double& out) {
  char* end = nullptr;
  double d = std::strtod(v.c_str(), &end);
  if (end == v.c_str() || !std::isfinite(d)) return false;
  out = std::clamp(d, -10000.0, 10000.0) * 20;
  return true;
}

// "fontSize" and "font-size" alike.
std::string CssName(const std::string& name) {
  std::string out;
  for (char c : name)
    if (c != '-') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

}  // namespace

void StyleRule::ApplyTo(TextFormat& f) const {
  if (face) f.face = *face;
  if (size) f.size = *size;
  if (color) f.color = *color;
  if (bold) f.bold = *bold;
  if (italic) f.italic = *italic;
  if (underline) f.underline = *underline;
  if (kerning) f.kerning = *kerning;
  if (align) f.align = *align;
  if (leftMargin) f.leftMargin = *leftMargin;
  if (rightMargin) f.rightMargin = *rightMargin;
  if (indent) f.indent = *indent;
  if (letterSpacing) f.letterSpacing = *letterSpacing;
  if (leading) f.leading = *leading;
}

StyleRule MakeStyleRule(const std::vector<std::pair<std::string, std::string>>& props) {
  StyleRule r;
  for (const auto& [rawName, rawValue] : props) {
    const std::string name = CssName(rawName), value = Lower(rawValue);
    double px;
    Rgba c;
    if (name == "color") {
      if (ParseColor(rawValue, c)) r.color = c;
    } else if (name == "fontfamily") {
      r.face = rawValue;
    } else if (name == "fontsize") {
      if (CssPixels(value, px)) r.size = std::clamp(px, 0.0, 2000.0 * 20);
    } else if (name == "fontweight") {
      if (value == "bold" || value == "normal") r.bold = value == "bold";
    } else if (name == "fontstyle") {
      if (value == "italic" || value == "normal") r.italic = value == "italic";
    } else if (name == "textdecoration") {
      if (value == "underline" || value == "none") r.underline = value == "underline";
    } else if (name == "kerning") {
      r.kerning = value == "true" || (!value.empty() && std::atof(value.c_str()) != 0);
    } else if (name == "textalign") {
      if (value == "left") r.align = 0;
      else if (value == "right") r.align = 1;
      else if (value == "center") r.align = 2;
      else if (value == "justify") r.align = 3;
    } else if (name == "marginleft") {
      if (CssPixels(value, px)) r.leftMargin = std::max(0.0, px);
    } else if (name == "marginright") {
      if (CssPixels(value, px)) r.rightMargin = std::max(0.0, px);
    } else if (name == "textindent") {
      if (CssPixels(value, px)) r.indent = px;
    } else if (name == "letterspacing") {
      if (CssPixels(value, px)) r.letterSpacing = px;
    } else if (name == "leading") {
      if (CssPixels(value, px)) r.leading = px;
    } else if (name == "display") {
      if (value == "inline") r.display = 0;
      else if (value == "block") r.display = 1;
      else if (value == "none") r.display = 2;
    }
  }
  return r;
}

std::u32string DecodeUtf8(const std::string& utf8) { return Decode(utf8); }

TextFormat FieldFormat(const EditText& e) {
  TextFormat f;
  f.size = e.height;
  f.color = e.color;
  f.align = e.align;
  f.leftMargin = e.leftMargin;
  f.rightMargin = e.rightMargin;
  // The tag's indent is signed, though read as a count.
  f.indent = static_cast<std::int16_t>(e.indent);
  f.leading = e.leading;
  return f;
}

std::vector<TextSpan> PlainSpans(const std::string& utf8, const TextFormat& base) {
  std::u32string text = Decode(utf8);
  for (std::size_t i = 0; i < text.size(); ++i) {
    // "\r\n" is one break.
    if (text[i] == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') text.erase(i + 1, 1);
    if (text[i] == U'\r') text[i] = U'\n';
  }
  std::vector<TextSpan> spans;
  Append(spans, base, std::move(text));
  return spans;
}

std::vector<TextSpan> HtmlSpans(const std::string& html, const TextFormat& base, const StyleRules* styles) {
  std::vector<TextSpan> spans;
  // Open tags: the format before each, and whether it stands as a block.
  struct Open {
    std::string name;
    TextFormat before;
    bool block;
  };
  std::vector<Open> stack;
  TextFormat cur = base;
  std::string text;
  bool paragraphOpen = false;  // text since the last paragraph break
  // An element a style hides: its name and how deep in it the parser is.
  std::string hidden;
  std::size_t hiddenDepth = 0;
  auto flush = [&] {
    Append(spans, cur, Decode(text));
    text.clear();
  };
  auto breakLine = [&] {
    flush();
    Append(spans, cur, U"\n");
    paragraphOpen = false;
  };
  std::size_t i = 0;
  while (i < html.size()) {
    char c = html[i];
    if (c == '&' && !hiddenDepth) {
      std::size_t semi = html.find(';', i);
      if (semi != std::string::npos && semi - i <= 10) {
        text += Entity(html.substr(i + 1, semi - i - 1));
        i = semi + 1;
        paragraphOpen = true;
        continue;
      }
    }
    if (c != '<') {
      // Line breaks in the source are ignored in HTML; tags make lines.
      if (c != '\r' && c != '\n' && !hiddenDepth) {
        text += c;
        paragraphOpen = true;
      }
      ++i;
      continue;
    }
    std::size_t close = html.find('>', i);
    if (close == std::string::npos) {
      if (!hiddenDepth) text += html.substr(i);
      break;
    }
    std::string tag = html.substr(i + 1, close - i - 1);
    i = close + 1;
    bool end = !tag.empty() && tag[0] == '/';
    std::size_t n0 = end ? 1 : 0, n1 = n0;
    while (n1 < tag.size() && !std::isspace(static_cast<unsigned char>(tag[n1])) && tag[n1] != '/') ++n1;
    std::string name = Lower(tag.substr(n0, n1 - n0));
    if (hiddenDepth) {
      // Everything inside a hidden element is skipped, nested ones of its name counted.
      if (name == hidden) hiddenDepth = end ? hiddenDepth - 1 : hiddenDepth + 1;
      continue;
    }
    if (name == "br" || name == "sbr") {
      breakLine();
      continue;
    }
    const bool known = name == "p" || name == "b" || name == "i" || name == "u" || name == "font" ||
                       name == "textformat" || name == "li" || name == "span" || name == "a";
    if (!known) continue;
    flush();
    if (end) {
      // Closes the innermost open tag of that name and all inside it.
      bool block = name == "p" || name == "li";
      for (std::size_t k = stack.size(); k-- > 0;)
        if (stack[k].name == name) {
          cur = stack[k].before;
          block = stack[k].block;
          stack.resize(k);
          break;
        }
      if (block) breakLine();
      continue;
    }
    auto attrs = Attributes(tag, n1);
    // Paragraphs and list items stand as blocks unless a style says otherwise.
    std::uint8_t display = name == "p" || name == "li" ? 1 : 0;
    TextFormat next = cur;
    if (styles && (name == "p" || name == "li" || name == "a" || name == "span")) {
      // Tag rules reach paragraphs, list items and links; a class names one
      // rule whole (no list, no trimming), in any case.
      auto rule = [&](const std::string& selector) {
        auto it = styles->find(selector);
        if (it == styles->end()) return;
        it->second.ApplyTo(next);
        if (it->second.display) display = *it->second.display;
      };
      if (name != "span") rule(name);
      if (auto cls = attrs.find("class"); cls != attrs.end()) rule("." + Lower(cls->second));
    }
    if (display == 2) {
      hidden = name;
      hiddenDepth = 1;
      continue;
    }
    if (display == 1 && paragraphOpen) breakLine();
    if (stack.size() < kMaxTagNesting) stack.push_back({name, cur, display == 1});
    cur = next;
    if (name == "b") cur.bold = true;
    else if (name == "i") cur.italic = true;
    else if (name == "u") cur.underline = true;
    else if (name == "li") cur.bullet = true;
    else if (name == "p") {
      std::string a = Lower(attrs["align"]);
      if (a == "left") cur.align = 0;
      else if (a == "right") cur.align = 1;
      else if (a == "center") cur.align = 2;
      else if (a == "justify") cur.align = 3;
    } else if (name == "font") {
      if (attrs.count("face")) cur.face = attrs["face"];
      if (attrs.count("kerning")) cur.kerning = std::atof(attrs["kerning"].c_str()) != 0;
      if (double ls; Pixels(attrs["letterspacing"], ls)) cur.letterSpacing = ls;
      Rgba col;
      if (ParseColor(attrs["color"], col)) cur.color = col;
      const std::string& sz = attrs["size"];
      double px;
      if (!sz.empty() && (sz[0] == '+' || sz[0] == '-')) {
        if (Pixels(sz, px)) cur.size = std::clamp(cur.size + px, 20.0, 2000.0 * 20);
      } else if (Pixels(sz, px)) {
        cur.size = std::clamp(px, 0.0, 2000.0 * 20);
      }
    } else if (name == "textformat") {
      double v;
      if (Pixels(attrs["leftmargin"], v)) cur.leftMargin = std::max(0.0, v);
      if (Pixels(attrs["rightmargin"], v)) cur.rightMargin = std::max(0.0, v);
      if (Pixels(attrs["indent"], v)) cur.indent = v;
      if (Pixels(attrs["leading"], v)) cur.leading = v;
      if (Pixels(attrs["blockindent"], v)) cur.leftMargin = std::max(0.0, cur.leftMargin + v);
    }
  }
  flush();
  return spans;
}

namespace {

bool SameFormat(const TextFormat& a, const TextFormat& b) {
  return a.face == b.face && a.size == b.size && a.color == b.color && a.bold == b.bold && a.italic == b.italic &&
         a.underline == b.underline && a.align == b.align && a.kerning == b.kerning &&
         a.letterSpacing == b.letterSpacing && a.leftMargin == b.leftMargin && a.rightMargin == b.rightMargin &&
         a.indent == b.indent && a.leading == b.leading && a.bullet == b.bullet;
}

// Runs in order with neighbours of one format joined and empty ones gone.
std::vector<TextSpan> Joined(std::vector<TextSpan> in) {
  std::vector<TextSpan> out;
  out.reserve(in.size());
  for (TextSpan& s : in) {
    if (s.text.empty()) continue;
    if (!out.empty() && SameFormat(out.back().format, s.format)) out.back().text += s.text;
    else out.push_back(std::move(s));
  }
  return out;
}

}  // namespace

std::size_t SpansLength(const std::vector<TextSpan>& spans) {
  std::size_t n = 0;
  for (const TextSpan& s : spans) n += s.text.size();
  return n;
}

void FormatRange(std::vector<TextSpan>& spans, std::size_t begin, std::size_t end,
                 const std::function<void(TextFormat&)>& change) {
  std::vector<TextSpan> out;
  out.reserve(spans.size() + 2);
  std::size_t pos = 0;
  for (const TextSpan& s : spans) {
    const std::size_t a = pos, b = pos + s.text.size();
    pos = b;
    const std::size_t lo = std::clamp(begin, a, b), hi = std::clamp(end, a, b);
    if (lo >= hi) {
      out.push_back(s);
      continue;
    }
    if (lo > a) out.push_back({s.text.substr(0, lo - a), s.format});
    TextSpan mid{s.text.substr(lo - a, hi - lo), s.format};
    change(mid.format);
    out.push_back(std::move(mid));
    if (hi < b) out.push_back({s.text.substr(hi - a), s.format});
  }
  out = Joined(std::move(out));
  // Past the run limit the change is refused rather than the text cut.
  if (out.size() <= kMaxTextSpans) spans = std::move(out);
}

void ReplaceRange(std::vector<TextSpan>& spans, std::size_t begin, std::size_t end, const std::u32string& text,
                  const TextFormat& f) {
  const std::size_t length = SpansLength(spans);
  end = std::min(end, length);
  begin = std::min(begin, end);
  const std::size_t room = kMaxFieldChars - std::min(kMaxFieldChars, length - (end - begin));
  std::vector<TextSpan> out;
  out.reserve(spans.size() + 2);
  std::size_t pos = 0;
  bool placed = false;
  auto place = [&] {
    if (!placed) out.push_back({text.substr(0, room), f});
    placed = true;
  };
  for (const TextSpan& s : spans) {
    const std::size_t a = pos, b = pos + s.text.size();
    pos = b;
    if (b <= begin) {
      out.push_back(s);
      continue;
    }
    if (a < begin) out.push_back({s.text.substr(0, begin - a), s.format});
    if (b > begin) place();
    if (b > end) out.push_back({s.text.substr(std::max(end, a) - a), s.format});
  }
  place();
  out = Joined(std::move(out));
  if (out.size() <= kMaxTextSpans) spans = std::move(out);
}

namespace {

// A measure as the original writes it in regenerated HTML: pixels, no
// trailing zeros.
std::string HtmlNumber(double twips) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", twips / 20);
  return std::string(buf) == "-0" ? "0" : buf;
}

void AppendEscaped(const std::u32string& text, std::string& out) {
  for (char32_t c : text) {
    if (c == U'&') out += "&amp;";
    else if (c == U'<') out += "&lt;";
    else if (c == U'>') out += "&gt;";
    else if (c == U'"') out += "&quot;";
    else AppendUtf8(c, out);
  }
}

bool SameFont(const TextFormat& a, const TextFormat& b) {
  return a.face == b.face && a.size == b.size && a.color == b.color && a.letterSpacing == b.letterSpacing &&
         a.kerning == b.kerning;
}

void OpenFont(const TextFormat& f, const std::string& face, std::string& out) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string color = "#";
  for (std::uint8_t v : {f.color.r, f.color.g, f.color.b}) {
    color += kHex[v >> 4];
    color += kHex[v & 15];
  }
  out += "<FONT FACE=\"";
  AppendEscaped(DecodeUtf8(f.face.empty() ? face : f.face), out);
  out += "\" SIZE=\"" + HtmlNumber(f.size) + "\" COLOR=\"" + color + "\" LETTERSPACING=\"" +
         HtmlNumber(f.letterSpacing) + "\" KERNING=\"" + (f.kerning ? "1" : "0") + "\">";
}

void AppendStyled(const std::u32string& text, const TextFormat& f, std::string& out) {
  if (f.bold) out += "<B>";
  if (f.italic) out += "<I>";
  if (f.underline) out += "<U>";
  AppendEscaped(text, out);
  if (f.underline) out += "</U>";
  if (f.italic) out += "</I>";
  if (f.bold) out += "</B>";
}

// One paragraph: its runs, in the paragraph format of its first one.
void AppendParagraph(const std::vector<std::pair<std::u32string, const TextFormat*>>& runs, const std::string& face,
                     std::string& out) {
  const TextFormat& p = *runs.front().second;
  static const char* const kAlign[] = {"LEFT", "RIGHT", "CENTER", "JUSTIFY"};
  std::string textFormat;
  auto member = [&](const char* name, double twips) {
    if (twips != 0) textFormat += std::string(" ") + name + "=\"" + HtmlNumber(twips) + "\"";
  };
  member("LEFTMARGIN", p.leftMargin);
  member("RIGHTMARGIN", p.rightMargin);
  member("INDENT", p.indent);
  member("LEADING", p.leading);
  if (!textFormat.empty()) out += "<TEXTFORMAT" + textFormat + ">";
  out += p.bullet ? std::string("<LI>") : std::string("<P ALIGN=\"") + kAlign[p.align & 3] + "\">";
  // Neighbouring runs in one font share its FONT element.
  for (std::size_t k = 0; k < runs.size(); ++k) {
    const TextFormat& f = *runs[k].second;
    if (k == 0 || !SameFont(*runs[k - 1].second, f)) OpenFont(f, face, out);
    AppendStyled(runs[k].first, f, out);
    if (k + 1 == runs.size() || !SameFont(f, *runs[k + 1].second)) out += "</FONT>";
  }
  out += p.bullet ? "</LI>" : "</P>";
  if (!textFormat.empty()) out += "</TEXTFORMAT>";
}

}  // namespace

std::string SpansHtml(const std::vector<TextSpan>& spans, const TextFormat& empty, const std::string& face) {
  std::string out;
  std::vector<std::pair<std::u32string, const TextFormat*>> runs;
  for (const TextSpan& s : spans) {
    std::size_t from = 0;
    while (from <= s.text.size()) {
      const std::size_t cut = s.text.find(U'\n', from);
      const std::size_t to = cut == std::u32string::npos ? s.text.size() : cut;
      if (to > from || (cut != std::u32string::npos && runs.empty()))
        runs.emplace_back(s.text.substr(from, to - from), &s.format);
      if (cut == std::u32string::npos) break;
      // The break ends its paragraph; an empty one keeps the break's format.
      AppendParagraph(runs, face, out);
      runs.clear();
      from = cut + 1;
    }
  }
  if (!runs.empty()) AppendParagraph(runs, face, out);
  if (out.empty()) AppendParagraph({{std::u32string(), &empty}}, face, out);
  return out;
}

std::string SpansText(const std::vector<TextSpan>& spans) {
  std::string out;
  for (const TextSpan& s : spans)
    for (char32_t c : s.text) AppendUtf8(c == U'\n' ? U'\r' : c, out);
  return out;
}

const Font* TextLayouter::Choose(const EditText& field, const TextFormat& f) {
  if (field.useOutlines) {
    if (!f.face.empty()) {
      // An embedded font by name, the same style first.
      const Font* any = nullptr;
      for (const auto& [id, c] : movie_.characters) {
        if (!c.font || c.font->glyphs.empty() || Lower(c.font->name) != Lower(f.face)) continue;
        if (c.font->bold == f.bold && c.font->italic == f.italic) return c.font.get();
        if (!any) any = c.font.get();
      }
      if (any) return any;
    }
    if (field.fontId) {
      const Font* own = movie_.FindFont(*field.fontId);
      if (own) return own;
    }
    return nullptr;
  }
  if (!device_) return nullptr;
  std::string face = f.face;
  if (face.empty() && field.fontId) {
    const Font* own = movie_.FindFont(*field.fontId);
    if (own) face = own->name;
  }
  if (face.empty() && !field.fontClass.empty()) face = field.fontClass;
  bool bold = f.bold, italic = f.italic;
  if (field.fontId) {
    if (const Font* own = movie_.FindFont(*field.fontId)) {
      bold = bold || own->bold;
      italic = italic || own->italic;
    }
  }
  return device_->Face(face.empty() ? "_sans" : face, bold, italic);
}

TextLayout TextLayouter::Layout(const EditText& field, const std::vector<TextSpan>& spans) {
  TextLayout out;
  struct Item {
    char32_t c;
    const TextFormat* f;
    const Font* font;
    const Glyph* glyph;
    double scale, advance;
  };
  auto glyphOf = [&](const Font* font, char32_t c) -> const Glyph* {
    if (!font) return nullptr;
    if (device_ && device_->Owns(font)) return device_->GlyphOf(font, c);
    if (c > 0xFFFF) return nullptr;
    auto it = font->byCode.find(static_cast<std::uint16_t>(c));
    return it == font->byCode.end() ? nullptr : &font->glyphs[it->second];
  };
  // Paragraphs of items.
  std::vector<std::vector<Item>> paragraphs(1);
  std::size_t total = 0;
  for (const TextSpan& s : spans) {
    const Font* font = Choose(field, s.format);
    const double scale = font ? s.format.size / font->emSize : 0;
    for (char32_t c : s.text) {
      if (++total > kMaxFieldChars) break;
      // Password fields show a star for every character.
      if (field.password && c != U'\n') c = U'*';
      if (c == U'\n') {
        if (!field.multiline) c = U' ';
        else {
          paragraphs.back().push_back({c, &s.format, font, nullptr, scale, 0});
          paragraphs.emplace_back();
          continue;
        }
      }
      const Glyph* g = c == U'\t' ? glyphOf(font, U' ') : glyphOf(font, c);
      double adv = 0;
      if (g) {
        adv = g->advance * scale;
        // Fields step embedded glyphs by whole twips, the fraction dropped.
        if (font && font->hasLayout && !(device_ && device_->Owns(font))) adv = std::floor(adv);
        if (font && !font->hasLayout && !(device_ && device_->Owns(font))) adv = g->shape.records.empty() ? s.format.size / 4 : 0;
      }
      adv += s.format.letterSpacing;
      paragraphs.back().push_back({c, &s.format, font, g, scale, adv});
    }
  }
  // Kerning pairs of embedded fonts, where the format asks for them.
  for (auto& para : paragraphs)
    for (std::size_t k = 0; k + 1 < para.size(); ++k) {
      Item& a = para[k];
      const Item& b = para[k + 1];
      if (!a.f->kerning || !a.font || a.font != b.font || a.font->kerning.empty() || a.c > 0xFFFF || b.c > 0xFFFF)
        continue;
      auto it = a.font->kerning.find((static_cast<std::uint32_t>(a.c) << 16) | static_cast<std::uint32_t>(b.c));
      if (it == a.font->kerning.end()) continue;
      if (a.glyph && a.font->hasLayout && !(device_ && device_->Owns(a.font)))
        // The pair's adjustment joins the advance before the fraction is dropped.
        a.advance = std::floor((a.glyph->advance + it->second) * a.scale) + a.f->letterSpacing;
      else
        a.advance += it->second * a.scale;
    }
  const TextFormat fallback = spans.empty() ? FieldFormat(field) : spans.back().format;
  const double gutter = 40;
  const double fieldW = static_cast<double>(field.bounds.xMax) - field.bounds.xMin;
  double y = field.bounds.yMin + gutter;
  for (const auto& para : paragraphs) {
    const TextFormat& pf = para.empty() ? fallback : *para.front().f;
    // A list item's lines stand in from its margin; its bullet sits in that room.
    const double bulletRoom = pf.bullet ? kBulletIndent : 0;
    const double left = field.bounds.xMin + gutter + pf.leftMargin + bulletRoom;
    const double width = std::max(0.0, fieldW - 2 * gutter - pf.leftMargin - bulletRoom - pf.rightMargin);
    std::size_t i = 0;
    bool firstOfPara = true;
    do {
      // A negative indent pulls the first line left into the margin, no further.
      const double indent = firstOfPara ? std::max(-pf.leftMargin, pf.indent) : 0;
      // Take words while they fit (at least one word per line).
      std::size_t end = i, lastBreak = i;
      double w = 0, wAtBreak = 0;
      while (end < para.size() && para[end].c != U'\n') {
        double nw = w + para[end].advance;
        // A line indented past the field's width has no room to wrap in.
        if (field.wordWrap && width - indent > 0 && nw > width - indent && end > i && para[end].c != U' ') {
          if (lastBreak > i) {
            end = lastBreak;
            w = wAtBreak;
          }
          break;
        }
        w = nw;
        ++end;
        if (para[end - 1].c == U' ') {
          lastBreak = end;
          wAtBreak = w;
        }
      }
      // Metrics of the line: the largest ascent and descent on it.
      double ascent = 0, descent = 0, leading = pf.leading;
      for (std::size_t k = i; k < std::max(end, std::min(i + 1, para.size())); ++k) {
        const Item& it = para[k];
        double a = it.font && it.font->ascent > 0 ? it.font->ascent * it.scale : it.f->size * 0.9;
        double d = it.font && it.font->descent > 0 ? it.font->descent * it.scale : it.f->size * 0.25;
        // An embedded ascent comes in whole twips, the fraction dropped, as advances do.
        if (it.font && it.font->hasLayout && !(device_ && device_->Owns(it.font))) a = std::floor(a);
        ascent = std::max(ascent, a);
        descent = std::max(descent, d);
      }
      if (ascent == 0) {
        ascent = pf.size * 0.9;
        descent = pf.size * 0.25;
      }
      // Trailing blanks take no room for alignment.
      double shown = 0;
      for (std::size_t k = i; k < end; ++k) shown += para[k].advance;
      for (std::size_t k = end; k > i && para[k - 1].c == U' '; --k) shown -= para[k - 1].advance;
      double x = left + indent;
      if (pf.align == 1) x = left + width - shown;
      // Centred lines start on a whole twip, a half dropped.
      else if (pf.align == 2) x = left + indent + std::floor((width - indent - shown) / 2);
      // Justified lines that wrapped share their spare room among their
      // inner blanks; a paragraph's last line stays flush left.
      std::size_t inked = end;
      while (inked > i && para[inked - 1].c == U' ') --inked;
      double stretch = 0;
      if (pf.align == 3 && end < para.size() && para[end].c != U'\n') {
        std::size_t blanks = 0;
        for (std::size_t k = i; k < inked; ++k) blanks += para[k].c == U' ';
        if (blanks > 0) stretch = std::max(0.0, width - indent - shown) / static_cast<double>(blanks);
      }
      out.textWidth = std::max(out.textWidth, shown + indent + pf.leftMargin + bulletRoom + pf.rightMargin);
      const double top = y;
      y += ascent;
      if (pf.bullet && firstOfPara) {
        const Font* font = para.empty() ? Choose(field, pf) : para.front().font;
        const double scale = font ? pf.size / font->emSize : 0;
        if (const Glyph* g = glyphOf(font, U'\u2022'); g && !g->shape.records.empty()) {
          const double bx = left - bulletRoom + (bulletRoom - g->advance * scale) / 2;
          out.glyphs.push_back({&g->shape, scale, bx, y, pf.color, pf.size});
          out.inkX0 = std::min(out.inkX0, bx);
          out.inkX1 = std::max(out.inkX1, bx + pf.size);
          out.inkY0 = std::min(out.inkY0, top);
          out.inkY1 = std::max(out.inkY1, y + descent);
        }
      }
      double ux0 = x;
      const Item* underlined = nullptr;
      for (std::size_t k = i; k < end; ++k) {
        const Item& it = para[k];
        if (it.glyph && it.c != U' ' && it.c != U'\t' && !it.glyph->shape.records.empty())
        {
          out.glyphs.push_back({&it.glyph->shape, it.scale, x, y, it.f->color, it.f->size});
          out.inkX0 = std::min(out.inkX0, x);
          out.inkX1 = std::max(out.inkX1, x + std::max(it.advance, it.f->size));
          out.inkY0 = std::min(out.inkY0, top);
          out.inkY1 = std::max(out.inkY1, y + descent);
        }
        if (it.f->underline) {
          if (!underlined) ux0 = x;
          underlined = &it;
        } else if (underlined) {
          out.underlines.push_back({ux0, x, y + 40, std::max(20.0, underlined->f->size / 16), underlined->f->color});
          underlined = nullptr;
        }
        out.stops.push_back({x, top, y + descent});
        x += it.advance;
        if (it.c == U' ' && k < inked) x += stretch;
      }
      // The break that ends the line takes its place at the line's end.
      if (end < para.size() && para[end].c == U'\n') out.stops.push_back({x, top, y + descent});
      if (end >= para.size() && &para == &paragraphs.back()) out.stops.push_back({x, top, y + descent});
      if (underlined) out.underlines.push_back({ux0, x, y + 40, std::max(20.0, underlined->f->size / 16), underlined->f->color});
      out.textHeight = y + descent - (field.bounds.yMin + gutter);
      y += descent + leading;
      firstOfPara = false;
      // A broken line's leading blanks are dropped.
      i = end;
      if (i < para.size() && para[i].c == U'\n') ++i;
      if (out.glyphs.size() > kMaxFieldChars) return out;
    } while (i < para.size() && (para[i].c != U'\n'));
  }
  return out;
}

}  // namespace swf
