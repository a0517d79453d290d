// The page count's batch: walks the engine through up to a capacity of
// pages after the continuation and leaves it where it stood.
#include <algorithm>
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "renderer/binding/EnginePosition.h"
#include "renderer/binding/LayoutSettings.h"
#include "renderer/binding/PageMeta.h"
#include "renderer/binding/PositionKey.h"
#include "renderer/binding/XmdfBinding.h"

namespace {

// Indexes into an entry's words. A position takes two neighbouring words, flow id and then offset,
// which is why the values go up in twos; the percent takes one.
enum Word { kStart = 0, kPrev = 2, kNext = 4, kCurrent = 6, kEnd = 8, kPercent = 10 };

void putPosition(PageCountEntry& entry, Word at, const ReqPositionEntry& record) {
  const zkbinding::PagePosition p = zkbinding::pagePositionOf(record);
  entry.words[at] = p.flowId;
  entry.words[at + 1] = p.offset;
}

// Tells the count whether a step moved: the same flow and offset as the entry's start mean that
// the engine stayed on that page.
bool sameStart(const PageCountEntry& entry, const ReqPositionEntry& record) {
  const zkbinding::PagePosition p = zkbinding::pagePositionOf(record);
  return entry.words[kStart] == p.flowId && entry.words[kStart + 1] == p.offset;
}

}  // namespace

// Reads the capacity from count and writes back the number of entries filled. Returns 1 when pages
// remain and 0 at the end of the book; the last filled entry then serves as the next call's
// continuation. With five pages and a capacity of 3, the first call fills three entries and
// returns 1, the second fills two and returns 0.
int32_t PageMetaCache::countBatch(PageCountEntry* entries, const PageCountEntry* continuation, uint64_t* count) {
  if (!count) throwBindingFailure(XmdfException::kBadArgument);
  if (!entries) throwBindingFailure(XmdfException::kBadArgument);
  if (!binding_.settings) throwBindingFailure(XmdfException::kNoContent);
  if (binding_.settings->push()) clear();
  // Numbers are shown again once the whole book is counted.
  binding_.countComplete = false;
  // A call without a continuation starts a new count; later batches append to the same list, so
  // they must run in page order.
  if (!continuation) binding_.countedStarts.clear();
  const uint64_t cap = *count;
  // The array holds cap + 1 entries; a capacity past any book's page count
  // is a caller's mistake, not a size to write.
  if (cap > kCountCapacityMost) throwBindingFailure(XmdfException::kBadArgument);
  *count = 0;
  if (cap == 0) return 0;
  // Zeroed entries make 0 the value of each position that is never filled in, such as the first
  // page's previous one.
  std::fill_n(entries, cap + 1, PageCountEntry{});
  binding_.recordPageState = 0;
  if (int32_t r = sendSwitch(1); r != ZK_OK) throwEngineFailure(r);

  ParamRecord<ReqStep> status(binding_, REQ_STEP);
  ParamRecord<ReqPositionEntry> saved(binding_, REQ_POSITION_ENTRY);
  ParamRecord<ReqPositionEntry> start(binding_, REQ_POSITION_ENTRY);
  ParamRecord<ReqPositionEntry> end(binding_, REQ_POSITION_ENTRY);
  ParamRecord<ReqPair> mode(binding_, REQ_PAIR);
  mode->first_value = 0;
  mode->second_value = 0;
  status->result_flag = 0;

  auto rubyField = [&] {
    ParamRecord<ReqViewSettings> view(binding_, REQ_VIEW_SETTINGS);
    view->flags = LayoutSettings::kRuby;
    view->switch_8 = 1;
    binding_.sendChecked(CMD_VIEW_SETTINGS_SET, view.get(), nullptr);
  };
  auto pageRange = [&] { binding_.sendChecked(CMD_PAGE_RANGE, start.get(), end.get()); };
  // The status record goes along with each step; the loop reads its result_flag to learn that the
  // walk is over. Only the step's code is used, so one command is sent however many steps the
  // display would take.
  auto stepForward = [&] {
    const Step step = pageStep(true);
    status->step = 16;
    status->request_switch = 1;
    if (int32_t r = binding_.sendNoFlush(CMD_STEP_COMMAND, reinterpret_cast<void*>(uintptr_t(step.code)),
                                         status.get());
        r != ZK_OK)
      throwEngineFailure(r);
  };
  // Only the low 16 bits of the engine's word are kept.
  auto percent = [&](PageCountEntry& entry) {
    uint32_t word = 0;
    binding_.sendChecked(CMD_PAGE_VALUE_GET, &word, nullptr);
    entry.words[kPercent] = uint16_t(word);
  };

  // Must come before the first move: it is the place to which the engine returns after the walk.
  binding_.sendChecked(CMD_KIND_ITEM_GET_161, saved.get(), nullptr);
  if (continuation) {
    ParamRecord<ReqPositionEntry> target(binding_, REQ_POSITION_ENTRY);
    // The earlier batch already looked one page ahead, so its next position is where this one
    // begins.
    zkbinding::setPagePosition(*target.get(), {uint32_t(continuation->words[kNext]),
                                               uint32_t(continuation->words[kNext + 1]), 0, -1});
    binding_.sendChecked(CMD_KIND_ITEM_GET_160, target.get(), mode.get());
  } else {
    binding_.sendChecked(CMD_GOTO_ITEM_START, nullptr, nullptr);
  }
  rubyField();
  pageRange();
  putPosition(entries[0], kStart, *start.get());
  putPosition(entries[0], kCurrent, *start.get());
  putPosition(entries[0], kEnd, *end.get());
  // The page before this batch's first is the continuation's own page. Without a continuation the
  // words stay zero.
  if (continuation) {
    entries[0].words[kPrev] = continuation->words[kStart];
    entries[0].words[kPrev + 1] = continuation->words[kStart + 1];
  }
  // Written even when the capacity is 1, which is one use of the extra entry at the end of the
  // array.
  putPosition(entries[1], kPrev, *start.get());
  percent(entries[0]);
  uint64_t n = 1;
  int32_t result = 0;
  while (true) {
    if (status->result_flag == 1) {
      result = 0;
      break;
    }
    // The batch is full, so one more step only finds out where the following page starts. If the
    // start does not change, the book ends exactly at the capacity: three pages with a capacity of
    // 3 return 0, and the next position is zeroed again.
    if (n == cap) {
      stepForward();
      pageRange();
      putPosition(entries[n - 1], kNext, *start.get());
      result = sameStart(entries[n - 1], *start.get()) ? 0 : 1;
      if (result == 0) entries[n - 1].words[kNext] = entries[n - 1].words[kNext + 1] = 0;
      break;
    }
    stepForward();
    rubyField();
    pageRange();
    // A step that leaves the start unchanged means the last page has been recorded already; it
    // must not be counted twice.
    if (sameStart(entries[n - 1], *start.get())) {
      status->result_flag = 1;
      result = 0;
      break;
    }
    putPosition(entries[n - 1], kNext, *start.get());
    putPosition(entries[n], kStart, *start.get());
    putPosition(entries[n], kCurrent, *start.get());
    putPosition(entries[n], kEnd, *end.get());
    // Fills in the following entry's previous position ahead of time. If the book ends here, that
    // entry lies beyond the reported count.
    if (status->result_flag != 1 && n + 1 < cap) putPosition(entries[n + 1], kPrev, *start.get());
    percent(entries[n]);
    ++n;
  }
  *count = n;
  // Packs a page start into one number, flow id in the upper 32 bits and offset in the lower: flow
  // 2, offset 16 gives 0x0000000200000010.
  for (uint64_t i = 0; i < n; ++i)
    binding_.countedStarts.push_back(entries[i].words[kStart] << 32 | (entries[i].words[kStart + 1] & 0xFFFFFFFF));
  // The return comes before drawing is switched on again, so this move is not drawn either.
  binding_.sendChecked(CMD_KIND_ITEM_GET_160, saved.get(), mode.get());
  status.release();
  saved.release();
  start.release();
  end.release();
  mode.release();
  if (int32_t r = sendSwitch(255); r != ZK_OK) throwEngineFailure(r);
  binding_.recordPageState = 1;
  binding_.countComplete = result == 0;
  // The pages on show were built while the count ran, without numbers;
  // they read the counted ones from now on.
  if (binding_.countComplete) {
    // Slots without a position are skipped. The first 16 characters of a position are the key
    // looked up among the counted starts; a page that is not found keeps its percent.
    for (PageSlot& slot : binding_.slots) {
      if (slot.position.empty()) continue;
      slot.nombre = binding_.countedPageOf(
          zkbinding::hexDigits16(slot.position.data(), std::min<size_t>(slot.position.size(), 16)));
      slot.nombreMax = binding_.countedPages();
      if (slot.nombre > 0) slot.percent = binding_.countedPercent(slot.nombre);
    }
  }
  return result;
}
