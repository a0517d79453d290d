// Writes the seeds of the binary book fuzz target with the book writer:
// seeds/zk_fuzz_engine_bookstruct/ under the directory given.
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/bookwriter/BookWriter.h"

using namespace zktools;

namespace {

// Packs the files into one block and writes it in binary mode, replacing an older seed of that
// name. The struct target unpacks it as a one-byte name length, the name, a four-byte big-endian
// length and the bytes, so a file name must stay within 255 characters.
void put(const std::filesystem::path& dir, const std::string& name, const std::map<std::string, BookBytes>& files) {
  std::filesystem::create_directories(dir);
  BookBytes b = pack_book(files);
  std::ofstream(dir / name, std::ios::binary).write(reinterpret_cast<const char*>(b.data()),
                                                    static_cast<std::streamsize>(b.size()));
}

// An embedded page list: a page with an indexed text flow, an anchor table
// and block texts with actions, and a page with a region flow.
std::map<std::string, BookBytes> indexed_book() {
  // The files are built in the order their offsets are needed. offset_of gives a number at once,
  // so blocks.bin must have b0 and b1 before pages.bin stores them, and pages.bin must have page1
  // before book.root does. A location takes a label's name and may point ahead, as b0 does with
  // jump and open.
  BookWriter w;
  w.file("text.xml").raw("<x><s><t>one two three");
  BookFile& a = w.file("anchors.bin");
  a.label("anchors").begin(788).u16(0).u32(258).u32(12).u32(5).u32(3).end();
  BookFile& t = w.file("blocks.bin");
  t.label("b0").begin(787).str("<p>").str("</p>").u16(2).u8(0).location("", "jump").u8(0).location("", "open");
  t.u16(0).end();
  t.label("b1").begin(787).str("").str("").u16(2).u8(0).location("", "media").u8(0).location("", "style").u16(0).end();
  t.label("jump").begin(665).block16().u8(0).ref("PG", 2).block16().zeros(4).u8(1).ref("CR", 258).u8(2).zeros(6).end();
  t.label("open").begin(656).block16().u8(1).u16(4).u16(4).u8(0).u8(2).ref("OB", 1).location("", "video").end();
  t.label("video").begin(773).str("video/mp4").file_name("v.mp4").end();
  t.label("media").begin(658).block16().u8(0).u8(1).ref("OB", 1).location("", "audio").end();
  t.label("audio").begin(772).str("audio/mp3").file_name("a.mp3").end();
  t.label("style").begin(670).block16().u8(2).ref("OB", 1).ref("CR", 5).str("glow").u8(1).u8(1).colour(1, 2, 3);
  t.u8(1).end();
  BookFile& p = w.file("pages.bin");
  p.label("page0").begin(390).ref("OB", 1).location("", "flow0").begin(305).u32(0).end().zeros(8).end();
  p.label("page1").begin(390).ref("OB", 2).location("", "flow1").begin(305).u32(0).end();
  p.begin(513).u8(0).u8(0).u16(0).end().end();
  p.label("flow0").begin(784).block16().file_name("text.xml").block16().empty_record().begin(64).zeros(3).end();
  // The two block entries carry the offsets of b0 and b1 as plain numbers, so the labels in
  // blocks.bin must be set before this line runs.
  p.begin(786).str("blocks.bin").u32(3).u16(2).u32(9).u32(t.offset_of("b0")).u8(0xF1).u32(13).u32(t.offset_of("b1")).u8(0);
  // The product 5 * 11 % 256 is 55, which fits the byte it is written to.
  p.u32(22).location("anchors.bin", "anchors").u8(1).u8(2).u8(29).u16(0).u16(0).u8(5 * 11 % 256).u16(1).u16(1);
  p.end().end();
  p.label("flow1").begin(793).block16().file_name("text.xml").block16().location("", "regions").block16();
  p.empty_record().begin(64).zeros(3).end();
  p.begin(785).u16(1).u32(0).u32(4).str("<t>").str("</t>").u16(0).end().end();
  p.label("regions").begin(1104).zeros(4).empty_record().u8(2).u16(10).u16(20).u8(1).u32(7).u16(5).u16(5).u8(0);
  p.u32(8).end();
  BookFile& r = w.file("book.root");
  r.begin(257).str("JIS X 0208:1997").u8(0x80 | 0x10).u16(600).u16(800).u8(1).block16(2).file_name("bib.xml");
  r.begin(389).str("pages.bin").u32(3);
  // Offset 0 is where page0 starts, because its label is set before anything else is written to
  // pages.bin; the next entry needs page1's real offset.
  r.u8(1).ref("PG", 1).u32(0).u32(0).u32(23).u8(1);
  r.u8(1).ref("PG", 2).u32(p.offset_of("page1")).u32(0).u32(5).u8(1);
  r.u8(4).ref("PG", 3).u32(0).u32(0).u32(5).u8(0);
  r.begin(305).u32(1).str("glow").str("3").u8(0).u8(1).end().u8(1);
  r.begin(388).u8(1).u8(1).u8(1).str("big").str("small").str("medium").str("").str("Gothic").str("12pt");
  r.u8(1).u8(0x80).grey(128).u8(0).u8(0).u8(1).u8(0).str("").str("").str("").end();
  r.end();
  r.begin(292).u16(1).str("").str("Start").ref("PG", 1).u8(1).ref("OB", 1).ref("CR", 258).end();
  // The distance between the labels 353 and e is requested before e is set, directly after it in
  // the same chain.
  r.label("353").begin(353).u8(0).u8(0).u8(0).u8(1).relative("e", "353").label("e").u8(0x40).file_name("k").end();
  r.end();
  BookFile& show = w.file("show.bin");
  show.begin(1056).time_ms(500).u8(1).str("audio/mp3").file_name("s.mp3").empty_record().u16(2);
  show.str("image/jpeg").file_name("a.jpg").u8(1).time_ms(20).u8(1).str("image/png").file_name("b.png").u8(0).u8(0);
  show.end();
  return w.finish();
}

}  // namespace

// Needs exactly one argument, the seeds directory, and returns 2 otherwise. It writes three seeds
// into the target's own folder.
int main(int argc, char** argv) {
  if (argc != 2) return 2;
  std::filesystem::path dir = std::filesystem::path(argv[1]) / "zk_fuzz_engine_bookstruct";
  put(dir, "sample.bin", write_sample_book());
  put(dir, "indexed.bin", indexed_book());
  BookWriter cut;
  // The finished files are copied raw into a new writer so that one of them can be cut while the
  // others keep their bytes. This gives a seed whose list.bin ends early.
  for (const auto& [name, bytes] : write_sample_book()) cut.file(name).raw(std::string(bytes.begin(), bytes.end()));
  cut.truncate("list.bin", 60);
  put(dir, "short-list.bin", cut.finish());
  return 0;
}
