#include "tools/echarwriter/EcharStreamWriter.h"

#include <algorithm>

namespace zkecharw {

namespace {

void put_string(std::vector<uint8_t>& out, const std::string& s) {
  const size_t n = std::min<size_t>(s.size(), 255);
  out.push_back(static_cast<uint8_t>(n));
  out.insert(out.end(), s.begin(), s.begin() + static_cast<std::ptrdiff_t>(n));
}

void put_be(std::vector<uint8_t>& out, uint32_t v, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

void put_record(std::vector<uint8_t>& out, const EcharRecord& record) {
  const size_t count = std::min<size_t>(record.entries.size(), 255);
  out.push_back(static_cast<uint8_t>(count));
  for (size_t i = 0; i < count; ++i) {
    const EcharEntry& e = record.entries[i];
    out.push_back(e.kind);
    if (e.kind == 0) {
      put_string(out, e.text);
      continue;
    }
    out.push_back(e.flags);
    // The flagged parts follow in the order the reader takes them.
    if (e.flags & 0x40) {
      const size_t n = std::min<size_t>(e.list.size(), 255);
      out.push_back(static_cast<uint8_t>(n));
      for (size_t k = 0; k < n; ++k) put_record(out, e.list[k]);
    }
    if (e.flags & 0x30) out.push_back(e.mode);
    if (e.flags & 0x20) put_string(out, e.name);
    if (e.flags & 0x10) put_string(out, e.second_name);
    if (e.flags & 0x08) put_string(out, e.text);
    if (e.flags & 0x04) put_be(out, e.code, 2);
  }
}

}  // namespace

std::vector<uint8_t> write_echar_stream(const EcharRecord& record, const EcharTail& tail) {
  std::vector<uint8_t> out;
  put_record(out, record);
  put_be(out, tail.first, 4);
  if (tail.has_second) put_be(out, tail.second, 4);
  put_be(out, tail.third, 2);
  return out;
}

EcharEntry echar_text(const std::string& text) {
  EcharEntry e;
  e.kind = 0;
  e.text = text;
  return e;
}

EcharEntry echar_code(uint16_t code) {
  EcharEntry e;
  e.flags = 0x04;
  e.code = code;
  return e;
}

}  // namespace zkecharw
