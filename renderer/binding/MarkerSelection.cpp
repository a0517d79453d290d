/*
 * Turns drags into stored markers: the geometry object gives a TextRange, the marker store gives
 * the neighbours, and the engine gives the text. That text is obtained by adding a marker in the
 * engine and removing it again. Looking for neighbours turns pages, so it runs inside
 * atSavedPosition, which brings the engine back. makeMarker and connectMarker tie the steps
 * together and put the finished record in the store. Bit flags report what lies around a range,
 * and an empty StartPos stands for a record that could not be made.
 */
#include "renderer/binding/MarkerSelection.h"

#include <cstring>
#include <ctime>

#include "engine/zkengine.h"
#include "renderer/binding/BindingText.h"
#include "renderer/binding/EnginePosition.h"
#include "renderer/binding/LayoutSettings.h"
#include "renderer/binding/PageMeta.h"
#include "renderer/binding/QuietDrawing.h"
#include "renderer/binding/XmdfBinding.h"

using zkbinding::copyTextField;
using zkbinding::widenText;

namespace {

// These travel in the pointer argument of CMD_STEP_COMMAND as plain numbers, not as addresses.
constexpr uintptr_t kNextPage = 5, kPreviousPage = 4;

void check(bool ok) {
  if (!ok) throwBindingFailure(XmdfException::kBadArgument);
}

void writeKey(char32_t (&field)[_MarkerInfo::kPosChars], uint32_t flowIndex, uint32_t offset) {
  copyTextField(field, _MarkerInfo::kPosChars, zkbinding::formatMarkerKey({flowIndex, offset}));
}

std::u32string fieldOf(const char32_t* field, size_t capacity) {
  return std::u32string(field, zkbinding::boundedLength(field, capacity));
}

}  // namespace

// Null text counts as length 0. The scan stops one short of kCommentChars, so the text still
// leaves room for a terminator in the comment field.
size_t markerTextLength(const uint16_t* text) {
  size_t n = 0;
  while (text && n < _MarkerInfo::kCommentChars - 1 && text[n]) ++n;
  return n;
}

std::u32string markerDateNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[_MarkerInfo::kDateChars] = {};
  // strftime returns the length without the terminator, 19 for a four-digit year. It returns 0
  // when the buffer is too small, and the result is then an empty string.
  const size_t n = std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return std::u32string(text, text + n);
}

int64_t MarkerSelection::markerColourWord() const {
  uint8_t c[4] = {};
  // Without settings the four bytes stay 0, and so does the word.
  if (binding_.settings) binding_.settings->newMarkerColour(c);
  // The facade hands the bytes over as alpha, red, green, blue; the word is
  // 0xAARRGGBB, as the reader paints it.
  const uint32_t word = uint32_t(c[0]) << 24 | uint32_t(c[1]) << 16 | uint32_t(c[2]) << 8 | c[3];
  // The step through int32_t extends the sign: bytes FF 12 34 56 form 0xFF123456 and come back as
  // 0xFFFFFFFFFF123456, a negative number. An alpha below 0x80 leaves the upper half zero.
  return int64_t(int32_t(word));
}

// Adds a temporary marker in the engine for the range, copies the text that comes back in the
// record, then removes the marker with the same record. Null text gives nullopt, which callers can
// tell from an empty string.
std::optional<std::u32string> MarkerSelection::rangeText(const TextRange& range) {
  ParamRecord<ReqNoteEntry> record(binding_, REQ_NOTE_ENTRY);
  record->entry_index = int32_t(range.flowIndex);
  record->start = int32_t(range.start);
  record->end = int32_t(range.end);
  binding_.sendChecked(CMD_MARKER_ADD, record.get(), nullptr);
  std::optional<std::u32string> text;
  if (record->text) text = widenText(record->text, markerTextLength(record->text));
  binding_.sendChecked(CMD_MARKER_REMOVE, record.get(), nullptr);
  return text;
}

std::optional<TextRange> MarkerSelection::rangeOf(uint16_t mode, SelectionPoint start, SelectionPoint current,
                                                  SelectionSnaps snaps) {
  ReqPoint* first = nullptr;
  ReqPoint* last = nullptr;
  geometry_.rangeFromPoints(mode, start, current, &first, &last, geometry_.dragThreshold(), snaps);
  ParamRecord<ReqPoint> startRecord(binding_, first), endRecord(binding_, last);
  // The last point's geometry carries the whole range, start and end; the first point is wrapped
  // but not read.
  if (!last || !last->geometry) return std::nullopt;
  const ReqObjectGeometry& g = *last->geometry;
  // Tested while still signed: after the cast a -1 would become 4294967295 and pass for a real
  // offset.
  if (g.entry_index < 0 || g.start < 0 || g.end < 0) return std::nullopt;
  return TextRange{uint32_t(g.entry_index), uint32_t(g.start), uint32_t(g.end)};
}

// Key, colour and date are left to the caller, and Comment keeps its old content when the engine
// supplies no text. makeMarker and connect look at the first character of StartPos to see whether
// a range was found.
void MarkerSelection::makeRecord(uint16_t mode, const SelectionPoint* start, const SelectionPoint* current,
                                 _MarkerInfo* out, SelectionSnaps snaps) {
  check(start && current && out);
  const std::optional<TextRange> range = rangeOf(mode, *start, *current, snaps);
  if (!range) {
    std::memset(static_cast<void*>(out), 0, sizeof *out);
    return;
  }
  ParamRecord<ReqNoteEntry> record(binding_, REQ_NOTE_ENTRY);
  record->entry_index = int32_t(range->flowIndex);
  record->start = int32_t(range->start);
  record->end = int32_t(range->end);
  binding_.sendChecked(CMD_MARKER_ADD, record.get(), nullptr);
  // The engine may have moved the ends to whole characters.
  const auto flow = uint32_t(record->entry_index);
  writeKey(out->StartPos, flow, uint32_t(record->start));
  writeKey(out->EndPos, flow, uint32_t(record->end));
  if (record->text)
    copyTextField(out->Comment, _MarkerInfo::kCommentChars,
                  widenText(record->text, markerTextLength(record->text)));
  binding_.sendChecked(CMD_MARKER_REMOVE, record.get(), nullptr);
}

// Without a range the flags are 0x21 and before and after are not written. connect then reports 2.
// makeMarker sees no overlap bit and is stopped later by the empty StartPos.
void MarkerSelection::checkAround(uint16_t mode, const SelectionPoint* start, const SelectionPoint* current,
                                  uint16_t* flags, _MarkerInfo* before, _MarkerInfo* after, SelectionSnaps snaps) {
  check(start && current && flags);
  const std::optional<TextRange> range = rangeOf(mode, *start, *current, snaps);
  if (!range) {
    *flags = kNothingAround | kNoRange;
    return;
  }
  checkRange(*range, flags, before, after);
}

void MarkerSelection::jumpTo(uint32_t flowIndex, uint32_t offset) {
  ParamRecord<ReqPositionEntry> target(binding_, REQ_POSITION_ENTRY);
  target->position = 0;
  target->entry_index = int32_t(flowIndex);
  target->third_value = int32_t(offset);
  jumpBack(target.get());
}

// Goes to any position record, not just a saved one: jumpTo sends its own target through here.
void MarkerSelection::jumpBack(ReqPositionEntry* saved) {
  ParamRecord<ReqPair> jumpMode(binding_, REQ_PAIR);
  jumpMode->first_value = 0;
  jumpMode->second_value = 0;
  binding_.sendChecked(CMD_KIND_ITEM_GET_160, saved, jumpMode.get());
}

// The last jump back stands outside the try, so its failure reaches the caller. The quiet object
// is declared first and destroyed last, so it also spans the return jump. Calls may nest: connect
// holds one saved position while checkRange saves its own.
void MarkerSelection::atSavedPosition(const std::function<void(ReqPositionEntry*)>& body) {
  // Every page gone to here is left again for the saved one: none of them
  // is drawn, and the page bitmap keeps the page shown.
  QuietDrawing quiet(binding_.host.get());
  ParamRecord<ReqPositionEntry> saved(binding_, REQ_POSITION_ENTRY);
  binding_.sendChecked(CMD_KIND_ITEM_GET_161, saved.get(), nullptr);
  try {
    body(saved.get());
  } catch (...) {
    try {
      jumpBack(saved.get());
    } catch (...) {
      // The first failure is the one to report.
    }
    throw;
  }
  jumpBack(saved.get());
}

void MarkerSelection::checkRange(const TextRange& range, uint16_t* flags, _MarkerInfo* before, _MarkerInfo* after) {
  check(flags);
  atSavedPosition([&](ReqPositionEntry* saved) {
    std::vector<MarkerItem> markers;
    // Must come before the page steps, because markersInFlow takes the flow from the engine's
    // current position.
    binding_.markerStore->markersInFlow(markers);
    uint16_t found = kNothingAround;
    if (!markers.empty()) {
      ParamRecord<ReqPositionEntry> pageStart(binding_, REQ_POSITION_ENTRY), pageEnd(binding_, REQ_POSITION_ENTRY);
      // The window runs from the start of the previous page to the end of the next. The jump back
      // in between makes the previous page count from the saved one. windowEnd is copied out first
      // because the second CMD_PAGE_RANGE reuses both records.
      binding_.sendChecked(CMD_STEP_COMMAND, reinterpret_cast<void*>(kNextPage), nullptr);
      binding_.sendChecked(CMD_PAGE_RANGE, pageStart.get(), pageEnd.get());
      const zkbinding::MarkerKey windowEnd{zkbinding::flowIndexOf(*pageEnd.get()), uint32_t(pageEnd->third_value)};
      jumpBack(saved);
      binding_.sendChecked(CMD_STEP_COMMAND, reinterpret_cast<void*>(kPreviousPage), nullptr);
      binding_.sendChecked(CMD_PAGE_RANGE, pageStart.get(), pageEnd.get());
      const zkbinding::MarkerKey windowStart{zkbinding::flowIndexOf(*pageStart.get()),
                                             uint32_t(pageStart->third_value)};

      const uint32_t rs = range.start, re = range.end, flow = range.flowIndex;
      // Two characters: the neighbours' last and first touch.
      auto touches = [&](TextRange gap, TextRange joined) {
        // Both ends are inclusive, so the gap holds the two border characters. With one offset per
        // character, a marker 10 to 19 and a range 20 to 25 give the gap 19 to 20, two characters,
        // and a joined text of 16.
        const auto between = rangeText(gap);
        if (!between || between->size() != 2) return false;
        const auto whole = rangeText(joined);
        // A joined range for which the engine has no text passes the limit.
        return !whole || whole->size() <= kJoinLimit;
      };
      for (const MarkerItem& m : markers) {
        const uint32_t ms = m.start.offset, me = m.end.offset, mflow = m.start.flowIndex;
        // Markers wholly outside the window are skipped, which saves text reads. Where a page step
        // led into another flow, offsets cannot be compared and that side sets no limit.
        if (mflow == windowStart.flowIndex && me < windowStart.offset) continue;
        if (mflow == windowEnd.flowIndex && ms > windowEnd.offset) continue;
        // For a marker 10 to 20, a range 15 to 30 sets only the start flag and 5 to 15 only the
        // end flag. Both 5 to 30 and 12 to 15 set the two together.
        if ((rs >= ms && (rs <= me || re <= me)) || (rs <= ms && re >= me)) {
          found |= kStartOverlaps;
          // A later match overwrites an earlier one, so the record ends up with the last match in
          // store order.
          if (before) m.toRecord(*before, MarkerStore::kMaxCommentLimit);
        } else if (mflow != flow || me < rs) {
          // A marker after the range in its flow leaves a reversed gap, which
          // holds no text: no jump and no read for it.
          jumpTo(mflow, me);
          if (touches({mflow, me, rs}, {mflow, ms, re})) {
            found |= kTouchesBefore;
            if (before) m.toRecord(*before, MarkerStore::kMaxCommentLimit);
          }
        }
        if ((re >= ms && re <= me) || (rs >= ms && re <= me) || (rs <= ms && re >= me)) {
          found |= kEndOverlaps;
          if (after) m.toRecord(*after, MarkerStore::kMaxCommentLimit);
        } else if (mflow != flow || re < ms) {
          jumpTo(flow, re);
          if (touches({flow, re, ms}, {flow, rs, me})) {
            found |= kTouchesAfter;
            if (after) m.toRecord(*after, MarkerStore::kMaxCommentLimit);
          }
        }
      }
      // kNothingAround is the starting value and stays when the flow has no markers or none is
      // near.
      if (found & (kStartOverlaps | kEndOverlaps | kTouchesBefore | kTouchesAfter)) found &= ~kNothingAround;
    }
    *flags = found;
  });
}

void MarkerSelection::join(const _MarkerInfo* a, const _MarkerInfo* b, _MarkerInfo* out) {
  check(a && b && out);
  const auto ia = MarkerItem::fromRecord(*a), ib = MarkerItem::fromRecord(*b);
  if (!ia || !ib) return;
  // Sharing one offset counts as overlap: 10 to 20 and 20 to 30 return here, while 10 to 20 and 21
  // to 30 go on.
  if (!(ia->end.offset < ib->start.offset || ib->end.offset < ia->start.offset)) return;
  auto earlier = [&](const std::u32string& x, const std::u32string& y) {
    return binding_.comparePositions(x.data(), 16, y.data(), 16) <= 0;
  };
  const bool aFirst = earlier(ia->startPos, ib->startPos);
  const MarkerItem& first = aFirst ? *ia : *ib;
  const MarkerItem& second = aFirst ? *ib : *ia;
  MarkerItem joined = first;
  // The key is a's whichever marker comes first; colour and date come from the earlier one. The
  // parsed offsets in joined are not updated, and toRecord does not read them.
  joined.uniqueKey = ia->uniqueKey;
  joined.startPos = first.startPos;
  joined.endPos = earlier(first.endPos, second.endPos) ? second.endPos : first.endPos;
  // Has a value without a test: endPos comes from a or b, and fromRecord has already parsed both.
  const auto end = zkbinding::parsePositionKey(joined.endPos.data(), joined.endPos.size());
  joined.comment = rangeText({end->flowIndex, first.start.offset, end->offset}).value_or(U"");
  joined.toRecord(*out, MarkerStore::kMaxCommentLimit);
}

// Widens a touching neighbour's own record over the drag, so the joined marker keeps that
// neighbour's key and date. The neighbour leaves the store here, and the caller has to put out
// back.
void MarkerSelection::connect(uint16_t mode, const SelectionPoint* start, const SelectionPoint* current,
                              uint16_t type, uint16_t* result, _MarkerInfo* out, SelectionSnaps snaps) {
  check(out && result && start && current);
  atSavedPosition([&](ReqPositionEntry*) {
    auto before = std::make_unique<_MarkerInfo>();
    auto after = std::make_unique<_MarkerInfo>();
    auto made = std::make_unique<_MarkerInfo>();
    uint16_t flags = 0;
    checkAround(mode, start, current, &flags, before.get(), after.get(), snaps);
    uint16_t r = 0;
    // Provisional, since a join sets 1 later. The result stays 0 when the only touching neighbour
    // is on a side the type does not name.
    if (flags & (kNothingAround | kStartOverlaps | kEndOverlaps)) r = 2;
    // A side joins only when its neighbour and the selection both name a place.
    auto joinText = [&](_MarkerInfo& m, const std::u32string& startPos, const std::u32string& endPos) {
      // startPos and endPos are copies made by fieldOf, because one of them usually comes from the
      // very field of m that is overwritten here.
      m.Color = markerColourWord();
      copyTextField(m.StartPos, _MarkerInfo::kPosChars, startPos);
      copyTextField(m.EndPos, _MarkerInfo::kPosChars, endPos);
      const auto s = zkbinding::parsePositionKey(startPos.data(), startPos.size());
      const auto e = zkbinding::parsePositionKey(endPos.data(), endPos.size());
      copyTextField(m.Comment, _MarkerInfo::kCommentChars,
                    s && e ? rangeText({e->flowIndex, s->offset, e->offset}).value_or(U"") : U"");
      *out = m;
      binding_.markerStore->remove(&m);
      r = 1;
    };
    const bool joinBefore = (type & kJoinBefore) && (flags & kTouchesBefore);
    if (joinBefore) {
      makeRecord(mode, start, current, made.get(), snaps);
      if (before->StartPos[0] && made->StartPos[0]) {
        joinText(*before, fieldOf(before->StartPos, _MarkerInfo::kPosChars),
                 fieldOf(made->EndPos, _MarkerInfo::kPosChars));
      }
    }
    if ((type & kJoinAfter) && (flags & kTouchesAfter)) {
      makeRecord(mode, start, current, made.get(), snaps);
      if (after->StartPos[0] && made->StartPos[0]) {
        // The before side's start, also when it could not be joined itself.
        const _MarkerInfo& from = joinBefore && before->StartPos[0] ? *before : *made;
        // With both sides touching, a second join replaces the first in out. Markers 10 to 19 and
        // 30 to 39 around a drag 20 to 29 first give 10 to 29, then 10 to 39 under the after
        // marker's key, and both old markers are gone from the store.
        joinText(*after, fieldOf(from.StartPos, _MarkerInfo::kPosChars),
                 fieldOf(after->EndPos, _MarkerInfo::kPosChars));
      }
    }
    *result = r;
  });
}

bool MarkerSelection::makeMarker(uint16_t mode, SelectionPoint start, SelectionPoint current, SelectionSnaps snaps) {
  uint16_t flags = 0;
  checkAround(mode, &start, &current, &flags, nullptr, nullptr, snaps);
  // Touching neighbours do not stop a new marker; it is stored beside them.
  if (flags & (kStartOverlaps | kEndOverlaps)) return false;
  auto record = std::make_unique<_MarkerInfo>();
  std::memset(static_cast<void*>(record.get()), 0, sizeof *record);
  makeRecord(mode, &start, &current, record.get(), snaps);
  if (!record->StartPos[0]) return false;
  // The key must be set before put, which replaces a stored marker with the same number.
  binding_.markerStore->newUniqueKey(record.get());
  record->Color = markerColourWord();
  copyTextField(record->InputDate, _MarkerInfo::kDateChars, markerDateNow());
  if (binding_.pageMetaCache) binding_.pageMetaCache->invalidateLists();
  binding_.markerStore->put(record.get());
  return true;
}

uint16_t MarkerSelection::connectMarker(uint16_t mode, SelectionPoint start, SelectionPoint current, uint16_t type,
                                        SelectionSnaps snaps) {
  auto out = std::make_unique<_MarkerInfo>();
  uint16_t result = 0;
  connect(mode, &start, &current, type, &result, out.get(), snaps);
  // For 0 or 2 nothing was removed, so there is nothing to store.
  if (result == 1) {
    if (binding_.pageMetaCache) binding_.pageMetaCache->invalidateLists();
    binding_.markerStore->put(out.get());
  }
  return result;
}
