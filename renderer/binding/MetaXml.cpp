/*
 * Builds the two documents as a tree of elements and then writes the tree depth first into one
 * string. Text is escaped when an element is constructed, so serialising copies it unchanged;
 * element names are copied as they stand and come from literals here. The builders add children in
 * output order through raw pointers that the parent element owns. Each call makes its own tree, so
 * nothing is shared between calls.
 */
#include "renderer/binding/MetaXml.h"

#include <charconv>

namespace zkbinding {

namespace {

bool xmlAllowed(char32_t c) {
  if (c < 0x20) return c == 0x9 || c == 0xA || c == 0xD;
  if (c >= 0xD800 && c <= 0xDFFF) return false;
  if (c == 0xFFFE || c == 0xFFFF) return false;
  return c <= 0x10FFFF;
}

// Copies byte for character, which holds for the ASCII that to_chars writes. The cast to unsigned
// char keeps a byte above 0x7F from being sign-extended.
std::u32string widen(const char* begin, const char* end) {
  std::u32string out;
  out.reserve(size_t(end - begin));
  for (const char* p = begin; p != end; ++p) out.push_back(char32_t(static_cast<unsigned char>(*p)));
  return out;
}

void addRgb(MetaXmlElement* parent, const MetaRgb& rgb) {
  parent->add(U"r", rgb.r);
  parent->add(U"g", rgb.g);
  parent->add(U"b", rgb.b);
}

// versionAsText decides which of the two version arguments is used; the other is ignored. The
// number 1.0 is written as "1", so a document that must say "1.0" has to pass it as text.
std::unique_ptr<MetaXmlElement> header(std::u32string_view versionText, double version, int32_t type,
                                       bool versionAsText) {
  auto h = std::make_unique<MetaXmlElement>(U"header");
  if (versionAsText)
    h->add(U"version", versionText);
  else
    h->add(U"version", version);
  h->add(U"type", type);
  return h;
}

}  // namespace

// Replaces one character by one, so the length stays the same.
std::u32string xmlSafeText(std::u32string_view text) {
  std::u32string out(text);
  for (char32_t& c : out)
    if (!xmlAllowed(c)) c = 0xFFFD;
  return out;
}

// Works in a single pass over the input, so the "&" that starts a written entity is never escaped
// again. The reserved size is only a lower bound, since an entity takes four to six characters.
std::u32string xmlEscapedText(std::u32string_view text) {
  std::u32string out;
  out.reserve(text.size());
  for (char32_t c : xmlSafeText(text)) {
    switch (c) {
      case U'&': out += U"&amp;"; break;
      case U'<': out += U"&lt;"; break;
      case U'>': out += U"&gt;"; break;
      case U'"': out += U"&quot;"; break;
      case U'\'': out += U"&apos;"; break;
      default: out.push_back(c);
    }
  }
  return out;
}

// The longest value, -9223372036854775808, takes 20 characters, so 24 bytes suffice and the
// conversion cannot run out of room. to_chars writes no terminator; the returned pointer marks the
// end.
std::u32string metaInteger(int64_t value) {
  char digits[24];
  auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  return widen(digits, end);
}

// With 16 digits 0.1 comes out as 0.1, where 17 would give 0.10000000000000001. The price is that
// some doubles do not read back exactly.
std::u32string metaReal(double value) {
  char digits[40];
  auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::general, 16).ptr;
  return widen(digits, end);
}

// Works from the highest four bits down, so leading zeros are kept: 0xFF00 gives 0x0000ff00, and
// -1 gives 0xffffffff.
std::u32string metaColour(int64_t colour) {
  static constexpr char32_t kDigits[] = U"0123456789abcdef";
  std::u32string out = U"0x";
  uint32_t word = uint32_t(uint64_t(colour));
  for (int shift = 28; shift >= 0; shift -= 4) out.push_back(kDigits[(word >> shift) & 0xF]);
  return out;
}

MetaXmlElement::MetaXmlElement(std::u32string name) : name_(std::move(name)) {}

MetaXmlElement::MetaXmlElement(std::u32string name, std::u32string_view text)
    : name_(std::move(name)), text_(xmlEscapedText(text)) {}

MetaXmlElement::MetaXmlElement(std::u32string name, int32_t value)
    : name_(std::move(name)), text_(metaInteger(value)) {}

MetaXmlElement::MetaXmlElement(std::u32string name, double value)
    : name_(std::move(name)), text_(metaReal(value)) {}

// The returned pointer stays valid while further children are added: when the vector grows it
// moves the owning pointers, not the elements. The builders rely on this, holding on to an element
// while they add its siblings.
MetaXmlElement* MetaXmlElement::addChild(std::unique_ptr<MetaXmlElement> child) {
  if (!child) return nullptr;
  children_.push_back(std::move(child));
  return children_.back().get();
}

std::u32string MetaXmlElement::serialize() const {
  std::u32string out;
  serializeInto(out);
  return out;
}

// An element without a name is left out together with its whole subtree. Text is written before
// the children, and an element with neither takes the short closed form.
void MetaXmlElement::serializeInto(std::u32string& out) const {
  if (name_.empty()) return;
  out += U'<';
  out += name_;
  if (text_.empty() && children_.empty()) {
    out += U" />";
    return;
  }
  out += U'>';
  out += text_;
  for (const auto& child : children_) child->serializeInto(out);
  out += U"</";
  out += name_;
  out += U'>';
}

std::u32string buildBookMeta(const BookMetaValues& v) {
  MetaXmlElement meta(U"meta");
  meta.addChild(header(U"", 1.0, 1, false));
  MetaXmlElement* body = meta.add(U"body");
  body->add(U"footer", v.footer);
  // Writes the flag first and returns the new element, so that whatever the caller adds to it
  // follows the flag in the output.
  auto flagged = [&](const char32_t* name, int32_t flag) {
    MetaXmlElement* e = body->add(name);
    e->add(U"flag", flag);
    return e;
  };
  flagged(U"constructDirection", v.directionFlag)->add(U"value", v.direction);
  flagged(U"font", v.fontFlag)->add(U"value", std::u32string_view(v.fontName));
  flagged(U"fontsize", v.fontSizeFlag)->add(U"value", v.fontScale);
  flagged(U"linkColor", 2);
  addRgb(flagged(U"textColor", v.textColorFlag), v.textColor);
  flagged(U"showRuby", v.rubyFlag)->add(U"value", v.ruby);
  flagged(U"bindPosition", 1)->add(U"value", v.bindPosition);
  flagged(U"expansion", v.expansionFlag)->add(U"value", v.expansion);
  MetaXmlElement* margin = flagged(U"frameMargin", v.marginFlag);
  margin->add(U"above", v.above);
  margin->add(U"below", v.below);
  margin->add(U"right", v.right);
  margin->add(U"left", v.left);
  addRgb(flagged(U"backGroundColor", v.backgroundColorFlag), v.backgroundColor);
  flagged(U"backGroundImage", 0)->add(U"value", std::u32string_view(v.backgroundImage));
  MetaXmlElement* version = body->add(U"version");
  version->add(U"major", 1);
  version->add(U"minor", 11);
  version->add(U"release", 1);
  version->add(U"build", 1);
  version->add(U"releaseDate", U"2012/10/11 21:16:40");
  MetaXmlElement* info = body->add(U"bookInfo");
  info->add(U"title", std::u32string_view(v.title));
  info->add(U"author", std::u32string_view(v.author));
  info->add(U"publisher", std::u32string_view(v.publisher));
  return meta.serialize();
}

std::u32string buildPageMeta(const PageMetaValues& v) {
  MetaXmlElement meta(U"meta");
  meta.addChild(header(U"1.0", 0, 2, true));
  MetaXmlElement* page = meta.add(U"body")->add(U"page");
  // An unset option leaves its element out altogether, whereas an empty prev or next key further
  // down still produces an empty element.
  if (v.direction) page->add(U"constructDirection")->add(U"value", *v.direction);
  if (v.ruby) page->add(U"showRuby")->add(U"value", *v.ruby);
  if (v.backgroundColor) addRgb(page->add(U"backGroundColor"), *v.backgroundColor);
  if (v.textColor) addRgb(page->add(U"textColor"), *v.textColor);
  if (v.backgroundImageFixed) page->add(U"backGroundImage")->add(U"value");
  page->add(U"title");
  page->add(U"offset", std::u32string_view(v.offset));
  page->add(U"prev", std::u32string_view(v.prev));
  page->add(U"next", std::u32string_view(v.next));
  // The page's start key goes out twice, as offset and as startOffset; both must come from the
  // same value.
  page->add(U"startOffset", std::u32string_view(v.offset));
  page->add(U"endOffset", std::u32string_view(v.endOffset));
  page->add(U"percent", v.percent);
  // The literal is forwarded as an int, so the integer constructor is chosen; a forwarded 0 is no
  // null pointer constant and cannot match the text one.
  page->add(U"landscapePosition", 0);
  page->add(U"isNombre", v.isNombre);
  MetaXmlElement* area = page->add(U"area");
  area->add(U"baseH", v.height);
  area->add(U"baseW", v.width);
  area->add(U"h", v.height);
  area->add(U"w", v.width);
  for (const PageMetaBookmark& b : v.bookmarks) {
    MetaXmlElement* e = page->add(U"bookMarkInfo");
    e->add(U"uniqueKey", std::u32string_view(b.uniqueKey));
    e->add(U"offset", std::u32string_view(b.offset));
    e->add(U"color", std::u32string_view(metaColour(b.color)));
    e->add(U"inputDate", std::u32string_view(b.inputDate));
  }
  for (const PageMetaMarker& m : v.markers) {
    MetaXmlElement* e = page->add(U"markerInfo");
    e->add(U"uniqueKey", std::u32string_view(m.uniqueKey));
    e->add(U"startPos", std::u32string_view(m.startPos));
    e->add(U"endPos", std::u32string_view(m.endPos));
    e->add(U"color", std::u32string_view(metaColour(m.color)));
    e->add(U"comment", std::u32string_view(m.comment));
    e->add(U"inputDate", std::u32string_view(m.inputDate));
    // One element for each rectangle, with the height before the width, the same order as the
    // fields of MetaRect. A marker without rectangles is still listed.
    for (const MetaRect& r : m.rects) {
      MetaXmlElement* re = e->add(U"rect");
      re->add(U"x", r.x);
      re->add(U"y", r.y);
      re->add(U"h", r.h);
      re->add(U"w", r.w);
    }
  }
  return meta.serialize();
}

}  // namespace zkbinding
