#include "tests/engine/support/HostFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/zkhost.h"

namespace {

FILE* g_files[81] = {};

std::string utf8(const uint16_t* s) {
  std::string out;
  for (; s && *s; ++s) {
    uint16_t u = *s;
    if (u < 0x80) {
      out += static_cast<char>(u);
    } else if (u < 0x800) {
      out += static_cast<char>(0xC0 | u >> 6);
      out += static_cast<char>(0x80 | (u & 0x3F));
    } else {
      out += static_cast<char>(0xE0 | u >> 12);
      out += static_cast<char>(0x80 | ((u >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (u & 0x3F));
    }
  }
  return out;
}

FILE* file_of(XswFile f) { return f >= 1 && f <= 80 ? g_files[f] : nullptr; }

// The injected failure: true once the countdown of steps runs out.
bool step_fails() {
  if (zktest::fail_step_after < 0) return false;
  return zktest::fail_step_after-- == 0;
}

}  // namespace

namespace zktest {
int fail_step_after = -1;
}  // namespace zktest

XswFile xsw_file_open(const uint16_t* path, const uint16_t* mode) {
  for (int i = 1; i <= 80; ++i) {
    if (g_files[i]) continue;
    g_files[i] = std::fopen(utf8(path).c_str(), utf8(mode).c_str());
    return g_files[i] ? i : 0;
  }
  return 0;
}

int32_t xsw_file_read(void* buffer, int32_t size, int32_t count, XswFile f) {
  FILE* fp = file_of(f);
  if (!fp || !buffer || size < 0 || count < 0) return -1;
  return static_cast<int32_t>(std::fread(buffer, size, count, fp));
}

int32_t xsw_file_write(const void* buffer, int32_t size, int32_t count, XswFile f) {
  FILE* fp = file_of(f);
  if (!fp || !buffer || size < 0 || count < 0) return -1;
  if (step_fails()) return 0;
  return static_cast<int32_t>(std::fwrite(buffer, size, count, fp));
}

int32_t xsw_file_getc(XswFile f) {
  FILE* fp = file_of(f);
  return fp ? std::fgetc(fp) : -1;
}

int32_t xsw_file_seek(XswFile f, int32_t offset, int32_t whence) {
  FILE* fp = file_of(f);
  if (!fp) return -1;
  return std::fseek(fp, offset, whence == 1 ? SEEK_CUR : whence == 2 ? SEEK_END : SEEK_SET) == 0 ? 0 : -1;
}

int32_t xsw_file_tell(XswFile f) {
  FILE* fp = file_of(f);
  return fp ? static_cast<int32_t>(std::ftell(fp)) : -1;
}

int32_t xsw_file_close(XswFile f) {
  if (f == 0) return 0;
  FILE* fp = file_of(f);
  if (!fp) return -1;
  bool failed = step_fails();
  std::fclose(fp);
  g_files[f] = nullptr;
  return failed ? -1 : 0;
}

int32_t xsw_file_remove(const uint16_t* path) { return std::remove(utf8(path).c_str()) == 0 ? 0 : -1; }

int32_t xsw_file_rename(const uint16_t* from, const uint16_t* to) {
  if (step_fails()) return -1;
  return std::rename(utf8(from).c_str(), utf8(to).c_str()) == 0 ? 0 : -1;
}

int32_t xsw_file_reader_status(XswFile f) {
  FILE* fp = file_of(f);
  return fp && std::ferror(fp) ? 1 : 0;
}

XswPathType xsw_path_type(const uint16_t* path) {
  struct stat st;
  if (::stat(utf8(path).c_str(), &st) != 0) return XSW_PATH_MISSING;
  if (S_ISREG(st.st_mode)) return XSW_PATH_FILE;
  if (S_ISDIR(st.st_mode)) return XSW_PATH_DIRECTORY;
  return XSW_PATH_OTHER;
}

int32_t xsw_path_kind(const uint16_t* path) {
  std::string p = utf8(path);
  auto ends = [&](const std::string& s) { return p.size() >= s.size() && p.compare(p.size() - s.size(), s.size(), s) == 0; };
  if (ends(".zbf") || ends(".lvf") || ends(".zknx")) return 1;
  if (ends(".zbk") || ends(".text") || ends(".txt")) return 2;
  return 0;
}

int32_t xsw_font_display_name(const uint16_t* name, uint16_t* out) {
  if (utf8(name) != zktest::known_font) return 1;
  std::vector<uint16_t> r = zktest::u16(zktest::resolved_font);
  for (size_t i = 0; i < r.size() && i < 1023; ++i) out[i] = r[i];
  out[r.size() < 1023 ? r.size() : 1023] = 0;
  return 0;
}

int32_t xsw_sprintf(char* buffer, size_t size, const char* format, ...) {
  if (buffer == nullptr || format == nullptr || size == 0) return -1;
  va_list args;
  va_start(args, format);
  int n = std::vsnprintf(buffer, size, format, args);
  va_end(args);
  return n < 0 || static_cast<size_t>(n) >= size ? -1 : n;
}

namespace zktest {

std::string known_font = "Mincho";
std::string resolved_font = "Noto Serif CJK JP";

int open_files() {
  int n = 0;
  for (int i = 1; i <= 80; ++i) n += g_files[i] != nullptr;
  return n;
}

std::vector<uint16_t> u16(const std::string& s) {
  std::vector<uint16_t> out;
  for (size_t i = 0; i < s.size();) {
    auto b = static_cast<uint8_t>(s[i]);
    if (b < 0x80) {
      out.push_back(b);
      i += 1;
    } else if (b < 0xE0) {
      out.push_back(static_cast<uint16_t>((b & 0x1F) << 6 | (s[i + 1] & 0x3F)));
      i += 2;
    } else {
      out.push_back(static_cast<uint16_t>((b & 0x0F) << 12 | (s[i + 1] & 0x3F) << 6 | (s[i + 2] & 0x3F)));
      i += 3;
    }
  }
  out.push_back(0);
  return out;
}

std::string temp_dir() {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base && *base ? base : "/tmp") + "/zkengine-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back(0);
  char* made = ::mkdtemp(buf.data());
  return made ? std::string(made) : std::string();
}

void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

}  // namespace zktest
