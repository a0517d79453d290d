/*
 * Builds binary files in memory through chained append calls, then uses them to assemble small
 * books. An offset not known yet is written as four zero bytes and noted as a fixup, while a stack
 * of open records lets end() fill in lengths. BookWriter::finish() copies the bytes, resolves the
 * fixups in the copies and applies the queued faults last. A direct offset_of() call needs its
 * label placed already, so texts are written before the pages that measure them, and pages before
 * a root that stores their raw offsets. The PNG writer and the packer work on plain byte vectors.
 */
#include "tools/bookwriter/BookWriter.h"

#include <zlib.h>

#include <cstddef>
#include <cstring>

namespace zktools {

BookFile& BookFile::u8(uint8_t v) {
  bytes_.push_back(v);
  return *this;
}
// High byte first: 0x1234 appends 0x12, then 0x34. The other big-endian numbers of a BookFile
// build on this order.
BookFile& BookFile::u16(uint16_t v) { return u8(static_cast<uint8_t>(v >> 8)).u8(static_cast<uint8_t>(v)); }
BookFile& BookFile::u32(uint32_t v) {
  return u16(static_cast<uint16_t>(v >> 16)).u16(static_cast<uint16_t>(v));
}
// Writes no count. Zero bytes inside the string are kept, since its length doesn't depend on a
// terminator.
BookFile& BookFile::raw(const std::string& bytes) {
  bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
  return *this;
}
BookFile& BookFile::zeros(uint32_t n) {
  bytes_.insert(bytes_.end(), n, 0);
  return *this;
}
BookFile& BookFile::str(const std::string& s) {
  // Without this check the cast would store 65536 as 0 while all the bytes still followed.
  if (s.size() > 0xFFFF) throw std::invalid_argument("counted string longer than 65535 bytes");
  return u16(static_cast<uint16_t>(s.size())).raw(s);
}
// Takes exactly two characters of the tag, which must have at least two; with the id a reference
// is 6 bytes long.
BookFile& BookFile::ref(const char* tag, uint32_t id) { return raw(std::string(tag, 2)).u32(id); }
BookFile& BookFile::block16(uint16_t n) { return u16(n).zeros(n); }

BookFile& BookFile::location(const std::string& file, const std::string& label) {
  str(file);
  // size() is read after the name is written, so the fixup points at the four zero bytes that
  // follow. An empty name stays empty in the output but is resolved through name_, which
  // BookWriter::file() sets.
  fixups_.push_back({size(), file.empty() ? name_ : file, label, {}});
  return u32(0);
}
BookFile& BookFile::relative(const std::string& label, const std::string& base) {
  // Writes no file name. With the label at 40 and the base at 12, finish() stores 28; an empty
  // base would give the plain offset 40.
  fixups_.push_back({size(), name_, label, base});
  return u32(0);
}
// Leaves no fixup, so finish() neither changes nor checks this offset.
BookFile& BookFile::location_at(const std::string& file, uint32_t offset) { return str(file).u32(offset); }
BookFile& BookFile::file_name(const std::string& name) { return str(name).u32(0); }

// A record of type 0 with a body of 5 bytes; grey() uses the same type with 3.
BookFile& BookFile::colour(uint8_t r, uint8_t g, uint8_t b) {
  return begin(0).u8(0).u8(0).u8(r).u8(g).u8(b).end();
}
BookFile& BookFile::grey(uint8_t v) { return begin(0).u8(0x40).u8(0).u8(v).end(); }
BookFile& BookFile::time_ms(uint16_t ms) { return begin(17).u8(0x08).u16(ms).end(); }

BookFile& BookFile::begin(uint16_t type) {
  u16(type);
  // Remembers where the length field starts. Open records form a stack, so end() closes the
  // innermost one.
  open_.push_back(size());
  return u32(0);
}

BookFile& BookFile::end(int64_t delta) {
  if (open_.empty()) throw std::invalid_argument("end() without begin()");
  uint32_t at = open_.back();
  open_.pop_back();
  // The length leaves out the type and the length field itself. A colour record at offset 0 has
  // its length field at 2 and ends at 11, which gives 11 - (2 + 4) = 5. The delta changes only
  // this stored number, not the bytes written.
  int64_t length = int64_t(size()) - (int64_t(at) + 4) + delta;
  auto v = static_cast<uint32_t>(length);
  for (int i = 0; i < 4; ++i) bytes_[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
  return *this;
}

BookFile& BookFile::empty_record(uint16_t type) { return begin(type).end(); }

// Animated images and frame sets.
BookFile& BookFile::image(const std::string& mime, const std::string& name, int16_t width, int16_t height) {
  // The casts keep the bit pattern of a negative size, so -1 is written as 0xFFFF.
  return str(mime).str(name).u16(static_cast<uint16_t>(width)).u16(static_cast<uint16_t>(height)).empty_record();
}

BookFile& BookFile::label(const std::string& name) {
  // A label marks the next byte to be written, so it goes before begin() to name a record's type
  // field. emplace() leaves an existing entry alone and reports it, which becomes the exception.
  if (!labels_.emplace(name, size()).second) throw std::invalid_argument("label used twice: " + name);
  return *this;
}

uint32_t BookFile::offset_of(const std::string& label) const {
  auto it = labels_.find(label);
  // Sees only labels placed so far; references to later ones have to go through location() or
  // relative().
  if (it == labels_.end()) throw std::invalid_argument("no label " + label + " in " + name_);
  return it->second;
}

BookFile& BookWriter::file(const std::string& name) {
  // Map entries don't move when others are added, so a returned reference stays valid while
  // further files are opened.
  auto [it, fresh] = files_.try_emplace(name);
  if (fresh) it->second.name_ = name;
  return it->second;
}

// Only queued: an unknown file name shows up as an exception in finish(). The same holds for
// poke() and its label.
void BookWriter::truncate(const std::string& file, uint32_t n) { faults_.push_back({file, true, n, {}, 0, {}}); }

void BookWriter::poke(const std::string& file, const std::string& label, int64_t delta, const BookBytes& bytes) {
  faults_.push_back({file, false, 0, label, delta, bytes});
}

std::map<std::string, BookBytes> BookWriter::finish() {
  std::map<std::string, BookBytes> out;
  for (auto& [name, f] : files_) {
    if (!f.open_.empty()) throw std::invalid_argument("record left open in " + name);
    // Works on a copy, so the builder keeps its unresolved bytes and finish() can be called again.
    BookBytes b = f.bytes_;
    for (const auto& fix : f.fixups_) {
      // Looked up with find(), because file() would create the missing file and hide the mistake.
      auto target = files_.find(fix.file);
      if (target == files_.end()) throw std::invalid_argument("no file " + fix.file);
      uint32_t v = target->second.offset_of(fix.label);
      if (!fix.base.empty()) v -= target->second.offset_of(fix.base);
      for (int i = 0; i < 4; ++i) b[fix.at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    }
    out[name] = std::move(b);
  }
  // Runs after all files are resolved, so a poke can overwrite a location's final offset. Order
  // matters: a poke sees the cuts queued before it.
  for (const auto& fault : faults_) {
    auto it = out.find(fault.file);
    if (it == out.end()) throw std::invalid_argument("no file " + fault.file);
    BookBytes& b = it->second;
    if (fault.cut) {
      // Only shortens; an n beyond the end would otherwise pad the file with zeros.
      if (fault.n < b.size()) b.resize(fault.n);
      continue;
    }
    // The label offset comes from the builder, so it is found even if the output was cut before
    // it; the range check below then uses the cut size.
    int64_t at = int64_t(files_.at(fault.file).offset_of(fault.label)) + fault.delta;
    // The sign is tested first: cast to unsigned, -1 plus 2 bytes would wrap round to 1 and pass.
    if (at < 0 || uint64_t(at) + fault.bytes.size() > b.size()) throw std::invalid_argument("poke outside the file");
    for (size_t i = 0; i < fault.bytes.size(); ++i) b[size_t(at) + i] = fault.bytes[i];
  }
  return out;
}

namespace {

// One page of the sample: a page object (390) with a text flow (784) of
// one inline block whose markup lies in the text file.
void sample_page(BookWriter& w, int page, const std::string& text_label, bool link, bool anchor) {
  BookFile& pages = w.file("pages.bin");
  std::string p = "p" + std::to_string(page);
  // The object record: its flow at a location, then the object's named
  // values and its link areas.
  pages.label(p).begin(390).ref("OB", 100 + uint32_t(page)).location("", p + ".flow");
  pages.begin(305).u32(0).end();
  // The 16-bit count must agree with the number of 514 records written next, here one or none.
  pages.begin(513).u8(0).u8(0).u16(link ? 1 : 0);
  if (link) pages.begin(514).zeros(9).u32(0).zeros(2).location("", p + ".target").zeros(8).u16(0).end();
  pages.end();
  pages.end();
  // Written after the page object is closed, so it lies outside that record; the location in the
  // link area reaches it by label.
  if (link) pages.label(p + ".target").begin(531).u8(34).ref("PG", 3).ref("OB", 103).ref("CR", 258).u16(0).u8(0).end();
  // This record stays open until the last end() of the function, so the 64 and 785 records below
  // become part of its body.
  pages.label(p + ".flow").begin(784).block16().file_name("text.xml").block16().empty_record();
  pages.begin(64).u8(0).u8(0).u8(0).end();
  BookFile& text = w.file("text.xml");
  // Both offsets are read at once, so the text and the label that follows it must already be in
  // place.
  uint32_t start = text.offset_of(text_label);
  uint32_t end = text.offset_of("t" + std::to_string(page + 1));
  // The range ends on its last byte, not one past it: the first text of 10 bytes is stored as 0
  // and 9.
  pages.begin(785).u16(1).u32(start).u32(end - 1).str("<t>").str("</t>");
  pages.u16(anchor ? 1 : 0);
  // The anchor lies two bytes into the page's text: the third text starts at 20, so 22 is stored.
  if (anchor) pages.ref("CR", 258).u32(start + 2).u32(0);
  pages.end();
  pages.end();
}

// The sample's styled texts and its three pages; the first links to the
// third, which holds the anchor.
BookFile& sample_pages(BookWriter& w) {
  BookFile& text = w.file("text.xml");
  const char* words[] = {"<b>One</b>", "<i>Two</i>", "Three!"};
  for (int i = 0; i < 3; ++i) text.label("t" + std::to_string(i)).raw(words[i]);
  // Marks the end of the last text, at 26, so that the third page can find its end like the
  // others.
  text.label("t3");
  for (int i = 0; i < 3; ++i) sample_page(w, i, "t" + std::to_string(i), i == 0, i == 2);
  return text;
}

}  // namespace

namespace {

// A 257 root over three pages whose embedded list flags each page 0x01, so
// that every page steps into its neighbours.
void paged_root(BookWriter& w, BookFile& text) {
  // Reads page offsets directly, so the labels p0 to p2 must be placed before this is called.
  BookFile& pages = w.file("pages.bin");
  BookFile& root = w.file("book.root");
  root.begin(257).str("JIS X 0208:1997").u8(0).file_name("bib.xml");
  root.begin(389).str("pages.bin").u32(3);
  for (int i = 0; i < 3; ++i) {
    const std::string t = "t" + std::to_string(i);
    // The distance to the next label is the text's length in bytes, tags included: 10, 10 and 6
    // for the sample.
    const uint32_t length = text.offset_of("t" + std::to_string(i + 1)) - text.offset_of(t);
    root.u8(1).ref("PG", uint32_t(i + 1)).u32(pages.offset_of("p" + std::to_string(i))).u32(0).u32(length).u8(0x01);
  }
  root.begin(305).u32(0).end();
  root.u8(0);
  // Closes the 389 record; the 292 record that follows is its sibling inside the 257 root.
  root.end();
  root.begin(292).u16(0).end();
  root.end();
}

// A link area of a page: a rectangle in page coordinates, a web target or
// (empty) the anchor of the third page.
void link_area(BookFile& pages, const std::string& target, const LinkAreaSpec& a) {
  pages.begin(514).zeros(9).u32(0).zeros(2).location("", target);
  if (a.uri.empty()) {
    pages.u16(0);
  } else {
    // The action label is placed by link_target() under the same condition, a non-empty URI. If
    // the two conditions differed, finish() would find no such label.
    pages.u16(1).u8(0).location("", target + ".action");
  }
  pages.end();
}

void link_target(BookFile& pages, const std::string& target, const LinkAreaSpec& a) {
  pages.label(target).begin(531).u8(34).ref("PG", 3).ref("OB", 103).ref("CR", 258).u16(4);
  // The corners go round the rectangle from the top left, and the count 4 written above must match
  // them.
  const int16_t corners[4][2] = {{a.left, a.top}, {a.right, a.top}, {a.right, a.bottom}, {a.left, a.bottom}};
  // Widening to 32 bits first keeps the sign, and shifting as unsigned is defined for negative
  // values: 10 becomes 0xA000 and -1 becomes 0xFFFFF000.
  for (const auto& c : corners) pages.u32(uint32_t(int32_t(c[0])) << 12).u32(uint32_t(int32_t(c[1])) << 12);
  pages.u8(0).end();
  // A jump out of the book: its 16-bit text and its URI.
  if (!a.uri.empty()) pages.label(target + ".action").begin(665).block16().u8(2).str(a.uri).str(a.uri).u8(0).u8(0).end();
}

}  // namespace

std::map<std::string, BookBytes> write_paged_book() {
  BookWriter w;
  BookFile& text = sample_pages(w);
  paged_root(w, text);
  return w.finish();
}

std::map<std::string, BookBytes> write_link_book(const std::string& first_text, const std::vector<LinkAreaSpec>& links,
                                                 bool broken_action) {
  BookWriter w;
  BookFile& text = w.file("text.xml");
  const std::string words[] = {first_text, "<i>Two</i>", "Three!"};
  for (int i = 0; i < 3; ++i) text.label("t" + std::to_string(i)).raw(words[i]);
  text.label("t3");
  // The first page as the sample's, with the given link areas.
  BookFile& pages = w.file("pages.bin");
  pages.label("p0").begin(390).ref("OB", 100).location("", "p0.flow");
  pages.begin(305).u32(0).end();
  pages.begin(513).u8(0).u8(0).u16(uint16_t(links.size()));
  for (size_t k = 0; k < links.size(); ++k) link_area(pages, "p0.target" + std::to_string(k), links[k]);
  pages.end();
  pages.end();
  // The targets use the same names and order as the link areas above, since finish() joins them by
  // label.
  for (size_t k = 0; k < links.size(); ++k) link_target(pages, "p0.target" + std::to_string(k), links[k]);
  pages.label("p0.flow").begin(784).block16().file_name("text.xml").block16().empty_record();
  pages.begin(64).u8(0).u8(0).u8(0).end();
  // An empty first_text would put both labels at 0, and the stored last offset would wrap to
  // 0xFFFFFFFF.
  pages.begin(785).u16(1).u32(text.offset_of("t0")).u32(text.offset_of("t1") - 1).str("<t>").str("</t>");
  pages.u16(0);
  pages.end();
  pages.end();
  for (int i = 1; i < 3; ++i) sample_page(w, i, "t" + std::to_string(i), false, i == 2);
  paged_root(w, text);
  // The action label exists only if the first area has a URI; without this guard the poke would
  // make finish() throw. The two bytes replace the type 665 at the start of the action record.
  if (broken_action && !links.empty() && !links[0].uri.empty()) w.poke("pages.bin", "p0.target0.action", 0, {0xFF, 0xF0});
  return w.finish();
}

// ------------------------------------------------ image-object flows
namespace {

void png_chunk(BookBytes& out, const char* type, const BookBytes& body) {
  const auto n = static_cast<uint32_t>(body.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (24 - 8 * i)));
  // Taken after the length, because a PNG checksum covers the chunk type and body but not the
  // length.
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(crc >> (24 - 8 * i)));
}

}  // namespace

BookBytes write_png(uint32_t width, uint32_t height, const std::vector<uint8_t>& rgb) {
  // Multiplies in 64 bits so that large sizes don't wrap. The zero tests are needed because an
  // empty image with no pixels would pass the comparison.
  if (uint64_t(width) * height * 3 != rgb.size() || !width || !height)
    throw std::invalid_argument("pixels do not match the size");
  BookBytes header;
  for (uint32_t v : {width, height})
    for (int i = 0; i < 4; ++i) header.push_back(static_cast<uint8_t>(v >> (24 - 8 * i)));
  // Eight bits per channel and colour type 2, plain RGB; the zeros select the standard compression
  // and filter methods and no interlacing.
  header.insert(header.end(), {8, 2, 0, 0, 0});
  // Filter 0 on every row.
  BookBytes raw;
  // One filter byte goes before each row: 100 x 80 pixels take 80 x 301 = 24080 bytes.
  raw.reserve(size_t(height) * (size_t(width) * 3 + 1));
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), rgb.begin() + std::ptrdiff_t(size_t(y) * width * 3),
               rgb.begin() + std::ptrdiff_t(size_t(y + 1) * width * 3));
  }
  // An upper bound for the buffer; compress2() replaces it with the real size, to which the vector
  // is then cut.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  BookBytes packed(packed_size);
  if (compress2(packed.data(), &packed_size, raw.data(), static_cast<uLong>(raw.size()), 9) != Z_OK)
    throw std::runtime_error("zlib failed");
  packed.resize(packed_size);
  BookBytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  png_chunk(out, "IHDR", header);
  png_chunk(out, "IDAT", packed);
  png_chunk(out, "IEND", {});
  return out;
}

BookBytes image_page_png(size_t k) {
  const auto w = uint32_t(kImagePageWidth), h = uint32_t(kImagePageHeight);
  // Page 1 gets (110, 140, 72) on the left and (145, 183, 115) on the right. The periods 3, 4 and
  // 5 give 60 different left colours before they repeat.
  const uint8_t left[3] = {uint8_t(40 + 70 * (k % 3)), uint8_t(200 - 60 * (k % 4)),
                           uint8_t(24 + 48 * (k % 5))};
  const uint8_t right[3] = {uint8_t(255 - left[0]), uint8_t(255 - left[2]), uint8_t(255 - left[1])};
  std::vector<uint8_t> rgb(size_t(w) * h * 3);
  for (uint32_t y = 0; y < h; ++y)
    for (uint32_t x = 0; x < w; ++x) std::memcpy(&rgb[(size_t(y) * w + x) * 3], x < w / 2 ? left : right, 3);
  return write_png(w, h, rgb);
}

std::map<std::string, BookBytes> write_image_book(const std::vector<ImagePageSpec>& specs) {
  BookWriter w;
  BookFile& movie = w.file("movie.bin");
  for (size_t k = 0; k < specs.size(); ++k) {
    const ImagePageSpec& spec = specs[k];
    movie.label("a" + std::to_string(k)).begin(1089);
    movie.image("image/png", "p" + std::to_string(k) + ".png", kImagePageWidth, kImagePageHeight);
    // A negative colour writes a zero flag and no record; 0xFF8000 is split into 255, 128 and 0.
    if (spec.colour < 0) movie.u8(0);
    else movie.u8(0x80).colour(uint8_t(spec.colour >> 16), uint8_t(spec.colour >> 8), uint8_t(spec.colour));
    // The parameter is written only along with a transition, so it has no effect when the name is
    // empty.
    if (spec.transition.empty()) movie.u8(0);
    else movie.u8(0x80).str(spec.transition).u8(spec.param);
    movie.u8(static_cast<uint8_t>(spec.display_times.size()));
    // Each display time makes one layer set, and each set repeats all the frames of the page. The
    // centre is rounded down to (49, 39).
    for (uint8_t time : spec.display_times) {
      // Placement 0 at the centre, the display time under flag 0x80, the frames.
      movie.u8(0).u16(uint16_t((kImagePageWidth - 1) / 2)).u16(uint16_t((kImagePageHeight - 1) / 2));
      if (time) movie.u8(0x80).u8(time);
      else movie.u8(0);
      movie.u8(0).u8(static_cast<uint8_t>(spec.frames.size()));
      for (const ImageFrameSpec& frame : spec.frames)
        movie.image("image/png", "f" + std::to_string(k) + ".png", frame.width, frame.height)
            .u16(uint16_t(frame.x))
            .u16(uint16_t(frame.y));
    }
    movie.end();
  }
  movie.label("body").begin(1088).u16(static_cast<uint16_t>(specs.size()));
  // Offsets counted from the start of movie.bin, without fixups: the images were written first, so
  // their labels are known.
  for (size_t k = 0; k < specs.size(); ++k) movie.u32(movie.offset_of("a" + std::to_string(k)));
  movie.zeros(3).u8(0).zeros(2).block16().zeros(4).block16().zeros(4).end();
  BookFile& pages = w.file("pages.bin");
  pages.label("p0").begin(390).ref("OB", 100).location("", "flow").end();
  pages.label("flow").begin(791).block16().location("movie.bin", "body").empty_record().end();
  pages.label("end");
  BookFile& root = w.file("book.root");
  root.begin(257).str("JIS X 0208:1997").u8(0).file_name("bib.xml");
  root.begin(389).str("pages.bin").u32(1);
  // The field where paged_root() puts a text's byte length holds the number of images here.
  root.u8(8).ref("PG", 1).u32(pages.offset_of("p0")).u32(0).u32(static_cast<uint32_t>(specs.size())).u8(0);
  root.begin(305).u32(0).end();
  root.u8(0);
  root.end();
  root.begin(292).u16(0).end();
  root.end();
  std::map<std::string, BookBytes> out = w.finish();
  // Added after finish() because they are whole files without labels. Only the base images are
  // made; the frames' "f<k>.png" files are named in the records but not part of the result.
  for (size_t k = 0; k < specs.size(); ++k) out["p" + std::to_string(k) + ".png"] = image_page_png(k);
  return out;
}

BookBytes pack_book(const std::map<std::string, BookBytes>& files) {
  BookBytes out;
  for (const auto& [name, bytes] : files) {
    // The name's length is stored in one byte, so 255 is the most it can count.
    if (name.size() > 255) throw std::invalid_argument("file name longer than 255 bytes");
    out.push_back(static_cast<uint8_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    auto n = static_cast<uint32_t>(bytes.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(n >> (24 - 8 * i)));
    // Files follow each other in the map's name order without padding: "text.xml" with 26 bytes
    // takes 1 + 8 + 4 + 26 = 39.
    out.insert(out.end(), bytes.begin(), bytes.end());
  }
  return out;
}

std::map<std::string, BookBytes> write_sample_book() {
  BookWriter w;
  sample_pages(w);
  BookFile& root = w.file("book.root");
  root.begin(256).block16().u8(0).block16().str("JIS X 0208:1997").file_name("bib.xml").empty_record();
  // The list file doesn't exist yet at this point; that works because the location is resolved
  // only by finish().
  root.begin(288).u8(1).location("list.bin", "list").end();
  root.end();
  BookFile& list = w.file("list.bin");
  // Opens two nested records: the end() after the page loop closes 386, the last one closes 385.
  list.label("list").begin(385).begin(386).u8(0).empty_record();
  list.begin(305).u32(1).str("volume").str("2").u8(0).u8(1).end();
  list.u32(3);
  for (int i = 0; i < 3; ++i) {
    // The pages are named by location, so the list needs none of the raw offsets that paged_root()
    // reads.
    list.ref("PG", uint32_t(i + 1)).empty_record().block16().location("pages.bin", "p" + std::to_string(i));
    list.empty_record();
  }
  list.u8(0);
  list.end();
  // The count 2 covers the entries "Start" and "Three". The byte after the page reference is 0 for
  // the first; for the second it is 1, and an object and the anchor id 258 used by sample_page()
  // follow.
  list.begin(292).u16(2).str("").str("Start").ref("PG", 1).u8(0);
  list.str("").str("Three").ref("PG", 3).u8(1).ref("OB", 103).ref("CR", 258).end();
  list.end();
  return w.finish();
}

}  // namespace zktools
