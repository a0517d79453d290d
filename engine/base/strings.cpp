// Null-safe string and memory functions over 8-bit and 16-bit strings.
// Comparisons: a null left operand gives -1, a null right one 1.
#include "engine/zkengine.h"

namespace {

uint8_t fold(uint8_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint8_t>(c + 32) : c; }
uint16_t fold16(uint16_t c) { return c >= 'A' && c <= 'Z' ? static_cast<uint16_t>(c + 32) : c; }

template <typename T>
int compare_null(const T* a, const T* b, bool* done) {
  *done = true;
  if (!a) return -1;
  if (!b) return 1;
  *done = false;
  return 0;
}

ZkEngineGlobals* globals_of(ZkEngineContext* ctx) { return ctx ? ctx->globals : nullptr; }

}  // namespace

void* eng_memcpy(void* dst, const void* src, uint32_t size) {
  if (!dst || !src || size == 0) return dst;
  auto* d = static_cast<uint8_t*>(dst);
  auto* s = static_cast<const uint8_t*>(src);
  for (uint32_t i = 0; i < size; ++i) d[i] = s[i];
  return dst;
}

void* eng_memmove(void* dst, const void* src, int size) {
  if (!dst || !src || size <= 0) return dst;
  auto* d = static_cast<uint8_t*>(dst);
  auto* s = static_cast<const uint8_t*>(src);
  if (d < s) {
    for (int i = 0; i < size; ++i) d[i] = s[i];
  } else if (d > s) {
    for (int i = size; i-- > 0;) d[i] = s[i];
  }
  return dst;
}

void* eng_memset(void* buf, int byte, uint32_t size) {
  if (!buf) return nullptr;
  auto* b = static_cast<uint8_t*>(buf);
  for (uint32_t i = 0; i < size; ++i) b[i] = static_cast<uint8_t>(byte);
  return buf;
}

int eng_memcmp(const void* a, const void* b, uint32_t n) {
  bool done;
  int r = compare_null(a, b, &done);
  if (done) return r;
  auto* x = static_cast<const uint8_t*>(a);
  auto* y = static_cast<const uint8_t*>(b);
  for (uint32_t i = 0; i < n; ++i)
    if (x[i] != y[i]) return x[i] - y[i];
  return 0;
}

int eng_memcasecmp(const void* a, const void* b, uint32_t n) {
  bool done;
  int r = compare_null(a, b, &done);
  if (done) return r;
  auto* x = static_cast<const uint8_t*>(a);
  auto* y = static_cast<const uint8_t*>(b);
  for (uint32_t i = 0; i < n; ++i)
    if (fold(x[i]) != fold(y[i])) return fold(x[i]) - fold(y[i]);
  return 0;
}

uint32_t eng_strlen(const char* s) {
  if (!s) return 0;
  uint32_t n = 0;
  while (s[n]) ++n;
  return n;
}

uint32_t eng_wcslen(const uint16_t* s) {
  if (!s) return 0;
  uint32_t n = 0;
  while (s[n]) ++n;
  return n;
}

char* eng_strcpy(char* dst, const char* src) {
  if (!dst || !src) return nullptr;
  uint32_t i = 0;
  for (; src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

uint16_t* eng_wcscpy(uint16_t* dst, const uint16_t* src) {
  if (!dst || !src) return dst;
  uint32_t i = 0;
  for (; src[i]; ++i) dst[i] = src[i];
  dst[i] = 0;
  return dst;
}

char* eng_strncpy(char* dst, const char* src, uint32_t n) {
  if (!dst || !src) return dst;
  uint32_t i = 0;
  for (; i < n && src[i]; ++i) dst[i] = src[i];
  for (; i < n; ++i) dst[i] = 0;
  return dst;
}

uint16_t* eng_wcsncpy(uint16_t* dst, const uint16_t* src, uint32_t n) {
  if (!dst || !src) return dst;
  for (uint32_t i = 0; i < n; ++i) dst[i] = src[i];
  return dst;
}

uint16_t* eng_wcsncpy_term(uint16_t* dst, const uint16_t* src, uint32_t n) {
  if (!dst || !src) return nullptr;
  uint32_t i = 0;
  for (; i < n && src[i]; ++i) dst[i] = src[i];
  if (!src[i]) dst[i] = 0;  // src not longer than n
  return dst;
}

int eng_strcmp(const char* a, const char* b) {
  bool done;
  int r = compare_null(a, b, &done);
  if (done) return r;
  for (uint32_t i = 0;; ++i) {
    auto x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    if (x != y) return x - y;
    if (!x) return 0;
  }
}

int eng_wcscmp(const uint16_t* a, const uint16_t* b) {
  bool done;
  int r = compare_null(a, b, &done);
  if (done) return r;
  for (uint32_t i = 0;; ++i) {
    if (a[i] != b[i]) return a[i] - b[i];
    if (!a[i]) return 0;
  }
}

int eng_strncmp(const char* a, const char* b, uint32_t n) {
  bool done;
  int r = compare_null(a, b, &done);
  if (done) return r;
  for (uint32_t i = 0; i < n; ++i) {
    auto x = static_cast<uint8_t>(a[i]), y = static_cast<uint8_t>(b[i]);
    if (x != y) return x - y;
    if (!x) return 0;
  }
  return 0;
}

int eng_strcasecmp(const char* a, const char* b) {
  bool done;
  int r = compare_null(a, b, &done);
  if (done) return r;
  for (uint32_t i = 0;; ++i) {
    uint8_t x = fold(static_cast<uint8_t>(a[i])), y = fold(static_cast<uint8_t>(b[i]));
    if (x != y) return x - y;
    if (!x) return 0;
  }
}

int eng_wcscasecmp(const uint16_t* a, const uint16_t* b) {
  bool done;
  int r = compare_null(a, b, &done);
  if (done) return r;
  for (uint32_t i = 0;; ++i) {
    uint16_t x = fold16(a[i]), y = fold16(b[i]);
    if (x != y) return x - y;
    if (!x) return 0;
  }
}

char* eng_strchr(const char* s, int c) {
  if (!s) return nullptr;
  auto ch = static_cast<char>(c);
  for (;; ++s) {
    if (*s == ch) return const_cast<char*>(s);
    if (!*s) return nullptr;
  }
}

uint16_t* eng_wcschr(const uint16_t* s, uint16_t c) {
  if (!s) return nullptr;
  for (;; ++s) {
    if (*s == c) return const_cast<uint16_t*>(s);
    if (!*s) return nullptr;
  }
}

char* eng_strrchr(const char* s, int c) {
  if (!s) return nullptr;
  auto ch = static_cast<char>(c);
  const char* found = nullptr;
  for (;; ++s) {
    if (*s == ch) found = s;
    if (!*s) return const_cast<char*>(found);
  }
}

uint16_t* eng_wcsrchr(const uint16_t* s, uint16_t c) {
  if (!s) return nullptr;
  const uint16_t* found = nullptr;
  for (;; ++s) {
    if (*s == c) found = s;
    if (!*s) return const_cast<uint16_t*>(found);
  }
}

char* eng_strcat(char* dst, const char* src) {
  if (!dst || !src) return nullptr;
  eng_strcpy(dst + eng_strlen(dst), src);
  return dst;
}

uint16_t* eng_wcscat(uint16_t* dst, const uint16_t* src) {
  if (!dst || !src) return nullptr;
  eng_wcscpy(dst + eng_wcslen(dst), src);
  return dst;
}

char* eng_strncat(char* dst, const char* src, uint32_t n) {
  if (!dst || !src) return nullptr;
  char* d = dst + eng_strlen(dst);
  uint32_t i = 0;
  for (; i < n && src[i]; ++i) d[i] = src[i];
  d[i] = 0;
  return dst;
}

char* eng_strstr(const char* haystack, const char* needle) {
  if (!haystack || !needle) return nullptr;
  if (!*needle) return const_cast<char*>(haystack);
  for (const char* h = haystack; *h; ++h) {
    uint32_t i = 0;
    while (needle[i] && h[i] == needle[i]) ++i;
    if (!needle[i]) return const_cast<char*>(h);
  }
  return nullptr;
}

uint16_t* eng_wcsstr(const uint16_t* haystack, const uint16_t* needle) {
  if (!haystack || !needle) return nullptr;
  if (!*needle) return const_cast<uint16_t*>(haystack);
  for (const uint16_t* h = haystack; *h; ++h) {
    uint32_t i = 0;
    while (needle[i] && h[i] == needle[i]) ++i;
    if (!needle[i]) return const_cast<uint16_t*>(h);
  }
  return nullptr;
}

char* eng_strdup(ZkEngineContext* ctx, const char* s) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!s || !g) return nullptr;
  uint32_t n = eng_strlen(s);
  auto* copy = static_cast<char*>(eng_pool_alloc(&g->pool, n + 1));
  if (!copy) {
    g->last_error = ZK_ERR_NO_MEMORY;
    return nullptr;
  }
  eng_memcpy(copy, s, n + 1);
  return copy;
}

char* eng_strtok(ZkEngineContext* ctx, char* s, const char* delimiters) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !delimiters) return nullptr;
  char* p = s ? s : reinterpret_cast<char*>(g->tok8_cursor);
  if (!p) return nullptr;
  bool member[256] = {};
  for (const char* d = delimiters; *d; ++d) member[static_cast<uint8_t>(*d)] = true;
  while (*p && member[static_cast<uint8_t>(*p)]) ++p;
  if (!*p) {
    g->tok8_cursor = reinterpret_cast<uint8_t*>(p);
    return nullptr;
  }
  char* token = p;
  while (*p && !member[static_cast<uint8_t>(*p)]) ++p;
  if (*p) *p++ = 0;
  g->tok8_cursor = reinterpret_cast<uint8_t*>(p);
  return token;
}

uint16_t* eng_wcstok(ZkEngineContext* ctx, uint16_t* s, const uint16_t* delimiters) {
  ZkEngineGlobals* g = globals_of(ctx);
  if (!g || !delimiters) return nullptr;
  uint16_t* p = s ? s : g->tok16_cursor;
  if (!p) return nullptr;
  auto is_delim = [delimiters](uint16_t c) { return c && eng_wcschr(delimiters, c) != nullptr; };
  while (*p && is_delim(*p)) ++p;
  if (!*p) {
    g->tok16_cursor = p;
    return nullptr;
  }
  uint16_t* token = p;
  while (*p && !is_delim(*p)) ++p;
  if (*p) *p++ = 0;
  g->tok16_cursor = p;
  return token;
}

int eng_atoi(const char* s) {
  if (!s) return 0;
  while (*s == '\t' || *s == '\n' || *s == '\v' || *s == '\f' || *s == ' ') ++s;
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  uint32_t value = 0;  // wraps like a 32-bit register on overflow
  for (; *s >= '0' && *s <= '9'; ++s) value = value * 10 + static_cast<uint32_t>(*s - '0');
  return static_cast<int>(negative ? 0u - value : value);
}

int eng_parse_int(const char* s, int* out) {
  if (!s || !out) return ZK_ERR_GENERAL;
  if (s[0] == '0' && (s[1] == 'x')) {
    uint32_t value = 0;
    for (const char* p = s + 2; *p; ++p) {
      char c = *p;
      uint32_t d;
      if (c >= '0' && c <= '9')
        d = static_cast<uint32_t>(c - '0');
      else if (c >= 'a' && c <= 'f')
        d = static_cast<uint32_t>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        d = static_cast<uint32_t>(c - 'A' + 10);
      else
        return ZK_ERR_GENERAL;
      value = value * 16 + d;
    }
    *out = static_cast<int>(value);
    return ZK_OK;
  }
  *out = eng_atoi(s);
  return ZK_OK;
}

char* eng_itoa(int value, char* buf, int radix) {
  if (!buf) return nullptr;
  uint32_t n = 0;
  if (value == 0 || (radix != 10 && radix != 16)) {
    buf[0] = '0';
    buf[1] = 0;
    return buf;
  }
  bool negative = radix == 10 && value < 0;
  uint32_t v = negative ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
  const char* digits = "0123456789abcdef";
  while (v) {
    buf[n++] = digits[v % static_cast<uint32_t>(radix)];
    v /= static_cast<uint32_t>(radix);
  }
  if (negative) buf[n++] = '-';
  buf[n] = 0;
  for (uint32_t i = 0, j = n - 1; i < j; ++i, --j) {
    char t = buf[i];
    buf[i] = buf[j];
    buf[j] = t;
  }
  return buf;
}

int eng_digit_or_zero(int c) { return c >= '0' && c <= '9' ? c : 0; }

int eng_fold_byte(int c) { return fold(static_cast<uint8_t>(c)); }

int eng_abs(int v) { return v < 0 ? static_cast<int>(0u - static_cast<uint32_t>(v)) : v; }

int eng_wcs_truncate(uint16_t* s, uint16_t n) {
  if (n == 0) return ZK_ERR_ARGUMENT;
  if (!s) return ZK_OK;
  for (uint32_t i = 0; i < n; ++i)
    if (!s[i]) return ZK_OK;  // shorter than n
  if (s[n - 1] == 0xFFFF)
    s[n - 1] = 0;
  else
    s[n] = 0;
  return ZK_OK;
}
