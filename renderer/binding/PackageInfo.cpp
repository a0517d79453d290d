/*
 * Asks the engine about a book once, at construction, and lists its index whenever asked. The
 * constructor takes the spread table, flow count and footer from the properties request, then the
 * title, author and publisher from a lookup by path. The index listing queries the engine afresh
 * on each call and turns each entry's record into a fixed-size structure for the facade, with the
 * title decoded on the way.
 */
#include "renderer/binding/PackageInfo.h"

#include <algorithm>
#include <cstring>

#include "engine/command/zkcommand.h"
#include "engine/zkengine.h"
#include "renderer/binding/BindingText.h"
#include "renderer/binding/EnginePosition.h"
#include "renderer/binding/XmdfBinding.h"

namespace {

// Counts, the text property and the package document.
constexpr uint32_t kPackageRequest = 0x02 | 0x04 | 0x40;

}  // namespace

// Alternates between plain stretches, which are widened, and external-character runs, which shrink
// to one mark. The units A, 0xFFFE, x, y, 0xFFFF, B give three characters: A, U+3013, B. A zero
// unit ends the title even before count, and null units give an empty text.
std::u32string indexTitleText(const uint16_t* units, size_t count, size_t most) {
  std::u32string out;
  if (!units) return out;
  size_t i = 0;
  while (i < count && units[i] && out.size() < most) {
    if (units[i] == 0xFFFE) {
      while (i < count && units[i] && units[i] != 0xFFFF) ++i;
      if (i < count && units[i] == 0xFFFF) ++i;
      out.push_back(U'\u3013');
      continue;
    }
    size_t end = i;
    while (end < count && units[end] && units[end] != 0xFFFE) ++end;
    out += zkbinding::widenText(units + i, end - i);
    i = end;
  }
  // A plain stretch is appended whole before the loop looks at the length again, so the text can
  // overshoot and is cut here.
  if (out.size() > most) out.resize(most);
  return out;
}

PackageInfo::PackageInfo(std::u16string_view bookPath, XmdfBinding& binding, RenderHost* host)
    : binding_(binding), host_(host) {
  {
    // The inner block limits the record's life: everything needed from it is taken before the book
    // information is requested.
    ParamRecord<ReqBookProperties> properties(binding_, REQ_BOOK_PROPERTIES);
    properties->options = kPackageRequest;
    binding_.sendChecked(CMD_BOOK_PROPERTIES_GET, properties.get(), nullptr);
    // The engine's block is its member's size plus zeroed spare bytes: the
    // document ends at the first 0.
    const uint8_t* opf = properties->opf;
    zkbinding::parseSpreadTable(spreads, opf, opf ? std::strlen(reinterpret_cast<const char*>(opf)) : 0);
    // A book of one flow has no entry table and lists none: it still has its flow.
    flowCount = uint32_t(std::max(properties->page_count, 1));
    if (properties->stamp && properties->stamp->first) footerText = zkbinding::widenText(properties->stamp->first);
  }
  // A view need not end in a zero; the copy supplies the terminator and a writable pointer for the
  // command.
  std::u16string path(bookPath);
  ParamRecord<ReqBookInfo> info(binding_, REQ_BOOK_INFO);
  binding_.sendChecked(CMD_NAME_LOOKUP, path.data(), info.get());
  titleText = zkbinding::widenText(info->texts[0]);
  authorText = zkbinding::widenText(info->texts[1]);
  publisherText = zkbinding::widenText(info->texts[2]);
}

// Works in two calls: without an array it only reports the number, which tells the caller how much
// to allocate. The array must have room for every entry the engine counts during the second call.
uint64_t PackageInfo::indexList(IndexEntry* entries, uint64_t* count) {
  if (!count) throwBindingFailure(XmdfException::kBadArgument);
  uint32_t entryCount = 0;
  binding_.sendChecked(CMD_JUMP_COUNT_GET, &entryCount, nullptr);
  *count = entryCount;
  if (!entries) return entryCount;
  ParamRecord<ReqPositionEntry> record(binding_, REQ_POSITION_ENTRY);
  // The engine numbers entries from 1 and the array from 0. The number itself travels in the
  // pointer argument; it is not an address.
  for (uint32_t i = 1; i <= entryCount; ++i) {
    binding_.sendChecked(CMD_JUMP_TARGET_GET, reinterpret_cast<void*>(uintptr_t(i)), record.get());
    binding_.sendChecked(CMD_KIND_ITEM_GET_161, record.get(), nullptr);
    int32_t value = 0;
    binding_.sendChecked(CMD_POSITION_VALUE_4371, record.get(), &value);
    const zkbinding::PagePosition position = zkbinding::pagePositionOf(*record.get());
    IndexEntry& entry = entries[i - 1];
    zkbinding::copyTextField(entry.positionKey, IndexEntry::kKeyChars,
              zkbinding::formatMarkerKey({position.flowId, position.offset}));
    entry.flowId = position.flowId;
    entry.entryOffset = position.offset;
    entry.flowIndex = zkbinding::flowIndexOf(*record.get());
    // Widened through a signed type, so -1 becomes 0xFFFFFFFFFFFFFFFF and not 4294967295.
    entry.positionValue = uint64_t(int64_t(value));
    zkbinding::copyTextField(entry.text1, IndexEntry::kTextChars, {});
    zkbinding::copyTextField(entry.text2, IndexEntry::kTextChars, {});
    // One character fewer than the field holds, 1025 of 1026, leaves room for the terminator. The
    // length stored below does not count it.
    std::u32string title = indexTitleText(record->title, kReqTitleChars, IndexEntry::kTitleChars - 1);
    zkbinding::copyTextField(entry.entryTitle, IndexEntry::kTitleChars, title);
    entry.entryTitleLength = title.size();
  }
  return entryCount;
}
