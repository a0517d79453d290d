#include "renderer/binding/LayoutSettings.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "renderer/binding/BindingText.h"
#include "renderer/binding/MetaXml.h"
#include "renderer/binding/PackageInfo.h"
#include "renderer/binding/XmdfBinding.h"
#include "renderer/host/RenderHost.h"

namespace {

constexpr char32_t kDefaultFont[] = U"HiraMinProN-W3";
constexpr uint16_t kPitchTable[5] = {0, 2, 4, 6, 8};
constexpr uint32_t kBindRequest = 63;
constexpr uint32_t kBindFlags = 0x18;

LayoutRgb rgbOf(const ReqColour& colour) {
  return {colour.red, colour.green, colour.blue};
}

ReqColour reqColour(LayoutRgb colour) {
  return {colour.red, colour.green, colour.blue};
}

zkbinding::MetaRgb metaRgb(LayoutRgb colour) {
  return {colour.red, colour.green, colour.blue};
}

uint16_t bindFromWriting(uint16_t writing) {
  return writing == 3 || writing == 4 ? 2 : 1;
}

}  // namespace

int64_t LayoutSettings::colourWord(LayoutRgb colour) {
  uint32_t word = 0xFF000000u | uint32_t(colour.red) << 16 | uint32_t(colour.green) << 8 | colour.blue;
  return int64_t(int32_t(word));
}

int32_t LayoutSettings::screenScale() const {
  return RenderHost::screenScale();
}

int32_t LayoutSettings::truncatedSize(float scale, float factor) const {
  double p = double(baseSize) * double(scale) * double(factor);
  if (!std::isfinite(p)) return p > 0 ? INT32_MAX : 0;
  return int32_t(std::clamp(p, double(INT32_MIN), double(INT32_MAX)));
}

void LayoutSettings::load() {
  ParamRecord<ReqItemStyle> style(binding_, REQ_ITEM_STYLE);
  binding_.sendChecked(CMD_ITEM_PROPS, style.get(), nullptr);
  const uint16_t writing = style->direction_mode;
  const uint16_t request = style->direction_override;
  std::fill(std::begin(fixed), std::end(fixed), uint8_t(0));
  if (request == 1) {
    direction = 1;
    fixed[kFixedDirection] = writing == 2;
  } else if (request == 2) {
    direction = 2;
    fixed[kFixedDirection] = writing == 4;
  } else {
    direction = writing == 1 || writing == 2 ? 1 : writing == 3 || writing == 4 ? 2 : 0;
    fixed[kFixedDirection] = writing == 2 || writing == 4;
  }
  setFontName(kDefaultFont);
  baseSize = 20 * screenScale();
  fontSize = truncatedSize(fontScale, expansion);
  if (style->first_colour_present == 1) {
    fixed[kFixedTextColour] = 1;
    textColour = rgbOf(style->first_colour);
  } else {
    textColour = {};
  }
  switch (style->pair_mode) {
    case 2: ruby = 0, fixed[kFixedRuby] = 1; break;
    case 3: ruby = 1; break;
    case 4: ruby = 1, fixed[kFixedRuby] = 1; break;
    default: ruby = 0; break;
  }
  bindPosition = loadBindPosition();
  const uint16_t margin = style->spacing_code == 3 ? 8 : style->spacing_code == 2 ? 16 : style->spacing_code == 4 ? 2 : 0;
  std::fill(std::begin(margins), std::end(margins), margin);
  if (style->second_colour_present == 1) {
    fixed[kFixedBackgroundColour] = 1;
    backgroundColour = rgbOf(style->second_colour);
  } else {
    backgroundColour = {255, 255, 255};
  }
  backgroundImage.clear();
}

uint16_t LayoutSettings::loadBindPosition() {
  {
    ParamRecord<ReqBookProperties> properties(binding_, REQ_BOOK_PROPERTIES);
    properties->options = kBindRequest;
    binding_.sendChecked(CMD_BOOK_PROPERTIES_GET, properties.get(), nullptr);
    if (properties->flags & kBindFlags) return 1;
  }
  ParamRecord<ReqItemStyle> style(binding_, REQ_ITEM_STYLE);
  ParamRecord<ReqPageProperties> detail(binding_, REQ_PAGE_PROPERTIES);
  binding_.sendChecked(CMD_ITEM_PROPS, style.get(), nullptr);
  if (style->direction_override == 1) return 1;
  if (style->direction_override == 2) return 2;
  if (style->direction_mode != 0) return bindFromWriting(style->direction_mode);
  binding_.sendChecked(CMD_LAYOUT_PROPS, nullptr, detail.get());  // page 0; the record is the out
  if ((detail->page_class == 1 || detail->page_class == 32) && detail->flow_style)
    return bindFromWriting(uint16_t(detail->flow_style->direction_mode));
  return 1;
}

void LayoutSettings::setPageSize(uint16_t mode, uint64_t height, uint64_t width) {
  changes |= kPageSize | kPageRect;
  pageMode = mode;
  pageHeight = height;
  pageWidth = width;
}

void LayoutSettings::setFontName(std::u32string_view name) {
  if (fixed[kFixedFont]) return;
  changes |= kFontName;
  fontName.assign(name.substr(0, kFontNameChars - 1));
}

bool LayoutSettings::boundFactor(float& value, float other) const {
  const int32_t k = screenScale();
  const int32_t least = 10 * k, most = 255 * k;
  const int32_t p = truncatedSize(value, other);
  if (p >= least && p <= most) return true;
  if (other == 0.0f || k == 0) return false;
  const int32_t bound = p < least ? least : most;
  value = float(double(bound) / (double(k) * 20.0 * double(other)));
  return true;
}

void LayoutSettings::storeFactor(float& factor, float value, uint8_t fixedFlag, bool bounded) {
  if (fixedFlag) return;
  changes |= kFontSize;
  factor = value;
  fontSize = truncatedSize(fontScale, expansion);
  // A clamped factor can land a rounding step outside the bound.
  if (bounded) fontSize = std::clamp(fontSize, 10 * screenScale(), 255 * screenScale());
}

void LayoutSettings::setFontScaleBounded(float& scale) {
  if (boundFactor(scale, expansion)) storeFactor(fontScale, scale, fixed[kFixedFontSize], true);
}

void LayoutSettings::setFontScale(float scale) {
  storeFactor(fontScale, scale, fixed[kFixedFontSize], false);
}

void LayoutSettings::setExpansionBounded(float& value) {
  if (boundFactor(value, fontScale)) storeFactor(expansion, value, fixed[kFixedExpansion], true);
}

void LayoutSettings::setExpansion(float value) {
  storeFactor(expansion, value, fixed[kFixedExpansion], false);
}

int32_t LayoutSettings::fontSizeFor(int which, float value) const {
  return which != 0 ? truncatedSize(fontScale, value) : truncatedSize(value, expansion);
}

void LayoutSettings::setTextColour(LayoutRgb colour) {
  if (fixed[kFixedTextColour]) return;
  changes |= kTextColour;
  textColour = colour;
}

void LayoutSettings::setMarkerColour(LayoutRgb colour) {
  changes |= kMarkerColour;
  markerColour = colour;
}

void LayoutSettings::setBackgroundColour(LayoutRgb colour) {
  if (fixed[kFixedBackgroundColour]) return;
  changes |= kBackgroundColour;
  backgroundColour = colour;
}

void LayoutSettings::setCharPitch(uint16_t index) {
  changes |= kCharPitch;
  charPitch = std::min(index, kPitchMax);
}

void LayoutSettings::setLinePitch(uint16_t index) {
  changes |= kLinePitch;
  linePitch = std::min(index, kPitchMax);
}

void LayoutSettings::setRuby(uint16_t value) {
  if (fixed[kFixedRuby]) return;
  changes |= kRuby;
  ruby = value;
}

void LayoutSettings::setDirection(uint16_t value) {
  if (fixed[kFixedDirection]) return;
  changes |= kDirection;
  direction = value;
}

void LayoutSettings::setBindPosition(uint16_t value) {
  bindPosition = value;
}

void LayoutSettings::setMargins(uint16_t above, uint16_t below, uint16_t right, uint16_t left) {
  if (fixed[kFixedMargins]) return;
  changes |= kMargins;
  margins[0] = above, margins[1] = below, margins[2] = right, margins[3] = left;
}

void LayoutSettings::setBackgroundImage(const char32_t* path, uint64_t length) {
  changes |= kBackgroundImage;
  if (length > kBackgroundImageChars) throwBindingFailure(XmdfException::kBadArgument);
  if (path && length != 0)
    backgroundImage.assign(path, size_t(length));
  else
    backgroundImage.clear();
}

void LayoutSettings::setNewMarkerColour(const uint8_t colour[4]) {
  std::copy_n(colour, 4, newMarker);
}

void LayoutSettings::newMarkerColour(uint8_t out[4]) const {
  std::copy_n(newMarker, 4, out);
}

bool LayoutSettings::push() {
  bool sent = false;
  // The engine draws with these as 5-6-5: the host hands them back whole.
  if (RenderTarget* target = host_ ? host_->target() : nullptr) {
    xsw_host_give_colour(target, 0, textColour.red, textColour.green, textColour.blue);
    xsw_host_give_colour(target, 1, backgroundColour.red, backgroundColour.green, backgroundColour.blue);
    xsw_host_give_colour(target, 2, markerColour.red, markerColour.green, markerColour.blue);
  }
  if (changes & kPageRect) {
    ParamRecord<ReqRect> rect(binding_, REQ_RECT);
    rect->x = 0;
    rect->y = 0;
    rect->width = int16_t(uint16_t(pageWidth));
    rect->height = int16_t(uint16_t(pageHeight));
    binding_.send(CMD_VIEW_RECT_SET, rect.get(), nullptr);
    changes &= ~kPageRect;
    sent = true;
  }
  if (changes == 0) return sent;

  const int32_t doubling = screenScale() == 2 ? 2 : 1;
  uint16_t lineSpacing[3] = {1, uint16_t(kPitchTable[linePitch] * doubling),
                             uint16_t(kPitchTable[linePitch] * doubling)};
  uint16_t charSpacing[2] = {1, uint16_t(std::min(charPitch, kPitchMax) * doubling)};
  uint16_t marginBlock[5] = {1, margins[3], margins[0], margins[2], margins[1]};
  std::vector<uint16_t> imagePath;

  ParamRecord<ReqViewSettings> view(binding_, REQ_VIEW_SETTINGS);
  ReqViewSettings& v = *view.get();
  changes |= kCharPitch | kLinePitch;
  uint32_t mask = changes;
  if (changes & kPageSize) {
    v.count = 1;
    v.count_value = pageMode == 2 ? 1 : 0;
    mask |= kMargins;
    sent = true;
  }
  if (changes & kFontSize) {
    v.first_size = uint16_t(fontSize);
    sent = true;
  }
  if (changes & kDirection) {
    v.switch_2 = direction == 1 ? 1 : 0;
    sent = true;
  }
  // The codes beside the blocks stay at their valid default.
  v.first_spacing = 0;
  v.second_spacing = 0;
  v.alignment = 0;
  v.table6 = reinterpret_cast<uint8_t*>(lineSpacing);
  if (changes & kRuby) {
    v.switch_8 = ruby == 0 ? 1 : 0;
    sent = true;
  }
  v.table4 = reinterpret_cast<uint8_t*>(charSpacing);
  if (changes & (kMargins | kPageSize)) {
    v.table10 = reinterpret_cast<uint8_t*>(marginBlock);
    sent = true;
  }
  if (changes & kFontName) {
    std::u16string name = zkbinding::narrowText(fontName);
    std::fill(std::begin(v.style_name), std::end(v.style_name), 0);
    std::copy_n(name.begin(), std::min<size_t>(name.size(), kFontNameChars - 1), v.style_name);
    sent = true;
  }
  if (changes & kTextColour) v.first_colour = reqColour(textColour), sent = true;
  if (changes & kBackgroundColour) v.second_colour = reqColour(backgroundColour), sent = true;
  if (changes & kMarkerColour) v.third_colour = reqColour(markerColour), sent = true;
  if (changes & kBackgroundImage) {
    if (!backgroundImage.empty()) {
      std::u16string path = zkbinding::narrowText(backgroundImage);
      // Room for (n + 1) × 8 bytes, zeroed, as the engine expects.
      imagePath.assign((backgroundImage.size() + 1) * 4, 0);
      std::copy_n(path.begin(), std::min(path.size(), imagePath.size() - 1), imagePath.begin());
      v.local_image_name = imagePath.data();
    }
    sent = true;
  }
  v.flags = mask;
  int32_t result = binding_.send(CMD_VIEW_SETTINGS_SET, view.get(), nullptr);
  // The blocks are ours; the record must not point at them once given back.
  v.table6 = v.table4 = v.table10 = nullptr;
  v.local_image_name = nullptr;
  if (result != ZK_OK) throwEngineFailure(result);
  changes = 0;
  return sent;
}

void LayoutSettings::writeBookMeta(const PackageInfo* package) {
  bookMeta_.clear();
  if (!package) return;
  std::u32string engineFont;
  {
    ParamRecord<ReqViewSettings> view(binding_, REQ_VIEW_SETTINGS);
    view->flags = kFontName;
    binding_.send(CMD_VIEW_PROPS_GET, view.get(), nullptr);
    engineFont = zkbinding::widenText(view->style_name, std::size(view->style_name));
  }
  zkbinding::BookMetaValues values;
  values.footer = package->footerText;
  values.directionFlag = fixed[kFixedDirection];
  values.direction = direction;
  values.fontFlag = fixed[kFixedFont];
  values.fontName = engineFont;
  values.fontSizeFlag = fixed[kFixedFontSize];
  values.fontScale = fontScale;
  values.textColorFlag = fixed[kFixedTextColour];
  values.textColor = metaRgb(textColour);
  values.rubyFlag = fixed[kFixedRuby];
  values.ruby = ruby;
  values.bindPosition = bindPosition;
  values.expansionFlag = fixed[kFixedExpansion];
  values.expansion = expansion;
  values.marginFlag = fixed[kFixedMargins];
  values.above = margins[0], values.below = margins[1], values.right = margins[2], values.left = margins[3];
  values.backgroundColorFlag = fixed[kFixedBackgroundColour];
  values.backgroundColor = metaRgb(backgroundColour);
  values.backgroundImage = backgroundImage;
  values.title = package->titleText;
  values.author = package->authorText;
  values.publisher = package->publisherText;
  bookMeta_ = zkbinding::buildBookMeta(values);
}
