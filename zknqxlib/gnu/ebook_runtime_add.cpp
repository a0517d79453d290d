#include "zknqxlib/gnu/ebook_runtime_add.h"

#include <sys/stat.h>
#include <sys/time.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

void LibraryInitialize() {}
void LibraryFinalize() {}

void vebook_assert(int32_t exp) {
  if (exp) return;
  std::fprintf(stderr, "vebook_assert: gnu/ebook_runtime_add:36: exp\n");
  std::abort();
}

void LogMessage(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::vprintf(format, args);
  va_end(args);
  std::fflush(stdout);
}

uint8_t* AllocBytes(uint32_t size) { return new uint8_t[size]; }
void FreeBytes(uint8_t* bytes) { delete[] bytes; }

bool AlwaysTrue() { return true; }

void SplitPath(const char* path, std::string* drive, std::string* directory, std::string* name,
               std::string* extension) {
  std::string p = path ? path : "";
  size_t start = 0;
  std::string d;
  if (p.size() >= 2 && p[1] == ':') {
    d = p.substr(0, 2);
    start = 2;
  }
  size_t sep = p.find_last_of("/\\");
  size_t nameStart = start;
  std::string dir;
  if (sep != std::string::npos && sep >= start) {
    dir = p.substr(start, sep + 1 - start);
    nameStart = sep + 1;
  }
  std::string rest = p.substr(nameStart);
  size_t dot = rest.find_last_of('.');
  std::string n = dot == std::string::npos ? rest : rest.substr(0, dot);
  std::string e = dot == std::string::npos ? std::string() : rest.substr(dot);
  if (drive) *drive = d;
  if (directory) *directory = dir;
  if (name) *name = n;
  if (extension) *extension = e;
}

void MakePath(std::string& out, const char* drive, const char* directory, const char* name,
              const char* extension) {
  out.clear();
  if (drive && *drive) {
    // SplitPath hands the drive out with its colon; do not double it.
    out += drive[0];
    out += ':';
  }
  if (directory && *directory) {
    out += directory;
    char last = out.back();
    if (last != '/' && last != '\\') out += '\\';
  }
  if (name) out += name;
  if (extension && *extension) {
    if (*extension != '.') out += '.';
    out += extension;
  }
}

FILE* FileOpen(const char* path, int mode) {
  static const char* const kModes[] = {nullptr, "rb", "wb", "ab", "r+b"};
  if (!path || mode < 1 || mode > 4) return nullptr;
  return std::fopen(path, kModes[mode]);
}

void FileClose(FILE* file) {
  if (file) std::fclose(file);
}

bool FileRead(FILE* file, void* buffer, size_t n, size_t* done) {
  size_t count = (file && n) ? std::fread(buffer, 1, n, file) : 0;
  if (done) *done = count;
  return file && !std::ferror(file);
}

bool FileWrite(FILE* file, const void* buffer, size_t n, size_t* done) {
  size_t count = (file && n) ? std::fwrite(buffer, 1, n, file) : 0;
  if (done) *done = count;
  return file && !std::ferror(file);
}

bool FileSeek(FILE* file, int32_t offset, int origin) {
  static const int kOrigins[] = {SEEK_SET, SEEK_CUR, SEEK_END};
  if (!file || origin < 0 || origin > 2) return false;
  return std::fseek(file, offset, kOrigins[origin]) == 0;
}

uint32_t FileLength(FILE* file) {
  struct stat st;
  if (!file || fstat(fileno(file), &st) != 0 || st.st_size < 0 || st.st_size >= 0xFFFFFFFFLL)
    return 0xFFFFFFFFu;
  return static_cast<uint32_t>(st.st_size);
}

EbookMutex* MutexCreate(const pthread_mutexattr_t* attributes) {
  auto* mutex = new EbookMutex;
  std::memset(static_cast<void*>(mutex), 0, sizeof(*mutex));
  if (pthread_mutex_init(&mutex->mutex, attributes) != 0) {
    delete mutex;
    return nullptr;
  }
  return mutex;
}

void MutexDestroy(EbookMutex* mutex) {
  if (!mutex) return;
  pthread_mutex_destroy(&mutex->mutex);
  delete mutex;
}

void MutexLock(EbookMutex* mutex) {
  if (mutex) pthread_mutex_lock(&mutex->mutex);
}

void MutexUnlock(EbookMutex* mutex) {
  if (mutex) pthread_mutex_unlock(&mutex->mutex);
}

int64_t GetMilliseconds() {
  struct timeval tv;
  gettimeofday(&tv, nullptr);
  return static_cast<int64_t>(tv.tv_sec) * 1000 + tv.tv_usec / 1000;
}

namespace {

struct Md5 {
  uint32_t a = 0x67452301, b = 0xefcdab89, c = 0x98badcfe, d = 0x10325476;

  static uint32_t rotl(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

  void block(const uint8_t* p) {
    static const uint32_t K[64] = {
        0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
        0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
        0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
        0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
        0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
        0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
        0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
        0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
    static const int S[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                              5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                              4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                              6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};
    uint32_t m[16];
    for (int i = 0; i < 16; ++i)
      m[i] = p[i * 4] | (p[i * 4 + 1] << 8) | (p[i * 4 + 2] << 16) | (uint32_t(p[i * 4 + 3]) << 24);
    uint32_t A = a, B = b, C = c, D = d;
    for (int i = 0; i < 64; ++i) {
      uint32_t f;
      int g;
      if (i < 16) {
        f = (B & C) | (~B & D);
        g = i;
      } else if (i < 32) {
        f = (D & B) | (~D & C);
        g = (5 * i + 1) % 16;
      } else if (i < 48) {
        f = B ^ C ^ D;
        g = (3 * i + 5) % 16;
      } else {
        f = C ^ (B | ~D);
        g = (7 * i) % 16;
      }
      uint32_t t = D;
      D = C;
      C = B;
      B = B + rotl(A + f + K[i] + m[g], S[i]);
      A = t;
    }
    a += A;
    b += B;
    c += C;
    d += D;
  }
};

}  // namespace

void MD5Hex(const void* bytes, size_t length, char out[33]) {
  Md5 md5;
  const auto* p = static_cast<const uint8_t*>(bytes);
  size_t whole = length / 64 * 64;
  for (size_t i = 0; i < whole; i += 64) md5.block(p + i);
  uint8_t tail[128] = {};
  size_t rest = length - whole;
  if (rest) std::memcpy(tail, p + whole, rest);
  tail[rest] = 0x80;
  size_t tailLength = rest < 56 ? 64 : 128;
  uint64_t bits = static_cast<uint64_t>(length) * 8;
  for (int i = 0; i < 8; ++i) tail[tailLength - 8 + i] = static_cast<uint8_t>(bits >> (8 * i));
  for (size_t i = 0; i < tailLength; i += 64) md5.block(tail + i);
  const uint32_t words[4] = {md5.a, md5.b, md5.c, md5.d};
  static const char kHex[] = "0123456789abcdef";
  for (int w = 0; w < 4; ++w)
    for (int i = 0; i < 4; ++i) {
      uint8_t byte = static_cast<uint8_t>(words[w] >> (8 * i));
      out[w * 8 + i * 2] = kHex[byte >> 4];
      out[w * 8 + i * 2 + 1] = kHex[byte & 15];
    }
  out[32] = 0;
}

void HexToBytes(const char* text, uint8_t* out, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    char pair[3] = {text[i * 2], text[i * 2] ? text[i * 2 + 1] : '\0', 0};
    out[i] = static_cast<uint8_t>(std::strtol(pair, nullptr, 16));
    if (!pair[0] || !pair[1]) {
      for (size_t j = i + 1; j < n; ++j) out[j] = 0;
      return;
    }
  }
}
