#pragma once

// Writer of QX book containers, plain ("ZKNQX2.00") and extended
// ("HVQBOOK4.00"/"HVQBOOK4.20"), for fixtures and sample books.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tools/qxwriter/QxPageImages.h"

namespace qxwriter {

struct JumpRecord {
  uint16_t top = 0, left = 0, bottom = 0, right = 0, target = 0;
};

struct Page {
  uint16_t displayNumber = 0;
  uint16_t chapterIndex = 0;
  uint16_t flags = 0;
  uint16_t width = 0, height = 0;
  uint16_t xhtml = 0, node = 0, character = 0, unused = 0;
  std::vector<JumpRecord> jumps;
  Bytes image;  // as stored: kind magic, prefix, data
};

struct Chapter {
  std::string title;  // Shift_JIS bytes, at most 8
  uint32_t pageNumber = 0;
  int32_t page = -1;        // the chapter's first page; -1: use dataOffset
  uint32_t dataOffset = 0;  // taken when page is -1
};

// Type images (0 thumbnail .. 4 copyright page) and addendum images.
struct TableImage {
  uint16_t type = 0;
  std::vector<JumpRecord> jumps;  // stored in the extended form only
  Bytes image;
};

struct KeyedData {
  uint16_t key1 = 0, key2 = 0;
  Bytes data;
};

// Text fields of the information block, in block order.
enum InfoText {
  kBookName, kBookNameKana, kSeriesName, kSeriesNameKana, kWriterName, kWriterNameKana, kPublisherName,
  kPublisherNameKana, kBookClassId, kBookDate, kLanguage, kIsbn, kRedistributionId, kBookId, kTotalPages,
  kStitch, kVolumeTitle, kVolume, kInfoTextCount
};

struct Book {
  int format = 0;     // 0 plain, 1 extended
  std::string magic;  // empty: "ZKNQX2.00" or "HVQBOOK4.20"
  std::string bookId;  // ASCII at header offset 20
  std::array<uint8_t, 8> reserved68{};
  std::string bodyFormat = "zkn";  // extended form; anything else: rawBody
  std::string bodyVersion;
  Bytes rawBody;
  uint32_t infoOffset = 128;  // extended form: where the information block lies
  std::string infoMagic = "XINF";
  std::array<std::u16string, kInfoTextCount> info;
  int32_t titleId = 0, resolution = 0, volumeIndex = 0;
  std::u16string comment = u"comment";
  std::optional<std::u16string> secondText;  // extended form, header byte 125
  std::vector<TableImage> typeImages;
  std::vector<TableImage> addenda;  // extended form
  uint8_t addendumKind = 1;        // header byte 121 when addenda exist
  std::vector<KeyedData> jumpData;          // extended form, XJMP
  std::vector<KeyedData> addendumJumpData;  // extended form, XAJP
  std::vector<Chapter> chapters;
  std::vector<Page> pages;
  // Fixture knobs.
  std::optional<uint32_t> chapterListLength;
  std::optional<uint16_t> pageCountField;
  uint32_t chapterField8 = 0, chapterField12 = 0;
  uint16_t chapterField18 = 0;
};

// Where the writer put each block (file offsets), for tests that patch bytes.
struct Layout {
  uint32_t info = 0, comment = 0, image = 0, addendum = 0, jump = 0, addendumJump = 0;
  uint32_t chapter = 0, chapterList = 0, page = 0;
  uint32_t headerLength = 0, indexLength = 0, body = 0, bodySize = 0, itemBase = 0;
  std::vector<uint32_t> pageItems;  // file offset of each page item
  std::vector<uint32_t> typeItems, addendumItems;
};

Bytes WriteBook(const Book& book, Layout* layout = nullptr);
bool WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace qxwriter
