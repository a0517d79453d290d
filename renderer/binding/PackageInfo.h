// What the engine knows about an open book's package: the footer, title,
// author and publisher texts, the number of flows and the spine's
// page-spread codes, asked for once at open. It also lists the book's
// index (table of contents) for the facade and the running heads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "renderer/binding/SpreadTable.h"

class XmdfBinding;
class RenderHost;

// One index entry as the facade reads it; the caller allocates them
// contiguously.
struct IndexEntry {
  static constexpr size_t kKeyChars = 34;
  static constexpr size_t kTextChars = 33;
  static constexpr size_t kTitleChars = 1026;
  char32_t positionKey[kKeyChars];  // 16-character key of flow id and offset
  uint64_t flowId;
  uint64_t entryOffset;
  uint64_t flowIndex;
  uint64_t positionValue;  // command 4371's value for the position
  char32_t text1[kTextChars];
  char32_t text2[kTextChars];
  char32_t entryTitle[kTitleChars];
  uint64_t entryTitleLength;
};

class PackageInfo {
 public:
  // Asks the engine (commands 4304 and 51); engine failures throw.
  PackageInfo(std::u16string_view bookPath, XmdfBinding& binding, RenderHost* host);

  // The number of index entries into count; with an array of that many
  // entries, the entries too.
  uint64_t indexList(IndexEntry* entries, uint64_t* count);

  uint8_t spreadCode(uint64_t flowIndex) const { return spreads.codeAt(flowIndex); }
  RenderHost* host() const { return host_; }

  std::u32string footerText, titleText, authorText, publisherText;
  uint32_t flowCount = 0;
  zkbinding::SpreadTable spreads;

 private:
  XmdfBinding& binding_;
  RenderHost* host_;
};

// An engine title in host form: each external-character run (0xFFFE up to
// the next 0xFFFF, or to the end) becomes U+3013; at most most characters.
std::u32string indexTitleText(const uint16_t* units, size_t count, size_t most);
