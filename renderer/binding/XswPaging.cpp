// Entry points of the layout setters, page queries and the two-page layer.
#include <algorithm>
#include <string>

#include "renderer/binding/EntryPoint.h"
#include "renderer/binding/MarkerStore.h"
#include "renderer/binding/PageMeta.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/XmdfBinding.h"
#include "renderer/binding/XswEntryPoints.h"

namespace {

using zkbinding::readEntryPoint;
using zkbinding::runEntryPoint;
using zkbinding::runValueEntryPoint;

// Largest counts xsw_set_marker_list accepts, limits included: 100 bookmarks pass, 101 are refused
// as a bad argument.
constexpr int64_t kBookmarksMax = 100;
constexpr int64_t kMarkersMax = 20000;

// Pages as the reader sees them, not slot numbers. kSingle has a slot only in spread mode 0,
// kRight and kLeft only in spread mode 1.
enum class Side { kSingle, kRight, kLeft };

// The slot a side names in the current mode; -1 in the wrong mode or with
// a binding direction other than 1 or 2.
int slotOf(const XmdfBinding& b, Side side) {
  if (side == Side::kSingle) return b.spreadMode == 0 ? 0 : -1;
  if (b.spreadMode != 1) return -1;
  // Right asks for 0 and left for 1; sideSlot turns that into a slot by the binding direction. It
  // can answer -1, so test the result before using it as an index.
  return b.sideSlot(side == Side::kRight ? 0 : 1);
}

// Page number of a slot, or the highest number with maximum set. A blank slot borrows from the
// other one: with slot 0 blank and slot 1 on page 5, asking for slot 0 gives 5. A slot outside 0
// and 1 gives -1 before anything changes.
int64_t nombreOf(XmdfBinding& b, int slot, bool maximum) {
  if (slot < 0 || slot > 1) return -1;
  // Reading also makes the asked slot current, even when the number is borrowed from the other.
  // xsw_zknwrap_is_page_shown later answers for this slot, so dropping the line would change its
  // result.
  b.currentSlot = slot;
  const PageSlot& s = b.slots[slot].blank ? b.slots[1 - slot] : b.slots[slot];
  return maximum ? s.nombreMax : s.nombre;
}

// A refused side and the fallback handed to readEntryPoint are both -1, so callers have one value
// to test for.
int64_t sideNombre(XswHandle handle, Side side, bool maximum) {
  return readEntryPoint(handle, int64_t{-1},
                        [&](XmdfBinding& b) { return nombreOf(b, slotOf(b, side), maximum); });
}

enum class ImageValue { kSize, kWidth, kHeight };

// Unlike nombreOf, this reads a blank slot as it stands and never turns to the other page. It
// makes the slot current in the same way.
int64_t imageValueOf(XmdfBinding& b, int slot, ImageValue value) {
  if (slot < 0 || slot > 1) return -1;
  b.currentSlot = slot;
  const PageSlot& s = b.slots[slot];
  switch (value) {
    case ImageValue::kSize: return int64_t(s.imageSize);
    case ImageValue::kWidth: return s.width;
    case ImageValue::kHeight: return s.height;
  }
  // The switch returns for each of the three enumerators, so this is reached only by a value
  // outside the enum.
  return -1;
}

int64_t sideImageValue(XswHandle handle, Side side, ImageValue value) {
  return readEntryPoint(handle, int64_t{-1}, [&](XmdfBinding& b) { return imageValueOf(b, slotOf(b, side), value); });
}

// Compares in 64 bits before narrowing. Cast first, 4294967297 would become 1 on the usual
// platforms and pass as the second slot; here it gives -1.
int slotIndex(int64_t slot) {
  return slot == 0 || slot == 1 ? int(slot) : -1;
}

// Takes the slot number directly, so neither spread mode nor binding direction matters: slot 1 is
// accepted in single-page mode as well.
int64_t slotImageValue(XswHandle handle, int64_t slot, ImageValue value) {
  return readEntryPoint(handle, int64_t{-1}, [&](XmdfBinding& b) { return imageValueOf(b, slotIndex(slot), value); });
}

// Makes the slot current like the number and size readers, but refuses a bad slot with null, since
// -1 is no use as a pointer.
const uint8_t* imagePointer(XmdfBinding& b, int slot) {
  if (slot < 0 || slot > 1) return nullptr;
  b.currentSlot = slot;
  return b.slots[slot].imageData();
}

const uint8_t* sideImage(XswHandle handle, Side side) {
  return readEntryPoint(handle, static_cast<const uint8_t*>(nullptr),
                        [&](XmdfBinding& b) { return imagePointer(b, slotOf(b, side)); });
}

// Null means the side has no slot in this mode; an empty string means there is a slot but its text
// could not be made.
const char32_t* sideHashira(XswHandle handle, Side side) {
  // Kept until the next call; every caller holds the binding lock.
  static std::u32string text;
  return readEntryPoint(handle, static_cast<const char32_t*>(nullptr), [&](XmdfBinding& b) -> const char32_t* {
    const int slot = slotOf(b, side);
    if (slot < 0) return nullptr;
    try {
      text = b.hashira(slot);
    } catch (...) {
      // A failure is swallowed here and the old text cleared, so that the previous page's text is
      // not returned for this one.
      text.clear();
    }
    return text.c_str();
  });
}

// Stores the four numbers in the slot unchecked, in the order x, y, w, h. The current slot stays
// as it was, unlike with the readers above.
int64_t sideRegion(XswHandle handle, Side side, int64_t x, int64_t y, int64_t w, int64_t h) {
  return readEntryPoint(handle, int64_t{-1}, [&](XmdfBinding& b) -> int64_t {
    const int slot = slotOf(b, side);
    if (slot < 0) return -1;
    int64_t* r = b.slots[slot].displayRegion;
    r[0] = x, r[1] = y, r[2] = w, r[3] = h;
    return 0;
  });
}

// Paging is tested before the side, so outside paging mode even a side that does not fit answers
// kNotPaging. Otherwise the caller gets syncSlot's own result.
int64_t syncSide(XswHandle handle, Side side) {
  return runValueEntryPoint(handle, [&](XmdfBinding& b) -> int64_t {
    if (!b.pagingMode) return XmdfBinding::kNotPaging;
    const int slot = slotOf(b, side);
    if (slot < 0) return -1;
    return b.syncSlot(slot);
  });
}

// Names the slot itself, so the binding direction plays no part. Both slots are refused with -1
// unless two pages are shown.
int64_t syncIndex(XswHandle handle, int slot) {
  return runValueEntryPoint(handle, [&](XmdfBinding& b) -> int64_t {
    if (!b.pagingMode) return XmdfBinding::kNotPaging;
    if (b.spreadMode != 1) return -1;
    return b.syncSlot(slot);
  });
}

// Uses at most 16 characters, the number of hex digits that fill a uint64_t. A shorter position is
// read at its own length, so nothing past its end is touched.
uint64_t slotValue(const PageSlot& s) {
  return zkbinding::hexDigits16(s.position.data(), std::min<size_t>(s.position.size(), 16));
}

}  // namespace

// Height comes before width here, and right before left in xsw_set_margin. The parameters share
// one type, so the compiler does not notice a swap.
int64_t xsw_set_view_size(XswHandle handle, int64_t mode, int64_t height, int64_t width) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.setViewSize(mode, height, width); });
}

int64_t xsw_set_font_scale(XswHandle handle, float* scale) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.setFontScale(scale); });
}

int64_t xsw_set_expansion(XswHandle handle, float* value) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.setExpansion(value); });
}

int64_t xsw_set_binding(XswHandle handle, int64_t value) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.setBinding(value); });
}

int64_t xsw_set_margin(XswHandle handle, int64_t top, int64_t bottom, int64_t right, int64_t left) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.setMargin(top, bottom, right, left); });
}

int64_t xsw_set_show_ruby(XswHandle handle, int64_t value) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.setShowRuby(value); });
}

int64_t xsw_set_user_font(XswHandle handle, const char32_t* name, int64_t length) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.setUserFont(name, length); });
}

int64_t xsw_set_text_color(XswHandle handle, uint8_t r, uint8_t g, uint8_t bl) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.setTextColor(r, g, bl); });
}

int64_t xsw_set_background_color(XswHandle handle, uint8_t r, uint8_t g, uint8_t bl) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.setBackgroundColor(r, g, bl); });
}

// The 4 in the parameter documents the size only: C++ passes a plain pointer, so the caller must
// see to it that four bytes are there. The same holds for out in xsw_get_page_compulsion.
int64_t xsw_set_marker_color(XswHandle handle, const uint8_t colour[4]) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.setMarkerColor(colour); });
}

int64_t xsw_set_background_image(XswHandle handle, const char32_t* path, int64_t length) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.setBackgroundImage(path, length); });
}

int64_t xsw_set_char_pitch_rate(XswHandle handle, uint16_t rate) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.setCharPitchRate(rate); });
}

int64_t xsw_set_line_pitch_rate(XswHandle handle, uint16_t rate) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.setLinePitchRate(rate); });
}

int64_t xsw_set_marker_list(XswHandle handle, const _MarkerInfo* bookmarks, int64_t bookmarkCount,
                            const _MarkerInfo* markers, int64_t markerCount) {
  return runEntryPoint(handle, [&](XmdfBinding& b) {
    // Counts are signed so that a negative one can be refused here; cast to size_t, -1 would turn
    // into a huge length. A null list is fine with count 0, which is how a caller passes an empty
    // one.
    if (bookmarkCount < 0 || bookmarkCount > kBookmarksMax || markerCount < 0 || markerCount > kMarkersMax ||
        (!bookmarks && bookmarkCount != 0) || (!markers && markerCount != 0))
      throwBindingFailure(XmdfException::kBadArgument);
    if (!b.markerStore) throwBindingFailure(XmdfException::kNoContent);
    // Reached only after all the checks, so a refused call leaves both the cache and the stored
    // lists alone. The cached lists go first because setLists replaces what they were built from.
    b.cache().invalidateLists();
    b.markerStore->setLists(bookmarks, size_t(bookmarkCount), markers, size_t(markerCount));
  });
}

int64_t xsw_get_top_page_meta(XswHandle handle, uint8_t* bitmap, uint64_t* bitmapSize, char32_t* xml,
                              uint64_t* xmlLength) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.getTopPageMeta(bitmap, bitmapSize, xml, xmlLength); });
}

int64_t xsw_get_top_position(XswHandle handle, uint8_t* bitmap, uint64_t* bitmapSize, PositionRecord* record) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.getTopPosition(bitmap, bitmapSize, record); });
}

int64_t xsw_get_last_page_meta(XswHandle handle, uint8_t* bitmap, uint64_t* bitmapSize, char32_t* xml,
                               uint64_t* xmlLength) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.getLastPageMeta(bitmap, bitmapSize, xml, xmlLength); });
}

int64_t xsw_get_last_position(XswHandle handle, uint8_t* bitmap, uint64_t* bitmapSize, PositionRecord* record) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.getLastPosition(bitmap, bitmapSize, record); });
}

int64_t xsw_get_page_meta_at_percent(XswHandle handle, uint8_t stay, int64_t percent, uint8_t* bitmap,
                                     uint64_t* bitmapSize, char32_t* xml, uint64_t* xmlLength) {
  return runEntryPoint(handle,
                       [&](XmdfBinding& b) { b.getPageMetaAtPercent(stay, percent, bitmap, bitmapSize, xml, xmlLength); });
}

// The unnamed size_t is ignored: renderPage gets the position without a length.
int64_t xsw_render_page(XswHandle handle, uint8_t side, const char32_t* position, size_t, uint8_t* bitmap,
                        uint64_t* bitmapSize, char32_t* xml, uint64_t* xmlLength) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.renderPage(side, position, bitmap, bitmapSize, xml, xmlLength); });
}

int64_t xsw_get_page_meta(XswHandle handle, char32_t* xml, uint64_t* xmlLength) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.getPageMeta(xml, xmlLength); });
}

int64_t xsw_get_position(XswHandle handle, PositionRecord* record) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.getPosition(record); });
}

int64_t xsw_get_book_meta(XswHandle handle, char32_t* xml, uint64_t* xmlLength) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.getBookMeta(xml, xmlLength); });
}

int64_t xsw_get_index_list(XswHandle handle, IndexEntry* entries, uint64_t* count) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.getIndexList(entries, count); });
}

int64_t xsw_get_page_compulsion(XswHandle handle, uint8_t out[4]) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.getPageCompulsion(out); });
}

// Uses the value form of the entry point because totalPage returns a result of its own, which a
// plain success number would hide.
int64_t xsw_total_page(XswHandle handle, PageCountEntry* entries, const PageCountEntry* continuation,
                       uint64_t* count) {
  return runValueEntryPoint(handle, [&](XmdfBinding& b) { return b.totalPage(entries, continuation, count); });
}

int64_t xsw_move_to_position(XswHandle handle, const char32_t* position, int64_t length) {
  return runEntryPoint(handle, [&](XmdfBinding& b) { b.moveToPosition(position, length); });
}

// The binding has its full name in the lambda because b is already the second position. The output
// is written only once the comparison has returned, so a failure leaves it unchanged.
int64_t xsw_compare_positions(XswHandle handle, const char32_t* a, int64_t aLength, const char32_t* b,
                              int64_t bLength, int32_t* out) {
  return runEntryPoint(handle, [&](XmdfBinding& binding) {
    if (!out) throwBindingFailure(XmdfException::kBadArgument);
    *out = binding.comparePositions(a, aLength, b, bLength);
  });
}

int64_t xsw_move_to_first_page(XswHandle handle, int64_t flag) {
  return runValueEntryPoint(handle, [&](XmdfBinding& b) -> int64_t {
    if (!b.pagingMode) return XmdfBinding::kNotPaging;
    // Any non-zero flag stops here and only syncs slot 0; zero goes on to request a page.
    if (flag != 0) return b.syncSlot(0);
    return b.requestPage(4, 0, {}, nullptr);
  });
}

int64_t xsw_zknwrap_move_page(XswHandle handle, int64_t mode, int64_t type, int64_t percent, uint64_t position) {
  return runValueEntryPoint(handle, [&](XmdfBinding& b) {
    // Folds every type outside 0 to 254 into 255: both -1 and 300 become 255, while 254 passes
    // unchanged.
    const int moveType = type < 0 || type > 254 ? 255 : int(type);
    // Clamped and not just cast, so that a large value keeps its sign and size: 5000000000 becomes
    // 2147483647, where a plain cast would usually give 705032704.
    return b.movePage(mode, moveType, int32_t(std::clamp<int64_t>(percent, INT32_MIN, INT32_MAX)), position);
  });
}

// In single-page mode slot 0 is used even when blank. With two pages slot 1 is preferred and slot
// 0 stands in when slot 1 is blank; two blank slots, or another spread mode, give -1.
int64_t xsw_zknwrap_get_current_page_percent(XswHandle handle) {
  return readEntryPoint(handle, int64_t{-1}, [&](XmdfBinding& b) -> int64_t {
    const PageSlot* s = nullptr;
    if (b.spreadMode == 0)
      s = &b.slots[0];
    else if (b.spreadMode == 1)
      s = !b.slots[1].blank ? &b.slots[1] : !b.slots[0].blank ? &b.slots[0] : nullptr;
    if (!s) return -1;
    // Never reports more than 99: a stored 100 comes back as 99, and 42 stays 42.
    return std::min<int64_t>(s->percent, 99);
  });
}

// With two pages, side is a slot number, 0 or 1, and not right or left; in single-page mode it is
// ignored. A blank page and a refused side both give 0, which is also the value of a
// first-character position, so 0 alone does not prove that a page is blank.
uint64_t xsw_zknwrap_get_book_mark(XswHandle handle, int64_t side) {
  return readEntryPoint(handle, uint64_t{0}, [&](XmdfBinding& b) -> uint64_t {
    int slot = 0;
    if (b.spreadMode != 0) {
      if (side != 0 && side != 1) return 0;
      slot = int(side);
    }
    const PageSlot& s = b.slots[slot];
    return s.blank ? 0 : slotValue(s);
  });
}

// The fallback here is 0 and not -1, so test for what confirmBookMark reports and not for a
// negative number.
int64_t xsw_zknwrap_confirm_book_mark(XswHandle handle, uint64_t position) {
  return readEntryPoint(handle, int64_t{0}, [&](XmdfBinding& b) -> int64_t { return b.confirmBookMark(position); });
}

int64_t xsw_zknwrap_get_book_mark_percent(XswHandle handle, uint64_t position) {
  return runValueEntryPoint(handle, [&](XmdfBinding& b) -> int64_t {
    if (!b.pagingMode) return XmdfBinding::kNotPaging;
    // Position 0 is answered without asking the binding, but only after the paging test, so
    // outside paging mode it still gives kNotPaging.
    if (position == 0) return 0;
    return b.getPositionPercent(XmdfBinding::positionString(position));
  });
}

int64_t xsw_zknwrap_get_book_mark_nombre(XswHandle handle, uint64_t position) {
  return runValueEntryPoint(handle, [&](XmdfBinding& b) -> int64_t {
    if (!b.pagingMode) return XmdfBinding::kNotPaging;
    // Position 0 is a plain book's first character: on page 1.
    return b.getPositionNombre(XmdfBinding::positionString(position));
  });
}

// Single answers only in spread mode 0, right and left only in spread mode 1; the others give -1.
// Each successful read also changes the current slot.
int64_t xsw_zknwrap_get_single_nombre(XswHandle handle) { return sideNombre(handle, Side::kSingle, false); }
int64_t xsw_zknwrap_get_right_nombre(XswHandle handle) { return sideNombre(handle, Side::kRight, false); }
int64_t xsw_zknwrap_get_left_nombre(XswHandle handle) { return sideNombre(handle, Side::kLeft, false); }
int64_t xsw_zknwrap_get_single_nombre_max(XswHandle handle) { return sideNombre(handle, Side::kSingle, true); }
int64_t xsw_zknwrap_get_right_nombre_max(XswHandle handle) { return sideNombre(handle, Side::kRight, true); }
int64_t xsw_zknwrap_get_left_nombre_max(XswHandle handle) { return sideNombre(handle, Side::kLeft, true); }

const uint8_t* xsw_zknwrap_get_single_page_image_ptr(XswHandle handle) { return sideImage(handle, Side::kSingle); }
const uint8_t* xsw_zknwrap_get_right_page_image_ptr(XswHandle handle) { return sideImage(handle, Side::kRight); }
const uint8_t* xsw_zknwrap_get_left_page_image_ptr(XswHandle handle) { return sideImage(handle, Side::kLeft); }

int64_t xsw_zknwrap_get_single_page_image_size(XswHandle handle) {
  return sideImageValue(handle, Side::kSingle, ImageValue::kSize);
}
int64_t xsw_zknwrap_get_right_page_image_size(XswHandle handle) {
  return sideImageValue(handle, Side::kRight, ImageValue::kSize);
}
int64_t xsw_zknwrap_get_left_page_image_size(XswHandle handle) {
  return sideImageValue(handle, Side::kLeft, ImageValue::kSize);
}
int64_t xsw_zknwrap_get_single_page_image_width(XswHandle handle) {
  return sideImageValue(handle, Side::kSingle, ImageValue::kWidth);
}
int64_t xsw_zknwrap_get_right_page_image_width(XswHandle handle) {
  return sideImageValue(handle, Side::kRight, ImageValue::kWidth);
}
int64_t xsw_zknwrap_get_left_page_image_width(XswHandle handle) {
  return sideImageValue(handle, Side::kLeft, ImageValue::kWidth);
}
int64_t xsw_zknwrap_get_single_page_image_height(XswHandle handle) {
  return sideImageValue(handle, Side::kSingle, ImageValue::kHeight);
}
int64_t xsw_zknwrap_get_right_page_image_height(XswHandle handle) {
  return sideImageValue(handle, Side::kRight, ImageValue::kHeight);
}
int64_t xsw_zknwrap_get_left_page_image_height(XswHandle handle) {
  return sideImageValue(handle, Side::kLeft, ImageValue::kHeight);
}

const char32_t* xsw_zknwrap_get_single_page_hashira(XswHandle handle) { return sideHashira(handle, Side::kSingle); }
const char32_t* xsw_zknwrap_get_right_page_hashira(XswHandle handle) { return sideHashira(handle, Side::kRight); }
const char32_t* xsw_zknwrap_get_left_page_hashira(XswHandle handle) { return sideHashira(handle, Side::kLeft); }

int64_t xsw_zknwrap_set_single_page_display_region(XswHandle handle, int64_t x, int64_t y, int64_t w, int64_t h) {
  return sideRegion(handle, Side::kSingle, x, y, w, h);
}
int64_t xsw_zknwrap_set_right_page_display_region(XswHandle handle, int64_t x, int64_t y, int64_t w, int64_t h) {
  return sideRegion(handle, Side::kRight, x, y, w, h);
}
int64_t xsw_zknwrap_set_left_page_display_region(XswHandle handle, int64_t x, int64_t y, int64_t w, int64_t h) {
  return sideRegion(handle, Side::kLeft, x, y, w, h);
}

// Right and left follow the binding direction through slotOf, while first and second are always
// slots 0 and 1, whichever side they are shown on.
int64_t xsw_zknwrap_switch_core_engine_to_right_page(XswHandle handle) { return syncSide(handle, Side::kRight); }
int64_t xsw_zknwrap_switch_core_engine_to_left_page(XswHandle handle) { return syncSide(handle, Side::kLeft); }
int64_t xsw_zknwrap_switch_core_engine_first_page(XswHandle handle) { return syncIndex(handle, 0); }
int64_t xsw_zknwrap_switch_core_engine_second_page(XswHandle handle) { return syncIndex(handle, 1); }

int64_t xsw_zknwrap_switch_core_engine_use_app_coordinates(XswHandle handle, int64_t x, int64_t y) {
  return runValueEntryPoint(handle, [&](XmdfBinding& b) -> int64_t {
    if (!b.pagingMode) return XmdfBinding::kNotPaging;
    const int slot = b.slotAtPoint(x, y);
    // No page lies under the point. This code differs from the -1 of the side and index calls, so
    // callers can tell a miss from a refused slot.
    if (slot < 0) return -4;
    return b.syncSlot(slot);
  });
}

// The mode argument is unnamed and has no effect: the call can only switch paging off. A second
// call finds it off and returns kNotPaging, as do the other calls here that test pagingMode first.
int64_t xsw_zknwrap_set_paging_mode(XswHandle handle, int64_t) {
  return readEntryPoint(handle, int64_t{kXswNoContent}, [&](XmdfBinding& b) -> int64_t {
    if (!b.pagingMode) return XmdfBinding::kNotPaging;
    b.pagingMode = 0;
    return 0;
  });
}

// Off is reported as kNotPaging and not as 0, so compare with 1; a test for non-zero would take
// both answers as on.
int64_t xsw_zknwrap_get_paging_mode(XswHandle handle) {
  return readEntryPoint(handle, int64_t{kXswNoContent},
                        [&](XmdfBinding& b) -> int64_t { return b.pagingMode ? 1 : XmdfBinding::kNotPaging; });
}

// 0 is a real answer here, meaning one page at a time; it does not mean that paging is off.
int64_t xsw_zknwrap_get_spread_mode(XswHandle handle) {
  return readEntryPoint(handle, int64_t{kXswNoContent},
                        [&](XmdfBinding& b) -> int64_t { return b.pagingMode ? b.spreadMode : XmdfBinding::kNotPaging; });
}

// Like the side readers, this borrows from the other slot when the asked one is blank and leaves
// the asked slot current.
int64_t xsw_zknwrap_get_nombre_at(XswHandle handle, int64_t slot) {
  return readEntryPoint(handle, int64_t{-1}, [&](XmdfBinding& b) { return nombreOf(b, slotIndex(slot), false); });
}

int64_t xsw_zknwrap_get_nombre_max_at(XswHandle handle, int64_t slot) {
  return readEntryPoint(handle, int64_t{-1}, [&](XmdfBinding& b) { return nombreOf(b, slotIndex(slot), true); });
}

const uint8_t* xsw_zknwrap_get_page_image_ptr_at(XswHandle handle, int64_t slot) {
  return readEntryPoint(handle, static_cast<const uint8_t*>(nullptr),
                        [&](XmdfBinding& b) { return imagePointer(b, slotIndex(slot)); });
}

int64_t xsw_zknwrap_get_page_image_size_at(XswHandle handle, int64_t slot) {
  return slotImageValue(handle, slot, ImageValue::kSize);
}

int64_t xsw_zknwrap_get_page_image_width_at(XswHandle handle, int64_t slot) {
  return slotImageValue(handle, slot, ImageValue::kWidth);
}

int64_t xsw_zknwrap_get_page_image_height_at(XswHandle handle, int64_t slot) {
  return slotImageValue(handle, slot, ImageValue::kHeight);
}

// Answers for the slot last made current, so the result depends on earlier calls: after
// xsw_zknwrap_get_nombre_at with slot 1 it tells whether slot 1 is blank.
int64_t xsw_zknwrap_is_page_shown(XswHandle handle) {
  return readEntryPoint(handle, int64_t{kXswNoContent}, [&](XmdfBinding& b) -> int64_t {
    // Anything but 1 is taken as slot 0, which keeps the index inside the two slots.
    const int slot = b.currentSlot == 1 ? 1 : 0;
    return b.slots[slot].blank ? 0 : 1;
  });
}
