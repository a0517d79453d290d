// Writes the seeds of the container fuzz targets with the container writer:
// seeds/<target>/ under the directory given.
#include <filesystem>
#include <string>

#include "tools/bvfwriter/BvfWriter.h"

using namespace bvfwriter;

namespace {

void Put(const std::filesystem::path& dir, const std::string& target, const std::string& name, const Bytes& bytes) {
  std::filesystem::create_directories(dir / target);
  WriteFile((dir / target / name).string(), bytes);
}

// Fills optional header fields, among them a picture, so that the readers have more than the plain
// sample fields to parse.
Header InfoHeader() {
  Header h;
  h.ext[0] = "extra";
  h.ext[6] = "10";
  h.ext[7] = "20";
  h.ext[9] = "\x01\x02";
  h.dropped = {"x"};
  h.picture = true;
  h.picture_bytes = {1, 2, 3, 4};
  h.text4 = "four";
  return h;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  std::filesystem::path dir = argv[1];
  // Each version gives a container seed and a directory seed cut from the same bytes. The header
  // block is added from 210 on, and single versions switch on one more option each.
  for (int version : {200, 210, 220, 250}) {
    Container c = SampleBook(version);
    c.members.push_back({"page.png", Bytes{0, 0, 0, 0, 0, 2, 'a', 'b'}, "", 0, {}});
    c.members.push_back({"more.bvf", Bytes(5, 7), "sec", 1, {9}});
    if (version >= 210) c.info = InfoHeader();
    if (version == 220) c.long_extension = true;
    if (version == 210) c.extension_byte = 0x20;
    Layout layout;
    Bytes bytes = WriteContainer(c, &layout);
    std::string v = std::to_string(version);
    Put(dir, "zk_fuzz_engine_bvf_container", "book" + v, bytes);
    // The directory body as its own file (first byte: grouped or not).
    Bytes body{uint8_t(version >= 220 ? 1 : 0)};
    // Takes the directory from its start up to opaque2 and puts it behind the lead byte, where the
    // directory target starts reading.
    body.insert(body.end(), bytes.begin() + layout.directory_body, bytes.begin() + layout.opaque2);
    // Group offsets count from the start of this file.
    if (version >= 220) {
      // The lead byte shifts everything by one. The group count is read from the four big-endian
      // bytes just before the first group.
      size_t groups_at = layout.groups - layout.directory_body + 1;
      uint32_t count = uint32_t(body[groups_at - 4]) << 24 | uint32_t(body[groups_at - 3]) << 16 |
                       uint32_t(body[groups_at - 2]) << 8 | body[groups_at - 1];
      for (uint32_t g = 0; g < count; ++g) {
        // A group entry is eight bytes long, with its offset in bytes 2 to 5.
        size_t at = groups_at + 8 * g + 2;
        uint32_t offset = uint32_t(body[at]) << 24 | uint32_t(body[at + 1]) << 16 | uint32_t(body[at + 2]) << 8 |
                          body[at + 3];
        // Container offset directory_body is now position 1. With the directory at 100, a stored
        // 150 becomes 150 - 99 = 51.
        offset -= layout.directory_body - 1;
        for (int i = 0; i < 4; ++i) body[at + i] = uint8_t(offset >> (24 - 8 * i));
      }
    }
    Put(dir, "zk_fuzz_engine_bvf_directory", "dir" + v, body);
  }
  Put(dir, "zk_fuzz_engine_bvf_container", "page", WritePageFile("PVFA", 210, 1, InfoHeader()));
  for (int form : {0, 1}) {
    // The header target takes the version from the two low bits and the flags from bit 2: both 2
    // and 6 select version 200, matching the record written below, and 6 also selects all flags.
    Bytes header{uint8_t(form ? 6 : 2)};
    Bytes record = WriteHeaderRecord(InfoHeader(), form, 200);
    header.insert(header.end(), record.begin(), record.end());
    Put(dir, "zk_fuzz_engine_bvf_header", "record" + std::to_string(form), header);
  }
  // Lead byte 6 again means version 200 with all flags set, for the bytes read as an information
  // block.
  Bytes block{6};
  Bytes info = WriteInfoBlock(InfoHeader(), 200, 0);
  block.insert(block.end(), info.begin(), info.end());
  Put(dir, "zk_fuzz_engine_bvf_header", "info", block);
  DateTime d;
  Put(dir, "zk_fuzz_engine_bvf_datetime", "full", WriteDateTime(d));
  d.flags = 0x06;
  d.zone_hours = -9;
  Put(dir, "zk_fuzz_engine_bvf_datetime", "zone", WriteDateTime(d));
  return 0;
}
