/*
 * Builds BVF containers and composite image files as byte vectors in memory, with numbers stored
 * high byte first. The small Put and Write functions each append or return one piece, and
 * WriteContainer joins those pieces in file order. Offsets and lengths that are not known yet are
 * written as zeros and patched once the later parts have been placed. Digests and the check value
 * cover finished bytes, so they are computed after the data they protect. SampleBook and
 * BinaryBook only fill in a Container; WriteFile puts the finished bytes on disk.
 */
#include "tools/bvfwriter/BvfWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <map>

#include "engine/bvf/zkbvf.h"

namespace bvfwriter {

namespace {

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }
void Append(Bytes& out, const std::string& more) { out.insert(out.end(), more.begin(), more.end()); }

// Overwrites four bytes that are already in the vector and never grows it, so at + 4 must not
// exceed the size.
void PatchBe32(Bytes& out, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) out[at + i] = uint8_t(v >> (24 - 8 * i));
}

// Takes what follows the last dot, so "a.tar.gz" gives "gz". A name with no dot or ending in one
// gives an empty string, and such members share one group.
std::string ExtensionOf(const std::string& name) {
  size_t dot = name.rfind('.');
  return dot == std::string::npos || dot + 1 == name.size() ? std::string() : name.substr(dot + 1);
}

// The length is a single byte, so the text can be at most 255 bytes long.
void PutOpaque(Bytes& out, const std::string& text) {
  out.push_back(uint8_t(text.size()));
  Append(out, text);
}

}  // namespace

void PutBe16(Bytes& out, uint16_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

void PutBe32(Bytes& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (24 - 8 * i)));
}

// The count is in bytes, not characters, and holds at most 65535: "png" becomes 00 03 70 6E 67.
void PutCounted(Bytes& out, const std::string& text) {
  PutBe16(out, uint16_t(text.size()));
  Append(out, text);
}

// The inner call with Z_NULL returns zlib's starting value, from which the outer call runs over
// the bytes.
uint32_t Crc32(const uint8_t* bytes, size_t count) {
  return uint32_t(crc32(crc32(0L, Z_NULL, 0), bytes, uInt(count)));
}

// Works modulo 256. For "ab", 97 comes first, then 97 * 7 + 98 = 777, which leaves 9. Upper and
// lower case hash differently.
uint8_t NameHash(const std::string& name) {
  uint8_t h = 0;
  for (unsigned char c : name) h = uint8_t(h * 7 + c);
  return h;
}

// Gives four characters for a non-negative version: 230 becomes "2.30" and 205 becomes "2.05". The
// fixed header positions patched in WriteContainer rely on this width.
std::string VersionText(int version) {
  char text[8];
  std::snprintf(text, sizeof text, "%d.%02d", version / 100 % 10, version % 100);
  return text;
}

// The result is 21 bytes for every kind, so block lengths do not depend on it. Kind 0 fills the 20
// bytes after the kind with SHA-1, kind 1 puts a CRC-32 in the first four and leaves 16 zeros, and
// other kinds leave all 20 zero.
Bytes Digest(const Bytes& bytes, uint8_t kind) {
  Bytes out(21, 0);
  out[0] = kind;
  if (kind == 0) {
    BvfSha1State state;
    bvf_sha1_state_init(&state);
    bvf_sha1_state_update(&state, bytes.data(), bytes.size());
    bvf_sha1_state_final(&state, out.data() + 1);
  } else if (kind == 1) {
    uint32_t crc = Crc32(bytes.data(), bytes.size());
    for (int i = 0; i < 4; ++i) out[1 + i] = uint8_t(crc >> (24 - 8 * i));
  }
  return out;
}

// Each flag bit, from the highest down, says whether its field is present. With all bits set the
// fields take 14 bytes, counting the flags and the terminator.
Bytes WriteDateTime(const DateTime& d) {
  Bytes fields;
  fields.push_back(d.flags);
  if (d.flags & 0x80) PutBe16(fields, d.year);
  if (d.flags & 0x40) fields.push_back(d.month);
  if (d.flags & 0x20) fields.push_back(d.day);
  if (d.flags & 0x10) fields.push_back(d.hour);
  if (d.flags & 0x08) fields.push_back(d.minute);
  if (d.flags & 0x04) PutBe32(fields, d.seconds);
  if (d.flags & 0x02) fields.push_back(uint8_t(d.zone_hours));
  if (d.flags & 0x01) fields.push_back(d.zone_minutes);
  fields.push_back(d.terminator);
  Bytes out;
  PutBe16(out, 0x0010);
  // A given length replaces the real one, so a fixture can store a length that disagrees with the
  // fields.
  PutBe32(out, d.length ? *d.length : uint32_t(fields.size()));
  Append(out, fields);
  return out;
}

Bytes WriteHeaderRecord(const Header& h, int form, int version) {
  Bytes out;
  PutCounted(out, h.name);
  PutCounted(out, h.text1);
  PutCounted(out, h.text2);
  PutCounted(out, h.text3);
  if (version >= 200) PutCounted(out, h.format_id);
  if (form == 1) {
    uint8_t low = 0, high = 0;
    for (int i = 0; i < 8; ++i)
      if (h.ext[i]) low |= uint8_t(1 << i);
    for (int i = 0; i < 2; ++i)
      if (h.ext[8 + i]) high |= uint8_t(1 << i);
    // The high byte keeps bits 0 and 1 for E9 and E10, which leaves six bits for dropped strings;
    // later ones are ignored here and in the loop that writes them. E1, E9 and one dropped string
    // give high 0x05 and low 0x01.
    for (size_t i = 0; i < h.dropped.size() && i < 6; ++i) high |= uint8_t(4 << i);
    out.push_back(high);
    out.push_back(low);
    for (int i = 0; i < 10; ++i)
      if (h.ext[i]) PutCounted(out, *h.ext[i]);
    for (size_t i = 0; i < h.dropped.size() && i < 6; ++i) PutCounted(out, h.dropped[i]);
    out.push_back(h.picture ? 1 : 0);
    if (h.picture) {
      PutCounted(out, h.picture_type);
      PutBe32(out, uint32_t(h.picture_bytes.size()));
      Append(out, h.picture_bytes);
    }
  }
  // The byte 1 announces the text. Without a text no marker is written, and the trailing byte
  // comes next.
  if (version >= 110 && h.text4) {
    out.push_back(1);
    PutCounted(out, *h.text4);
  }
  out.push_back(h.trailing);
  return out;
}

Bytes WriteInfoBlock(const Header& h, int version, uint8_t digest_kind) {
  Bytes body = WriteHeaderRecord(h, 1, version);
  // The digest covers the header record alone. The zero byte after it is outside the digest but is
  // counted in the block length.
  Append(body, Digest(body, digest_kind));
  body.push_back(0);
  Bytes out{1};
  PutBe32(out, uint32_t(body.size()));
  Append(out, body);
  return out;
}

// The byte string is present only when a is 1 or 2, and the further byte only when m is 0. The
// defaults give three bytes: 0, 1, 0.
Bytes WriteDescriptor(const Descriptor& d) {
  Bytes out{d.a};
  if (d.a == 1 || d.a == 2) {
    out.push_back(uint8_t(d.bytes.size()));
    Append(out, d.bytes);
  }
  out.push_back(d.m);
  if (d.m == 0) out.push_back(d.further);
  out.push_back(d.last);
  return out;
}

Bytes WriteRevisions(const std::vector<Revision>& revisions) {
  // The count is one byte, so at most 255 revisions fit.
  Bytes out{uint8_t(revisions.size())};
  for (const Revision& r : revisions) {
    out.push_back(r.type);
    PutCounted(out, r.first);
    Append(out, WriteDateTime(r.date));
    PutCounted(out, r.second);
    PutBe32(out, r.value);
  }
  return out;
}

// Size and offset are stored as given, so the caller must pass the member's real position in the
// file. The extra bytes are written only after a non-zero end byte.
Bytes WriteEntry(const std::string& name, uint32_t size, uint32_t offset, const std::string& second,
                 uint8_t end_byte, const Bytes& extra) {
  Bytes body;
  PutCounted(body, name);
  body.push_back(1);
  PutCounted(body, second);
  PutBe32(body, size);
  PutBe32(body, offset);
  body.push_back(end_byte);
  if (end_byte) Append(body, extra);
  Bytes out{0x11};
  PutBe32(out, uint32_t(body.size()));
  Append(out, body);
  return out;
}

Bytes WritePageFile(const std::string& kind, int version, uint8_t sub_version, const Header& header) {
  Bytes out;
  Append(out, kind.substr(0, 4));
  Append(out, VersionText(version));
  out.push_back(sub_version);
  // Both offsets stay zero here, as a page file gets no directory or closing record.
  PutBe32(out, 0);
  PutBe32(out, 0);
  PutOpaque(out, "page");
  Append(out, WriteInfoBlock(header, version, 0));
  return out;
}

Bytes WriteContainer(const Container& c, Layout* layout) {
  Layout local;
  Layout& l = layout ? *layout : local;
  // Clears offsets left from an earlier call when the caller reuses a Layout.
  l = Layout{};
  Bytes out;
  Append(out, c.kind.substr(0, 4));
  std::string text = c.version_text.empty() ? VersionText(c.version) : c.version_text;
  Append(out, text);
  out.push_back(c.sub_version);
  PutBe32(out, 0);  // A, patched below
  PutBe32(out, 0);  // B
  PutOpaque(out, c.opaque1);
  if (c.info) {
    l.info = uint32_t(out.size());
    Append(out, WriteInfoBlock(*c.info, c.version, c.info_digest_kind));
  }
  // Member data goes before the directory, so every offset is known when its entry is written.
  for (const Member& m : c.members) {
    l.members.push_back(uint32_t(out.size()));
    Append(out, m.data);
  }
  l.entries.assign(c.members.size(), 0);

  // The directory block.
  uint32_t a = uint32_t(out.size());
  l.directory = a;
  out.push_back(0);
  PutBe32(out, 0);  // body length, patched below
  l.directory_body = uint32_t(out.size());
  bool grouped = c.grouped < 0 ? c.version >= 220 : c.grouped == 1;
  auto entry_of = [&](size_t i) {
    const Member& m = c.members[i];
    return WriteEntry(m.name, uint32_t(m.data.size()), l.members[i], m.second, m.end_byte, m.extra);
  };
  if (!grouped) {
    PutBe32(out, uint32_t(c.members.size()));
    for (size_t i = 0; i < c.members.size(); ++i) {
      l.entries[i] = uint32_t(out.size());
      Append(out, entry_of(i));
    }
  } else {
    // Groups by extension, each split into runs of members close in hash.
    std::vector<std::string> extensions;
    std::map<std::string, std::vector<size_t>> by_extension;
    for (size_t i = 0; i < c.members.size(); ++i) {
      std::string e = ExtensionOf(c.members[i].name);
      // Keeps extensions in order of first appearance, because a group refers to its extension by
      // its index in this list.
      if (!by_extension.count(e)) extensions.push_back(e);
      by_extension[e].push_back(i);
    }
    struct Group {
      uint8_t extension;
      std::vector<size_t> members;
    };
    std::vector<Group> groups;
    // A group's member count is one byte, hence the limit of 255. The lower limit of 1 keeps the
    // loop below advancing.
    uint32_t size = std::clamp<uint32_t>(c.group_size, 1, 255);
    for (size_t e = 0; e < extensions.size(); ++e) {
      std::vector<size_t> list = by_extension[extensions[e]];
      // Sorting by hash gives each group a hash range; members with equal hashes stay in the order
      // given.
      std::stable_sort(list.begin(), list.end(),
                       [&](size_t x, size_t y) { return NameHash(c.members[x].name) < NameHash(c.members[y].name); });
      // With a group size of 32, 70 members make runs of 32, 32 and 6.
      for (size_t at = 0; at < list.size(); at += size)
        groups.push_back({uint8_t(e), std::vector<size_t>(list.begin() + at,
                                                          list.begin() + std::min<size_t>(list.size(), at + size))});
    }
    PutBe16(out, uint16_t(extensions.size()));
    for (const std::string& e : extensions) PutCounted(out, e);
    PutBe32(out, uint32_t(groups.size()));
    l.groups = uint32_t(out.size());
    std::vector<size_t> offset_at;
    for (const Group& g : groups) {
      out.push_back(g.extension);
      out.push_back(uint8_t(g.members.size()));
      // The groups' entries come after all the group records, so each record's offset is filled in
      // by the next loop.
      offset_at.push_back(out.size());
      PutBe32(out, 0);
      // The list is sorted, so the first and last members hold the group's lowest and highest
      // hash.
      out.push_back(NameHash(c.members[g.members.front()].name));
      out.push_back(NameHash(c.members[g.members.back()].name));
    }
    for (size_t gi = 0; gi < groups.size(); ++gi) {
      PatchBe32(out, offset_at[gi], uint32_t(out.size()));
      for (size_t i : groups[gi].members) {
        l.entries[i] = uint32_t(out.size());
        Append(out, entry_of(i));
      }
    }
  }
  // The length field sits one byte into the block, after the leading zero, and counts only the
  // bytes that follow it.
  PatchBe32(out, a + 1, uint32_t(out.size() - l.directory_body));
  l.opaque2 = uint32_t(out.size());
  PutOpaque(out, c.opaque2);

  if (c.version >= 210) {
    l.check = uint32_t(out.size());
    out.push_back(c.check_flag);
    if (c.check_flag == 1) {
      PutBe32(out, 0);  // the check value: patched once B is known
      Append(out, Bytes(16, 0));
    }
  }
  l.extension = uint32_t(out.size());
  // The long form takes precedence when the one-byte form is also set.
  if (c.long_extension) {
    out.push_back(c.long_extension_byte);
    Bytes body;
    PutCounted(body, c.charset);
    PutBe16(body, uint16_t(c.extension_list.size()));
    for (const std::string& s : c.extension_list) PutCounted(body, s);
    PutBe32(out, uint32_t(body.size()));
    Append(out, body);
  } else if (c.extension_byte) {
    out.push_back(*c.extension_byte);
  }

  uint32_t b = uint32_t(out.size());
  l.record = b;
  Bytes body = WriteHeaderRecord(c.record, 0, c.version);
  Append(body, WriteDescriptor(c.descriptor));
  Append(body, WriteRevisions(c.revisions));
  PutBe32(body, uint32_t(c.further.size()));
  Append(body, c.further);
  // The digest covers the header, descriptor, revisions and further bytes. The seven zeros added
  // next are counted in the length only.
  Append(body, Digest(body, c.record_digest_kind));
  Append(body, Bytes(7, 0));
  out.push_back(0);
  PutBe32(out, uint32_t(body.size()));
  Append(out, body);

  // A lies at 9 and B at 13: four bytes of kind, four of version text and one of sub-version come
  // first. Kind and version text must therefore be four bytes each.
  PatchBe32(out, 9, a);
  PatchBe32(out, 13, b);
  // The check value is a CRC over 17 bytes: the first eight, the sub-version, A and B. It has to
  // wait until both offsets are final.
  if (c.version >= 210 && c.check_flag == 1) {
    Bytes image(out.begin(), out.begin() + 8);
    image.push_back(c.sub_version);
    PutBe32(image, a);
    PutBe32(image, b);
    PatchBe32(out, l.check + 1, Crc32(image.data(), image.size()));
  }
  return out;
}

std::string SampleMarkup() {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<body><p>The <ruby><rbase>river</rbase><rtop>kawa</rtop></ruby> runs to the "
         "<a href=\"#sea\">sea</a>.</p><p id=\"sea\">The sea.</p></body>\n";
}

std::string SampleProfile() { return "tool_info=zk-bvfwriter 1\r\nuse_ms_windows=no\r\n"; }

Container SampleBook(int version) {
  Container c;
  c.version = version;
  c.record.format_id = "bvf_flow:" + VersionText(version);
  c.record.text4 = "text four";
  std::string markup = SampleMarkup(), profile = SampleProfile();
  // The profile must stay the first member: callers cut the list to one member to keep it and drop
  // the markup.
  c.members.push_back({"profile.txt", Bytes(profile.begin(), profile.end()), "", 0, {}});
  c.members.push_back({"flow0001.bvf", Bytes(markup.begin(), markup.end()), "", 0, {}});
  Revision r;
  r.first = "first edition";
  r.second = "made by zk-bvfwriter";
  c.revisions.push_back(r);
  return c;
}

Bytes WriteCompositeImages(const std::vector<CompositeImage>& images) {
  Bytes out = {'Z', 'K', 'C', 'I'};
  PutBe16(out, static_cast<uint16_t>(images.size()));
  // The header is 6 bytes and each table row 12, so the data of two images of 10 and 5 bytes
  // starts at 30 and 40.
  uint32_t offset = static_cast<uint32_t>(6 + 12 * images.size());
  for (const CompositeImage& image : images) {
    PutBe16(out, image.code);
    out.push_back(image.kind);
    out.push_back(0);
    PutBe32(out, offset);
    PutBe32(out, static_cast<uint32_t>(image.data.size()));
    offset += static_cast<uint32_t>(image.data.size());
  }
  for (const CompositeImage& image : images) out.insert(out.end(), image.data.begin(), image.data.end());
  return out;
}

Container BinaryBook(const std::vector<std::pair<std::string, Bytes>>& files, int version) {
  // The sample book's header, revision and profile; the book's files in
  // place of its markup flow.
  Container c = SampleBook(version);
  // Keeps the profile and drops the sample markup.
  c.members.resize(1);
  // The first member's bytes follow opaque string 1, where a first byte of
  // 1 would mark an information block: the profile (text) stays first.
  for (const auto& [name, data] : files) c.members.push_back({name, data, "", 0, {}});
  return c;
}

bool WriteFile(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // The file is closed even after a short write, and a failed close also counts as failure because
  // buffered bytes may be lost there.
  return std::fclose(f) == 0 && ok;
}

}  // namespace bvfwriter
