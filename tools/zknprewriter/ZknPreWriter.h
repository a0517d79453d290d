#pragma once

// Writer of zknpre containers ("HVQBOOK5.00"): the 104-byte header, the
// book information as JSON, the image chunk, and the PRBI block with the
// header text and the JSON index over the per-size books. Knobs let tests
// write the malformed forms a reader must refuse.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zknprewriter {

using Bytes = std::vector<uint8_t>;

struct JumpRecord {
  uint16_t top = 0, left = 0, bottom = 0, right = 0, target = 0;
};

// One entry of the image chunk.
struct Image {
  uint8_t kind = 0;  // 0 thumbnail, 1 spine, 2 cover, 3 link jump, 4 copyright
  bool topBit = false;  // sets bit 7 of the kind byte, which is not part of the kind
  std::vector<JumpRecord> jumps;  // stored before the image
  Bytes data;
};

// One "BMTPE" element: "Idx" as given (fewer than four numbers allowed), or no "Idx" at all.
struct Bookmark {
  bool hasIdx = true;
  std::vector<int> idx;
};

// One "PAGE" element.
struct PageEntry {
  int xhtmlIndex = 0, pageCount = 0, startPage = 0;
  std::string xhtmlName;
};

// One "LNKJP" element: Bpg, Xix, Pno, Dpg, H, W, X, Y; with omitZeros a 0 is left out.
struct LinkJump {
  std::array<int, 8> values{};
};

// One element of the "ZKNX" index: a rendered book of one font size.
struct Size {
  std::string bookId;      // "BoId"
  std::string fileName;    // "FiNa"
  std::string fontSizeId;  // "FoId", one character
  std::string fontSize;    // "FoSz", decimal text
  bool numbersAsText = true;  // write Xix, Ipc, ... and FoSz as decimal text instead of JSON integers
  std::vector<Bookmark> bookmarks;
  std::vector<PageEntry> pages;
  std::vector<LinkJump> linkJumps;
  bool omitZeros = false;
};

struct Book {
  std::string magic = "HVQBOOK5.00";
  uint32_t headerLength = 104;
  bool thumbnailFlag = true;  // header byte 90
  bool spineFlag = true;      // header byte 91
  uint32_t firstWord = 0x46494258;  // the book-information block's first word
  // "bif" members, written as strings in key order.
  std::map<std::string, std::string> bif;
  std::optional<std::string> bookInfoText;  // replaces the "bif" JSON when set
  std::vector<Image> images;
  // "HDR" members as strings; headerText replaces the whole header text when set.
  std::map<std::string, std::string> hdr;
  std::optional<std::string> headerText;
  std::vector<Size> sizes;
  std::optional<std::string> indexText;  // replaces the "ZKNX" JSON when set

  // Knobs for malformed files.
  std::optional<uint32_t> yField;  // the stored block length Y
  std::optional<uint32_t> zField;  // the stored chunk length Z
  std::optional<uint32_t> xField;  // the stored X
  std::optional<uint32_t> wField;  // the stored W
  std::string chunkTag = "IMGE";
  std::string prbiTag = "PRBI";
  // Pads the image chunk (with an entry of kind 0x7E) so that X + Y + Z is this size.
  uint32_t memorySize = 0;
  // Overrides of the PRBI head (header-text length, index offset, index length).
  std::optional<uint32_t> prbiHeaderLength, prbiIndexOffset, prbiIndexLength;
};

// Where the writer put each part (file offsets).
struct Layout {
  uint32_t x = 0, y = 0, chunk = 0, z = 0, w = 0, headerText = 0, index = 0;
  std::vector<uint32_t> slotOffsets;  // file offset of each image entry's slot
};

Bytes WriteBook(const Book& book, Layout* layout = nullptr);

// The "bif" members of a complete book information, all keys filled.
std::map<std::string, std::string> FullBookInfo();
// The "HDR" members, all keys filled; fontId is "FoKi".
std::map<std::string, std::string> FullHeader(const std::string& fontId, const std::string& urlBase);

// Page images by kind, each as the container stores it.
enum class ImageKind { Hvq, Jpeg, GreyJpeg, RunLengthCab };
Bytes MakePageImage(ImageKind kind, int width, int height, uint32_t seed);

// The bottom-up "BM" bitmap a reader hands out for an HVQ page that MakePageImage wrote.
Bytes ExpectedHvqBitmap(int width, int height, uint32_t seed);
// The 24-bit bitmap a reader hands out for a run-length page that MakePageImage wrote.
Bytes ExpectedRunLengthBitmap(int width, int height, uint32_t seed);

// A sample set in dir: "book.zknpre" and one QX image book "size-<id>.zknx" per
// font size (ids "9", "A", "0", ...). Each QX book has the chapters "第一章"
// and "非表示" (the hidden one holds page 1). Page p of every size starts at
// node 10 p + 5 of xhtml 0, and the zknpre bookmark tables map that position
// back to page p. divisor shrinks every image.
struct SampleOptions {
  int sizes = 3;
  int pages = 4;
  int divisor = 1;
};
bool WriteSampleSet(const std::string& dir, const SampleOptions& options);

}  // namespace zknprewriter
