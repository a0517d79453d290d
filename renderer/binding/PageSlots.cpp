// The two page slots: the single page or the spread the view copies out,
// filled by moves that obey the page-spread codes of the book's spine.
#include <algorithm>
#include <memory>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "renderer/binding/EnginePosition.h"
#include "renderer/binding/LayoutSettings.h"
#include "renderer/binding/PackageInfo.h"
#include "renderer/binding/PageMeta.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/QuietDrawing.h"
#include "renderer/binding/XmdfBinding.h"
#include "renderer/host/RenderHost.h"

namespace {

uint32_t flowDigits(std::u32string_view position) {
  return zkbinding::hexDigits8(position.data(), std::min<size_t>(position.size(), 8));
}

uint32_t offsetDigits(std::u32string_view position) {
  return position.size() >= 16 ? zkbinding::hexDigits8(position.data() + 8, 8) : 0;
}

}  // namespace

// The high half of value is the flow id, the low half the offset. parsePositionString reads the
// added tail back as first 0 and second -1.
std::u32string XmdfBinding::positionString(uint64_t value) {
  static constexpr char32_t kDigits[] = U"0123456789ABCDEF";
  std::u32string out(16, U'0');
  for (int i = 15; i >= 0; --i, value >>= 4) out[size_t(i)] = kDigits[value & 0xF];
  return out + U"00000000FFFFFFFF";
}

void XmdfBinding::clearSlot(int slot) {
  if (slot < 0 || slot > 1) return;
  slots[slot] = PageSlot{};
}

// Gives -2 for a type out of range and -1 when the move yields no page; result is then set to
// null. The page belongs to the cache, so use it before the next move.
int32_t XmdfBinding::requestPage(int type, int32_t value, std::u32string_view position, int64_t* flowIndex,
                                 PageMeta** result) {
  if (type < 0 || type > 254) return -2;
  if (!host) throwBindingFailure(XmdfException::kNoContent);
  host->setTextHold(0);
  PageMeta* page = cache().move(type, position, value);
  host->setTextHold(0);
  if (result) *result = page;
  if (!page) return -1;
  if (flowIndex) *flowIndex = int64_t(page->flowIndex);
  return 0;
}

// Moves to the page, then asks for it again with type 0, which stays, under text hold 1. The slot
// is cleared first, so a failure leaves it without an image.
int32_t XmdfBinding::loadSlot(int slot, int type, int32_t value, std::u32string_view position) {
  if (slot < 0 || slot > 1 || type < 0 || type > 254) return -2;
  clearSlot(slot);
  PageMeta* moved = nullptr;
  if (requestPage(type, value, position, nullptr, &moved) != 0 || !moved) return -1;
  const uint64_t size = moved->imageSize();
  PageSlot& s = slots[slot];
  s.width = int64_t(moved->width);
  s.height = int64_t(moved->height);
  host->setTextHold(1);
  PageMeta* page = cache().move(0, {}, 0);
  host->setTextHold(0);
  if (!page || page->imageSize() != size) return -1;
  s.image = page->image;
  s.imageSize = size;
  s.percent = page->percent;
  s.flowIndex = int64_t(page->flowIndex);
  s.nombre = countedPageOf(zkbinding::hexDigits16(page->offset.data(), std::min<size_t>(page->offset.size(), 16)));
  s.nombreMax = countedPages();
  if (s.nombre > 0) s.percent = countedPercent(s.nombre);
  s.spread = package ? package->spreadCode(page->flowIndex) : 0;
  s.position = page->offset;
  s.prevPosition = page->prev;
  s.nextPosition = page->next;
  s.blank = 0;
  // The slot loaded last sets the place from which movePage takes the next relative move, so the
  // order of loads matters.
  currentPosition = s.position;
  return 0;
}

void XmdfBinding::blankSlot(int slot) {
  if (slot < 0 || slot > 1) return;
  clearSlot(slot);
  const LayoutSettings& l = layout();
  if (!host) return;
  auto image = std::make_shared<std::vector<uint8_t>>();
  if (host->copyPage(*image, true, l.backgroundColour.red, l.backgroundColour.green, l.backgroundColour.blue) != 0 ||
      image->empty())
    return;
  PageSlot& s = slots[slot];
  s.width = int64_t(l.pageWidth);
  s.height = int64_t(l.pageHeight);
  s.imageSize = image->size();
  s.image = std::move(image);
  s.blank = 1;
}

// Side here is reading order, 0 for the first page of the spread and 1 for the second, not the
// right and left of sideSlot. With direction 2, code 3 allows only side 1, which sideSlot shows on
// the right.
bool XmdfBinding::canPlace(int slot, int side) const {
  if (slot < 0 || slot > 1) return false;
  const PageSlot& s = slots[slot];
  // A page in the same flow as the page before it does not open that flow, so the spread code does
  // not bind it.
  if (s.position.size() >= 8 && s.prevPosition.size() >= 8 &&
      std::u32string_view(s.position).substr(0, 8) == std::u32string_view(s.prevPosition).substr(0, 8))
    return true;
  switch (s.spread) {
    case 0: return true;
    case 1: return side == 1;
    case 2: return (side == 1 && bindingDirection == 1) || (side == 0 && bindingDirection == 2);
    case 3: return (side == 0 && bindingDirection == 1) || (side == 1 && bindingDirection == 2);
    default: return false;
  }
}

bool XmdfBinding::isFirstPage(const PageSlot& slot) const {
  // Unnumbered while the pages are being counted.
  return slot.prevPosition.empty() && slot.nombre <= 1;
}

bool XmdfBinding::isLastPage(const PageSlot& slot) const {
  if (!slot.nextPosition.empty()) return false;
  // Without a page number the percent decides: 99 passes, 98 does not.
  return slot.nombre > 0 ? slot.nombre == slot.nombreMax : slot.percent > 98;
}

int XmdfBinding::sideSlot(int side) const {
  // Side 0 is the right-hand page, side 1 the left-hand page.
  if (bindingDirection == 1) return side == 0 ? 0 : 1;
  if (bindingDirection == 2) return side == 0 ? 1 : 0;
  // Both sides give -1 together, so callers test one of them before indexing the slots.
  return -1;
}

// A single page gives 1 at the start and 4 at the end. A spread has an edge only when one side is
// blank: 2 or 5 with the page on the left, 3 or 6 on the right. The start is tested first, so it
// wins in a book of one page.
int32_t XmdfBinding::edgeCode(int64_t mode) const {
  if (mode == 0) {
    if (isFirstPage(slots[0])) return 1;
    if (isLastPage(slots[0])) return 4;
    return 0;
  }
  if (mode != 1) return -1;
  const int right = sideSlot(0), left = sideSlot(1);
  if (right < 0) return 0;
  const PageSlot& r = slots[right];
  const PageSlot& l = slots[left];
  if (r.blank) {
    if (l.blank) return 0;
    if (isFirstPage(l)) return 2;
    if (isLastPage(l)) return 5;
    return 0;
  }
  if (!l.blank) return 0;
  if (isFirstPage(r)) return 3;
  if (isLastPage(r)) return 6;
  return 0;
}

int32_t XmdfBinding::syncSlot(int slot) {
  if (slot < 0 || slot > 1) return -1;
  const PageSlot& s = slots[slot];
  if (slot == currentSlot && getCurrentPosition() == zkbinding::hexDigits16(s.position.data(),
                                                                            std::min<size_t>(s.position.size(), 16)))
    return 0;
  currentSlot = slot;
  if (s.blank) return 0;
  const std::u32string position = s.position;
  // The engine is put on the slot's page to be asked about it. When the
  // page's image is kept already, the jump's paint is not drawn: the bitmap
  // is copied only for a page without one. Should the jump still have
  // made the page anew, it is drawn after all.
  std::shared_ptr<const std::vector<uint8_t>> kept;
  // With a layout change pending a kept image is not relied on, and the page is requested with
  // drawing on.
  if (settings && settings->changes == 0 && pageMetaCache)
    for (const auto& record : pageMetaCache->records())
      if (record->offset == position && record->image && !record->image->empty()) kept = record->image;
  if (!kept) return requestPage(7, 0, position, nullptr);
  PageMeta* page = nullptr;
  int32_t r;
  {
    QuietDrawing quiet(host.get());
    r = requestPage(7, 0, position, nullptr, &page);
  }
  // The same image pointer shows that the quiet jump made no new image. Otherwise that image is
  // dropped, so the second request has to supply one.
  if (r != 0 || (page && page->image == kept)) return r;
  if (page) page->image.reset();
  return requestPage(7, 0, position, nullptr);
}

int32_t XmdfBinding::slotAtPoint(int64_t x, int64_t y) const {
  auto inside = [&](const PageSlot& s) {
    const int64_t* r = s.displayRegion;
    // The region is x, y, width, height with the far edges left out: x 10 and width 100 cover 10
    // to 109.
    return x >= r[0] && y >= r[1] && x < r[0] + r[2] && y < r[1] + r[3];
  };
  if (spreadMode == 1) return inside(slots[0]) ? 0 : inside(slots[1]) ? 1 : -1;
  if (spreadMode == 0) return inside(slots[0]) ? 0 : -1;
  return -1;
}

std::u32string XmdfBinding::hashira(int slot) {
  if (slot < 0 || slot > 1) return {};
  if (slots[slot].blank) slot = 1 - slot;
  const PageSlot& s = slots[slot];
  if (s.blank) return {};
  if (!indexFetched) {
    // Set before the fetch, so a missing package or an empty index is not asked for again.
    indexFetched = true;
    if (!package) return {};
    uint64_t count = 0;
    package->indexList(nullptr, &count);
    if (count == 0 || count > (uint64_t{1} << 20)) return {};
    indexEntries.assign(size_t(count), IndexEntry{});
    package->indexList(indexEntries.data(), &count);
  }
  const uint64_t f = uint64_t(s.flowIndex);
  const uint32_t start = offsetDigits(s.position);
  const uint32_t next = s.nextPosition.empty() ? 0 : offsetDigits(s.nextPosition);
  const IndexEntry* found = nullptr;
  for (const IndexEntry& e : indexEntries) {
    // Relies on entries in rising flow order; the last match wins.
    if (e.flowIndex > f) break;
    const uint64_t offset = e.entryOffset == 0xFFFFFFFF ? 0 : e.entryOffset;
    // Within the page's own flow, start 0x100 and next 0x200 take an entry at 0x180 but not one at
    // 0x300. With no next page, next is 0 and start alone decides.
    if (e.flowIndex < f || offset <= next || offset <= start) found = &e;
  }
  if (!found) return {};
  return std::u32string(found->entryTitle,
                        std::min<uint64_t>(found->entryTitleLength, IndexEntry::kTitleChars - 1));
}

int32_t XmdfBinding::moveForward(int type, int32_t value, uint64_t positionValue) {
  std::u32string target;
  int moveType = type;
  if (type == 9) {
    // A copy is needed, since loadSlot clears slot 0 before it uses the key.
    target = slots[0].position;
    moveType = 7;
  } else if (type == 7) {
    target = positionString(positionValue);
  }
  if (int32_t r = loadSlot(0, moveType, value, target); r != 0) return r;
  if ((type == 7 && isFirstPage(slots[0])) || !canPlace(0, 0)) {
    blankSlot(0);
    // The engine already stands on the page that must go to slot 1. A percent or key can simply be
    // asked for again, but a step must be undone first: from page 5, type 2 loads 6, goes back to
    // 5 and loads 6 into slot 1.
    if (moveType != 6 && moveType != 7) {
      if (int32_t r = requestPage(3, 0, target, nullptr); r != 0) return r;
      moveType = 2;
      value = 0;
    }
    return loadSlot(1, moveType, value, target);
  }
  if (!slots[0].nextPosition.empty()) {
    if (int32_t r = loadSlot(1, 2, 0, target); r != 0) return r;
    if (canPlace(1, 1)) return 0;
    // The second page was refused, so the engine and currentPosition return to the first. The next
    // forward move then starts with the refused page.
    if (int32_t r = loadSlot(1, 3, 0, target); r != 0) return r;
    blankSlot(1);
    return 0;
  }
  blankSlot(1);
  return 0;
}

int32_t XmdfBinding::moveBackward() {
  // With both slots filled the engine stands on the second page. For a spread of 6 and 7 this step
  // reaches 6, so that slot 1 gets 5 and slot 0 gets 4.
  if (!slots[0].blank && !slots[1].blank)
    if (int32_t r = requestPage(3, 0, {}, nullptr); r != 0) return r;
  if (int32_t r = loadSlot(1, 3, 0, {}); r != 0) return r;
  if (!canPlace(1, 1)) {
    // The page may not stand second, so it has to open a spread: one step further back lets
    // moveForward load it into slot 0.
    if (int32_t r = requestPage(3, 0, {}, nullptr); r != 0) return r;
    return moveForward(2, 0, 0);
  }
  if (slots[1].prevPosition.empty()) {
    blankSlot(0);
    currentPosition = slots[1].position;
    return 0;
  }
  if (int32_t r = loadSlot(0, 3, 0, {}); r != 0) return r;
  // Loading slot 1 again brings the engine and currentPosition back to the later page, where the
  // next move expects them.
  if (canPlace(0, 0)) return loadSlot(1, 2, 0, {});
  // Slot 0 is loaded only to step forward onto the page in slot 1; it is blanked right after.
  if (int32_t r = loadSlot(0, 2, 0, {}); r != 0) return r;
  blankSlot(0);
  return 0;
}

bool XmdfBinding::standsAt(std::u32string_view position) {
  // After a spread the engine is normally still on its last page: jumping
  // there again would only draw that page once more. A pending layout
  // change still goes through the jump, which lays the page out anew.
  if (!settings || settings->changes != 0) return false;
  try {
    return cache().currentKey() == position;
  } catch (const XmdfException&) {
    // Counts as standing elsewhere, so movePage makes the jump.
    return false;
  }
}

int64_t XmdfBinding::movePage(int64_t mode, int type, int32_t percent, uint64_t positionValue) {
  if (!pagingMode) return kNotPaging;
  if (mode < 0 || mode > 1) return -2;
  spreadMode = mode;
  bindingDirection = getBindingValue();
  if (mode == 0) {
    if (int32_t r = loadSlot(0, type, percent, positionString(positionValue)); r != 0) return r;
    return std::max(edgeCode(0), 0);
  }
  // Next and previous are taken from the spread shown; before the first
  // move nothing was shown. A move to the start, the end, a percent or a
  // place needs no spread shown: a shown page the engine no longer finds
  // must not keep those from working.
  const std::u32string shown = currentPosition;
  const bool relative = type == 2 || type == 3 || type == 9;
  if (relative && !shown.empty() && !standsAt(shown))
    if (int32_t r = requestPage(7, percent, shown, nullptr); r != 0) return r;
  int32_t r = 0;
  switch (type) {
    case 2: r = moveForward(2, percent, positionValue); break;
    case 3: r = moveBackward(); break;
    case 4:
      // The first page of the book is shown second, with a blank before it.
      blankSlot(0);
      r = loadSlot(1, 4, percent, {});
      break;
    case 5:
      r = loadSlot(0, 5, percent, {});
      if (r == 0) blankSlot(1);
      break;
    case 6:
    case 7: r = moveForward(type, percent, positionValue); break;
    case 9:
      if (slots[0].blank || isFirstPage(slots[0])) {
        blankSlot(0);
        const std::u32string second = slots[1].position;
        r = loadSlot(1, 7, percent, second);
      } else {
        r = moveForward(9, percent, positionValue);
      }
      break;
    default: break;
  }
  if (r != 0) return r;
  return std::max(edgeCode(1), 0);
}

// Gives 1 for a hit on the single page, 3 on the right, 2 on the left, 0 for none. A page runs up
// to the start of the next one: from 0x100 to 0x200 in one flow, 0x1FF is inside and 0x200 is not.
// Without a next page in that flow it runs on without limit.
int32_t XmdfBinding::confirmBookMark(uint64_t positionValue) const {
  const auto flowId = uint32_t(positionValue >> 32);
  const auto offset = uint32_t(positionValue);
  auto contains = [&](const PageSlot& s) {
    if (s.blank || s.position.empty()) return false;
    if (flowDigits(s.position) != flowId || offset < offsetDigits(s.position)) return false;
    return s.nextPosition.empty() || flowDigits(s.nextPosition) != flowId || offset < offsetDigits(s.nextPosition);
  };
  if (spreadMode == 0) return contains(slots[0]) ? 1 : 0;
  if (spreadMode != 1) return 0;
  const int right = sideSlot(0), left = sideSlot(1);
  if (right < 0) return 0;
  if (contains(slots[right])) return 3;
  if (contains(slots[left])) return 2;
  return 0;
}
