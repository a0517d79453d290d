#pragma once

// Writer of BVF containers in the project's dialect (docs/engine-formats.md),
// for fixtures, fuzz seeds and sample books. Plain C++, no Qt.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace bvfwriter {

using Bytes = std::vector<uint8_t>;

struct DateTime {
  uint8_t flags = 0xFF;
  uint16_t year = 2026;
  uint8_t month = 12, day = 31, hour = 12, minute = 30;
  uint32_t seconds = 15u << 12;  // fixed point, 12 fraction bits
  int8_t zone_hours = 9;
  uint8_t zone_minutes = 0;
  std::optional<uint32_t> length;  // fixture knob: the stored length
  uint8_t terminator = 0;
};

// The book header record. Both forms share the texts; the information form
// adds E1 to E10, dropped strings and the picture.
struct Header {
  std::string name = "title:A Book";  // the prefixed name
  std::string text1 = "text one", text2 = "text two", text3 = "text three";
  std::optional<std::string> text4;
  std::string format_id = "bvf_flow:2.00";
  std::array<std::optional<std::string>, 10> ext;  // E1 to E10
  std::vector<std::string> dropped;                // high flag bits 2 to 7, in order
  bool picture = false;
  std::string picture_type = "png";
  Bytes picture_bytes;
  uint8_t trailing = 0;
};

struct Descriptor {
  uint8_t a = 0;
  std::string bytes;  // written when a is 1 or 2
  uint8_t m = 1;
  uint8_t further = 0;
  uint8_t last = 0;
};

struct Revision {
  uint8_t type = 1;
  std::string first = "first";
  DateTime date;
  std::string second = "second";
  uint32_t value = 0;
};

struct Member {
  std::string name;
  Bytes data;
  std::string second;  // the entry's second field
  uint8_t end_byte = 0;
  Bytes extra;  // bytes after a non-zero end byte
};

struct Container {
  std::string kind = "ZVFA";
  int version = 200;
  std::string version_text;  // fixture knob: replaces the text of version
  uint8_t sub_version = 1;
  std::string opaque1 = "one", opaque2 = "two";
  std::optional<Header> info;  // the information block after opaque string 1
  uint8_t info_digest_kind = 0;
  std::vector<Member> members;
  int grouped = -1;  // -1: from the version (2.20 and later)
  uint32_t group_size = 32;
  uint8_t check_flag = 1;  // versions 2.10 and later
  std::optional<uint8_t> extension_byte;  // the one-byte form
  bool long_extension = false;            // the long form, from 2.20
  uint8_t long_extension_byte = 0x21;
  std::string charset = "JIS X 0201,JIS X 0208:1997";
  std::vector<std::string> extension_list;
  Header record;
  Descriptor descriptor;
  std::vector<Revision> revisions;
  Bytes further;
  uint8_t record_digest_kind = 0;
};

// Where the writer put each part (file offsets), for tests that patch bytes.
struct Layout {
  uint32_t info = 0, directory = 0, directory_body = 0, opaque2 = 0, check = 0, extension = 0, record = 0;
  std::vector<uint32_t> members;  // member data, in the order given
  std::vector<uint32_t> entries;  // entry records, in the order given
  uint32_t groups = 0;            // first group record (grouped directories)
};

Bytes WriteContainer(const Container& container, Layout* layout = nullptr);
// A page file: a container header whose information block follows opaque string 1.
Bytes WritePageFile(const std::string& kind, int version, uint8_t sub_version, const Header& header);
// form 0 container, 1 information.
Bytes WriteHeaderRecord(const Header& header, int form, int version);
Bytes WriteInfoBlock(const Header& header, int version, uint8_t digest_kind);
Bytes WriteDateTime(const DateTime& date);
Bytes WriteDescriptor(const Descriptor& descriptor);
Bytes WriteRevisions(const std::vector<Revision>& revisions);
Bytes WriteEntry(const std::string& name, uint32_t size, uint32_t offset, const std::string& second = "",
                 uint8_t end_byte = 0, const Bytes& extra = {});
// A digest block (kind, 20 bytes) over the bytes.
Bytes Digest(const Bytes& bytes, uint8_t kind);
uint32_t Crc32(const uint8_t* bytes, size_t count);
uint8_t NameHash(const std::string& name);
std::string VersionText(int version);
void PutBe16(Bytes& out, uint16_t v);
void PutBe32(Bytes& out, uint32_t v);
void PutCounted(Bytes& out, const std::string& text);

// A flow book: "profile.txt" and the markup flow "flow0001.bvf" (ruby and a
// link); its directory is grouped from version 2.20 on.
Container SampleBook(int version);
// A binary book in a flow container: the sample book's profile, then each
// of its files (the root "book.root" and the files it names) as a member
// of that name.
Container BinaryBook(const std::vector<std::pair<std::string, Bytes>>& files, int version = 230);
std::string SampleMarkup();
std::string SampleProfile();

// A composite image file: each picture (PNG kind 0, JPEG kind 2) under its
// 16-bit code, in the order given (docs/engine-formats.md).
struct CompositeImage {
  uint16_t code = 0;
  uint8_t kind = 0;
  Bytes data;
};
Bytes WriteCompositeImages(const std::vector<CompositeImage>& images);

bool WriteFile(const std::string& path, const Bytes& bytes);

}  // namespace bvfwriter
