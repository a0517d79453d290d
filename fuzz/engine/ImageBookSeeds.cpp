// Writes the seeds of the image-book fuzz target with SQLite: a root
// database, a page database and the two side files, each behind its
// selector byte, into seeds/zk_fuzz_engine_image_book/ under the directory given.
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/engine/support/SqliteBytes.h"

namespace {

// Writes each seed as one raw selector byte followed by its body, the split the fuzz target makes
// when it reads them. The selectors 0 to 3 must therefore keep step with the order of that
// target's name table. Streaming a char writes the byte itself, so selector 0 becomes a NUL and
// not a digit.
void put(const std::filesystem::path& dir, const char* name, char selector, const std::string& body) {
  std::ofstream(dir / name, std::ios::binary) << selector << body;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::filesystem::path dir = std::filesystem::path(argv[1]) / "zk_fuzz_engine_image_book";
  std::filesystem::create_directories(dir);
  put(dir, "root.db", 0,
      zktest::sqlite_bytes("create table tbl_viewID(view_id, type, dir, a, b, c, direction, label, weight, version);"
               "create table tbl_contentlist(content_list_id, b, title, page, e);"
               "insert into tbl_viewID values(1, 2, 'v', 0, 0, 0, 1, 'L', 3, null);"
               "insert into tbl_viewID values(2, 0, 't', 0, 0, 0, 0, 'T', 4, 'kvf:1');"
               "insert into tbl_contentlist values(1, 0, 'One', '1', 0);"));
  // The first two rows share page_key 1 but differ in level and size, 300 by 400 against 600 by
  // 800; page_key 2 has one row.
  put(dir, "pages.db", 1,
      zktest::sqlite_bytes("create table tbl_bigimage(id, b, page_key, d, width, height, colour, spread, kind, file, k,"
               " dsp_order, level);"
               "insert into tbl_bigimage values(0, 0, 1, 0, 300, 400, 16711680, 1, 0, 'a.jpg', null, 1, 0);"
               "insert into tbl_bigimage values(0, 0, 1, 0, 600, 800, null, 1, 3, 'b.jpg', null, 1, 1);"
               "insert into tbl_bigimage values(0, 0, 2, 0, 600, 800, null, 2, 1, 'c.png', null, 2, 0);"));
  // Mixes CRLF and LF endings, a line with three fields, an empty line and one without a comma.
  put(dir, "sizes.csv", 2, "a.jpg,A.jpg\r\nb.jpg,x,y\n\nnocomma\n");
  // The length is given because the body holds zero bytes; without it the string would end after
  // its first byte.
  put(dir, "rotation.tbl", 3, std::string("\x02\x00\x00\x01\x00\x01\x30\x00\x01\x05\x01\x00(\x00\x02", 15));
  return 0;
}
