// Writes binary books: a set of named files of typed big-endian records.
// Records nest (begin/end patch their 32-bit body length); locations name a
// label in any file and are resolved by finish(). Faults are injected on
// purpose: a length off by some bytes, a patched byte, a cut file.
#pragma once

#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace zktools {

using BookBytes = std::vector<uint8_t>;

class BookWriter;

// One file of the book being written.
class BookFile {
 public:
  BookFile& u8(uint8_t v);
  BookFile& u16(uint16_t v);
  BookFile& u32(uint32_t v);
  BookFile& raw(const std::string& bytes);
  BookFile& zeros(uint32_t n);
  // 16-bit length, then the bytes.
  BookFile& str(const std::string& s);
  // A tagged reference: "PG", "OB" or "CR", then the 32-bit id.
  BookFile& ref(const char* tag, uint32_t id);
  // A 16-bit-counted block of n filler bytes.
  BookFile& block16(uint16_t n = 0);
  // A location of a label: the file's name (empty for this same file) and
  // the label's offset, filled in by finish().
  BookFile& location(const std::string& file, const std::string& label);
  // A location with an explicit offset (faults: offsets past the end).
  BookFile& location_at(const std::string& file, uint32_t offset);
  // The 32-bit distance from label base to label (both in this file).
  BookFile& relative(const std::string& label, const std::string& base);
  // A location's file name followed by 4 bytes (a file-name field).
  BookFile& file_name(const std::string& name);
  // Sub-records: colour (grey or R, G, B) and time (flags and fields).
  BookFile& colour(uint8_t r, uint8_t g, uint8_t b);
  BookFile& grey(uint8_t v);
  BookFile& time_ms(uint16_t ms);
  // Opens a record: type and a length patched by end(); end adds delta to
  // the patched length (a bad length on purpose).
  BookFile& begin(uint16_t type);
  BookFile& end(int64_t delta = 0);
  // An empty record of a type (skipped by readers).
  BookFile& empty_record(uint16_t type = 0xFFF0);
  // Marks the current offset under a name (unique in the file).
  BookFile& label(const std::string& name);
  // Animated images and frame sets: an image's fields (MIME text, file
  // name, size, an empty record).
  BookFile& image(const std::string& mime, const std::string& name, int16_t width, int16_t height);

  uint32_t size() const { return static_cast<uint32_t>(bytes_.size()); }
  uint32_t offset_of(const std::string& label) const;
  const std::string& name() const { return name_; }

 private:
  friend class BookWriter;
  struct Fixup {
    uint32_t at;
    std::string file;
    std::string label;
    std::string base;  // non-empty: the offset is taken from this label
  };
  std::string name_;
  BookBytes bytes_;
  std::vector<uint32_t> open_;
  std::map<std::string, uint32_t> labels_;
  std::vector<Fixup> fixups_;
};

class BookWriter {
 public:
  // The file of that name, created empty on first use.
  BookFile& file(const std::string& name);
  // Resolves every location; throws std::invalid_argument for an unknown
  // label or a record left open. Faults are applied afterwards.
  std::map<std::string, BookBytes> finish();

  // Faults applied by finish(), in the order given.
  // Cuts a file to its first n bytes (short data).
  void truncate(const std::string& file, uint32_t n);
  // Overwrites bytes at a label's offset plus delta (wrong tag or type).
  void poke(const std::string& file, const std::string& label, int64_t delta, const BookBytes& bytes);

 private:
  struct Fault {
    std::string file;
    bool cut;
    uint32_t n;
    std::string label;
    int64_t delta;
    BookBytes bytes;
  };
  std::map<std::string, BookFile> files_;
  std::vector<Fault> faults_;
};

// A set of files as one byte string: per file a name length byte, the
// name, a 32-bit big-endian size and the bytes (the fuzz targets' input).
BookBytes pack_book(const std::map<std::string, BookBytes>& files);

// A small whole book (256 root, separate page list, three pages of styled
// text with a link area and an anchor) for the command, seeds and demos.
std::map<std::string, BookBytes> write_sample_book();
// The same pages under a 257 root whose list links each page to its
// neighbours.
std::map<std::string, BookBytes> write_paged_book();
// A link area of the first page of write_link_book: a rectangle in page
// coordinates; a URI makes it a jump out of the book, none a link to the
// third page's anchor.
struct LinkAreaSpec {
  int16_t left, top, right, bottom;
  std::string uri;
};
// The paged book with the first page's text replaced and its link areas
// given (in this order); broken_action gives the first area's action an
// unknown record type.
std::map<std::string, BookBytes> write_link_book(const std::string& first_text,
                                                 const std::vector<LinkAreaSpec>& links, bool broken_action = false);

// ------------------------------------------------ image-object flows
// A page of an image-object flow: its base image, the transition it comes
// in with (empty none) and its layer sets' display times (0 none).
// A frame of a layer set: its image "f<page>.png" of that size at an offset
// on the base image.
struct ImageFrameSpec {
  int16_t x, y, width, height;
};
struct ImagePageSpec {
  std::string transition;
  uint8_t param;
  std::vector<uint8_t> display_times;
  // The frames of every layer set; the page's own colour (0xRRGGBB, -1 none).
  std::vector<ImageFrameSpec> frames = {};
  int32_t colour = -1;
};
inline constexpr int16_t kImagePageWidth = 100, kImagePageHeight = 80;
// An 8-bit RGB PNG of rows top to bottom (width x height x 3 bytes).
BookBytes write_png(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb);
// The base image of page k: its left half and its right half in two
// colours of its own, so that every page and either side of a transition
// tell apart.
BookBytes image_page_png(size_t k);
// A 257 root with one page: a media object (791) whose media flow body
// (1088, in movie.bin) points at one animated image (1089) per page; base
// images "p<k>.png" of kImagePageWidth x kImagePageHeight (image_page_png),
// layer sets centred on them.
std::map<std::string, BookBytes> write_image_book(const std::vector<ImagePageSpec>& pages);

}  // namespace zktools
