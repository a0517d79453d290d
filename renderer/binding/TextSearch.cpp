/*
 * Searches the book flow by flow from the page the engine shows and hands out one hit at a time.
 * start() keeps the text and finds the first hit; previous() and next() go on from the current hit
 * through step() and find(), which passes over hits that visible() finds no rectangles for. These
 * probes move the engine's own position, so they run inside awayAndBack(), which returns to the
 * shown page. start() must come first, with mode 2, or results and steps throw.
 */
#include "renderer/binding/TextSearch.h"

#include <algorithm>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "renderer/binding/BindingText.h"
#include "renderer/binding/PackageInfo.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/QuietDrawing.h"
#include "renderer/binding/XmdfBinding.h"

namespace {

constexpr size_t kHitMost = 100;
// Equal to kAroundChars minus one, the greatest length copyField() reports for those fields.
constexpr size_t kAroundMost = 64;
constexpr uint32_t kStepBackProbe = 0x10004;
constexpr uint32_t kStepBackProbeTwoPage = 0x10006;
constexpr int32_t kJumpRestore = 0x20000;

TextSearch::Place placeOf(const ReqPositionEntry* record) {
  if (!record) return {};
  return {uint32_t(record->position), record->entry_index, record->third_value};
}

void jump(XmdfBinding& binding, ReqPositionEntry* to, int32_t mode) {
  ParamRecord<ReqPair> jumpMode(binding, REQ_PAIR);
  jumpMode->first_value = mode;
  jumpMode->second_value = 0;
  binding.sendChecked(CMD_KIND_ITEM_GET_160, to, jumpMode.get());
}

// Runs body at another place and comes back, also when body throws.
template <class Body>
void awayAndBack(XmdfBinding& binding, int32_t backMode, Body&& body) {
  // The place is saved before body runs; if that fails, body never starts and nothing has moved.
  ParamRecord<ReqPositionEntry> saved(binding, REQ_POSITION_ENTRY);
  binding.sendChecked(CMD_KIND_ITEM_GET_161, saved.get(), nullptr);
  try {
    body();
  } catch (...) {
    try {
      jump(binding, saved.get(), backMode);
    } catch (...) {
      // The first failure is the one to report.
    }
    // Body's own failure goes on to the caller even when the way back failed too. After a normal
    // run, a failed return jump does throw.
    throw;
  }
  jump(binding, saved.get(), backMode);
}

// The reported length is capped like the field: a hit of 150 characters in a field of 101 gives
// length 100.
void copyField(char32_t* field, size_t capacity, uint64_t& length, std::u32string_view text) {
  zkbinding::copyTextField(field, capacity, text);
  length = std::min<uint64_t>(text.size(), capacity - 1);
}

}  // namespace

void TextSearch::start(const char32_t* text, uint64_t length, int32_t switchValue, int32_t mode) {
  if (!text) throwBindingFailure(kNoText);
  if (length == 0 || switchValue == 0) throwBindingFailure(kEmptyText);
  // Kept as a member because each search request points straight into this string.
  text_ = zkbinding::narrowText(std::u32string_view(text, length));
  mode_ = mode;
  ParamRecord<ReqPositionEntry> pageStart(binding_, REQ_POSITION_ENTRY);
  ParamRecord<ReqPositionEntry> pageEnd(binding_, REQ_POSITION_ENTRY);
  binding_.sendChecked(CMD_PAGE_RANGE, pageStart.get(), pageEnd.get());
  searchStart_ = placeOf(pageStart.get());
  searchEnd_ = placeOf(pageEnd.get());
  // Dropped before searching, so a search that throws leaves no hit of the earlier text behind.
  hit_.reset();
  // Without a package the count is 0, find() never enters its loop and the search ends with no
  // hit.
  flowCount_ = binding_.package ? int32_t(binding_.package->flowCount) : 0;
  hit_ = find(searchStart_.flowIndex, searchStart_.offset, 1, 1);
  found_ = hit_.has_value();
}

// start() accepts any mode, but results and steps need 2. The initial 0 fails here as well, which
// catches calls made before start().
void TextSearch::checkMode() const {
  if (mode_ != 2) throwBindingFailure(kBadMode);
}

void TextSearch::currentResult(_SearchTextResultInfo* out) const {
  checkMode();
  if (!out) throwBindingFailure(kNoText);
  *out = _SearchTextResultInfo{};
  // Having no hit is not an error: the caller gets the zeroed record.
  if (!hit_) return;
  const std::u32string startKey = zkbinding::formatMarkerKey({hit_->start.flowId, uint32_t(hit_->start.offset)});
  zkbinding::copyTextField(out->start, _SearchTextResultInfo::kKeyChars, startKey);
  ParamRecord<ReqPositionEntry> at(binding_, REQ_POSITION_ENTRY);
  // Named by flow id and offset, as the hit's key names it.
  at->position = int32_t(hit_->start.flowId);
  at->entry_index = -1;
  at->third_value = hit_->start.offset;
  int32_t percent = 0;
  binding_.sendChecked(CMD_POSITION_VALUE_4371, at.get(), &percent);
  // A negative percentage becomes 0 first, since -1 cast to unsigned would be a huge number.
  out->percentage = uint64_t(std::max(percent, 0));
  copyField(out->hitText, _SearchTextResultInfo::kHitChars, out->hitLength, hit_->text);
  // Keeps the end of the preceding text, the part next to the hit: of 80 characters the first 16
  // are skipped. The following text below needs no such cut, as its start is the near part.
  copyField(out->beforeText, _SearchTextResultInfo::kAroundChars, out->beforeLength,
            std::u32string_view(hit_->before).substr(hit_->before.size() - std::min(hit_->before.size(), kAroundMost)));
  copyField(out->afterText, _SearchTextResultInfo::kAroundChars, out->afterLength, hit_->after);
  const std::u32string endKey = zkbinding::formatMarkerKey({hit_->end.flowId, uint32_t(hit_->end.offset)});
  zkbinding::copyTextField(out->end, _SearchTextResultInfo::kKeyChars, endKey);
}

void TextSearch::previous(uint8_t* found) {
  step(0, found);
}

void TextSearch::next(uint8_t* found) {
  step(1, found);
}

// Direction 1 is forward and 0 is backward. With no current hit the step starts from the edge of
// the page that was shown at start().
void TextSearch::step(int32_t direction, uint8_t* found) {
  checkMode();
  if (!found) throwBindingFailure(kNoText);
  // Backward from the hit's start, forward from its end.
  const Place from = direction == 1 ? (hit_ ? hit_->end : searchEnd_) : (hit_ ? hit_->start : searchStart_);
  auto hit = find(from.flowIndex, from.offset, direction, 0);
  found_ = hit.has_value();
  *found = found_ ? 1 : 0;
  // A miss keeps the old hit, so currentResult() still answers and a step the other way goes on
  // from there.
  if (hit) hit_ = std::move(hit);
}

// Asks the engine for one flow at a time and moves to the neighbouring flow when it finds nothing.
// i counts flows left behind, not requests, so many hidden hits in one flow do not use up the
// walk. In a book of 5 flows, a forward walk from flow 3 tries 3 and 4, then stops at 5.
std::optional<TextSearch::Hit> TextSearch::find(int32_t flowIndex, int32_t offset, int32_t direction,
                                               int32_t first) {
  ParamRecord<ReqPositionEntry> from(binding_, REQ_POSITION_ENTRY);
  ParamRecord<ReqSearch> request(binding_, REQ_SEARCH);
  ParamRecord<ReqSearchResult> answer(binding_, REQ_SEARCH_RESULT);
  request->text = reinterpret_cast<const uint16_t*>(text_.c_str());
  request->switch_one = direction;
  request->switch_two = first;
  request->switch_three = 0;
  request->switch_four = 0;
  request->start = from.get();
  int32_t i = 0;
  // A walk that starts past the first flow would otherwise ask for flows
  // the book does not have.
  while (i < flowCount_ && flowIndex >= 0 && flowIndex < flowCount_) {
    // The flow is named by its index here, with id 0; currentResult() does the reverse and passes
    // the id with index -1.
    from->position = 0;
    from->entry_index = flowIndex;
    from->third_value = offset;
    binding_.sendChecked(CMD_ITEM_SEARCH, request.get(), answer.get());
    if (answer->found == 1) {
      const Place start = placeOf(answer->start), end = placeOf(answer->end);
      if (visible(start, end)) {
        return Hit{start, end, zkbinding::widenText(answer->before), zkbinding::widenText(answer->hit),
                   zkbinding::widenText(answer->after)};
      }
      // Past the hidden hit, in the search's direction.
      flowIndex = start.flowIndex;
      // A hidden hit at offset 120 resumes at 121 going forward or 119 going backward. Without
      // this shift the same hit could come back forever.
      offset = direction == 1 ? start.offset + 1 : start.offset - 1;
      // A hidden hit at offset 0 leaves -1, so a backward walk goes on from the end of the flow
      // before, or ends at flow 0.
      if (offset < 0 && direction == 0) {
        if (flowIndex == 0) return std::nullopt;
        offset = previousFlowEnd(flowIndex);
        --flowIndex;
        ++i;
      }
      continue;
    }
    if (direction == 1) {
      ++flowIndex;
      offset = -1;
    } else {
      if (flowIndex == 0) return std::nullopt;
      // Must run before the index is lowered: previousFlowEnd() takes the flow being left, not the
      // one being entered.
      offset = previousFlowEnd(flowIndex);
      --flowIndex;
    }
    ++i;
  }
  return std::nullopt;
}

bool TextSearch::visible(const Place& start, const Place& end) {
  uint32_t count = 0;
  // The engine paints the hit's page and the page it comes back to, but
  // only the rectangles are wanted: the host draws nothing meanwhile, so
  // the page bitmap keeps the shown page and a hit costs no two page paints.
  QuietDrawing quiet(binding_.host.get());
  awayAndBack(binding_, 0, [&] {
    ParamRecord<ReqPositionEntry> at(binding_, REQ_POSITION_ENTRY);
    at->position = int32_t(start.flowId);
    at->entry_index = start.flowIndex;
    at->third_value = start.offset;
    jump(binding_, at.get(), 0);
    ParamRecord<ReqRangeRects> range(binding_, REQ_RANGE_RECTS);
    range->position = int32_t(start.flowId);
    range->entry_index = start.flowIndex;
    range->start = start.offset;
    range->end = end.offset;
    binding_.sendChecked(CMD_RANGE_RECTS, range.get(), nullptr);
    // A null rectangle list counts as none, whatever count says.
    count = range->rects ? range->count : 0;
  });
  return count > 0;
}

// Finds where the flow before flowIndex ends by jumping to the start of flowIndex, stepping back
// one page and reading that page's end offset. Gives -1 for the first flow or an index outside the
// book.
int32_t TextSearch::previousFlowEnd(int32_t flowIndex) {
  if (flowIndex <= 0 || flowIndex >= flowCount_) return -1;
  int32_t offset = -1;
  awayAndBack(binding_, kJumpRestore, [&] {
    ParamRecord<ReqPositionEntry> flowStart(binding_, REQ_POSITION_ENTRY);
    flowStart->position = 0;
    flowStart->entry_index = flowIndex;
    flowStart->third_value = 0;
    jump(binding_, flowStart.get(), 0);
    uint16_t kind = 0;
    uint32_t status = 0;
    binding_.sendChecked(CMD_GET_KIND_STATUS, &kind, &status);
    // The status is read after the jump, so the step matches the layout at that place; bit 4
    // selects the two-page code.
    const uintptr_t code = (status & 4) ? kStepBackProbeTwoPage : kStepBackProbe;
    binding_.sendChecked(CMD_STEP_COMMAND, reinterpret_cast<void*>(code), nullptr);
    ParamRecord<ReqPositionEntry> pageStart(binding_, REQ_POSITION_ENTRY);
    ParamRecord<ReqPositionEntry> pageEnd(binding_, REQ_POSITION_ENTRY);
    binding_.sendChecked(CMD_PAGE_RANGE, pageStart.get(), pageEnd.get());
    offset = pageEnd->third_value;
  });
  return offset;
}
