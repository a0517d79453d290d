// Services around an open book: the profile, the declared character sets,
// time stamps and bookmark entries.
#include <cstdio>
#include <ctime>

#include "engine/zkengine.h"

namespace {

// The character sets whose texts the engine serves whole (a book
// information reader copies its texts only for these).
const char* const kServedCharsets[] = {"X-SH-JIS 0213:2004", "ISO 646-IRV", "ISO 8859-1",
                                       "ISO 8859-9",         "ISO 8859-10", "ISO 8859-15"};

// The sets a book may declare and still open: the two JIS base sets, and
// the single-byte sets the external-character layer draws. The 2004 set is
// refused at the open: its characters beyond JIS X 0208 cannot be shown.
const char* const kOpenCharsets[] = {"JIS X 0201", "JIS X 0208:1997", "ISO 646-IRV",
                                     "ISO 8859-1", "ISO 8859-9",      "ISO 8859-10", "ISO 8859-15"};

template <size_t N>
bool listed(const char* const (&names)[N], const char* name, uint32_t n) {
  for (const char* known : names)
    if (eng_strlen(known) == n && eng_memcmp(known, name, n) == 0) return true;
  return false;
}

// Calls each name of a comma-separated list (spaces around a name are not
// part of it) until one answers false.
template <class F>
bool every_name(const char* list, F&& accept) {
  for (const char* p = list;;) {
    const char* comma = eng_strchr(p, ',');
    uint32_t n = comma ? static_cast<uint32_t>(comma - p) : eng_strlen(p);
    const char* name = p;
    while (n && *name == ' ') ++name, --n;
    while (n && name[n - 1] == ' ') --n;
    if (n && !accept(name, n)) return false;
    if (!comma) return true;
    p = comma + 1;
  }
}

int64_t (*g_now)() = nullptr;

}  // namespace

int eng_profile_init(BookProfile* profile) {
  if (!profile) return ZK_ERR_GENERAL;
  profile->tool_name = nullptr;
  profile->reserved = 0;
  profile->use_ms_windows = 1;
  profile->epub_content = 0;
  profile->justify_default = 0;
  profile->trim_spaces = 0;
  profile->object_placement = 0;
  profile->columns = 0;
  return ZK_OK;
}

int32_t eng_profile_yes_no(const char* text, int32_t fallback) {
  if (!text) return fallback;
  if (eng_strcmp(text, "yes") == 0) return 1;
  if (eng_strcmp(text, "no") == 0) return 0;
  return fallback;
}

namespace {

// "auto" or a count of 1 to 63; anything else is not given.
int32_t profile_columns(const char* text) {
  if (eng_strcmp(text, "auto") == 0) return -1;
  int32_t n = 0;
  for (const char* c = text; *c; ++c) {
    if (*c < '0' || *c > '9' || n > 63) return 0;
    n = n * 10 + (*c - '0');
  }
  return n >= 1 && n <= 63 ? n : 0;
}

}  // namespace

int eng_profile_read(ZkEngineContext* ctx, BookProfile* profile, const char* text, int32_t length) {
  if (!ctx || !ctx->globals || !profile) return ZK_ERR_GENERAL;
  if (length < 1 || !text) return ZK_OK;
  ZkEngineGlobals* g = ctx->globals;
  auto* copy = static_cast<char*>(eng_pool_alloc(&g->pool, static_cast<uint32_t>(length) + 1));
  if (!copy) {
    g->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  eng_memcpy(copy, text, static_cast<uint32_t>(length));
  copy[length] = 0;
  int result = ZK_OK;
  for (char* line = copy; *line && result == ZK_OK;) {
    char* end = line;
    while (*end && *end != '\r' && *end != '\n') ++end;
    char* next = *end ? end + 1 : end;
    *end = 0;
    if (char* eq = eng_strchr(line, '=')) {
      *eq = 0;
      const char* value = eq + 1;
      if (eng_strcmp(line, "tool_info") == 0) {
        char* name = eng_strdup(ctx, value);
        if (!name) {
          g->last_error = ZK_ERR_NO_MEMORY;
          result = ZK_ERR_NO_MEMORY;
        } else {
          eng_pool_free(&g->pool, profile->tool_name);
          profile->tool_name = name;
        }
      } else if (eng_strcmp(line, "use_ms_windows") == 0) {
        profile->use_ms_windows = eng_profile_yes_no(value, 1);
      } else if (eng_strcmp(line, "epub_content") == 0) {
        profile->epub_content = eng_profile_yes_no(value, 0);
      } else if (eng_strcmp(line, "justify_default") == 0) {
        profile->justify_default = eng_profile_yes_no(value, 0);
      } else if (eng_strcmp(line, "trim_spaces") == 0) {
        profile->trim_spaces = eng_profile_yes_no(value, 0);
      } else if (eng_strcmp(line, "object_placement") == 0) {
        profile->object_placement = eng_profile_yes_no(value, 0);
      } else if (eng_strcmp(line, "columns") == 0) {
        profile->columns = profile_columns(value);
      }
    }
    line = next;
  }
  eng_pool_free(&g->pool, copy);
  return result;
}

int eng_profile_free(ZkEngineContext* ctx, BookProfile* profile) {
  if (!ctx || !ctx->globals || !profile) return ZK_ERR_GENERAL;
  eng_pool_free(&ctx->globals->pool, profile->tool_name);
  profile->tool_name = nullptr;
  return ZK_OK;
}

int eng_charsets_supported(const char* list, uint32_t* out) {
  if (!list || !out) return ZK_ERR_GENERAL;
  *out = every_name(list, [](const char* name, uint32_t n) { return listed(kServedCharsets, name, n); }) ? 1 : 0;
  return ZK_OK;
}

int eng_book_charsets_check(const char* list) {
  if (!list) return ZK_OK;  // a book that declares nothing
  const bool ok =
      every_name(list, [](const char* name, uint32_t n) { return listed(kOpenCharsets, name, n); });
  return ok ? ZK_OK : ZK_ERR_CHARSET;
}

void eng_clock_set(int64_t (*now)()) { g_now = now; }

int eng_iso_timestamp(char* buffer, uint32_t length) {
  if (!buffer || length == 0) return ZK_ERR_GENERAL;
  std::time_t t = g_now ? static_cast<std::time_t>(g_now()) : std::time(nullptr);
  std::tm local{};
  if (t == static_cast<std::time_t>(-1) || !localtime_r(&t, &local)) {
    buffer[length - 1] = 0;
    return ZK_ERR_GENERAL;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d", local.tm_year + 1900, local.tm_mon + 1,
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
  uint32_t n = eng_strlen(text);
  eng_memcpy(buffer, text, n < length ? n + 1 : length);
  buffer[length - 1] = 0;
  return ZK_OK;
}

BookmarkEntry* eng_bookmark_entry_new(ZkEngineContext* ctx) {
  if (!ctx || !ctx->globals) return nullptr;
  auto* e = static_cast<BookmarkEntry*>(eng_pool_calloc(&ctx->globals->pool, 1, sizeof(BookmarkEntry)));
  if (!e) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  return e;
}

int eng_bookmark_entry_name(BookmarkEntry* entry, const uint16_t* name) {
  if (!entry || !name) return ZK_ERR_GENERAL;
  uint32_t n = 0;
  while (n < 64 && name[n]) ++n;
  if (n >= 64) return ZK_ERR_GENERAL;
  eng_memcpy(entry->name, name, 2 * n);
  entry->name[n] = 0;
  return ZK_OK;
}

int eng_bookmark_comment_set(ZkEngineContext* ctx, BookmarkEntry* entry, const char* text) {
  if (!ctx || !ctx->globals || !entry || !text) return ZK_ERR_GENERAL;
  char* copy = eng_strdup(ctx, text);
  if (!copy) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  eng_pool_free(&ctx->globals->pool, entry->comment);
  entry->comment = copy;
  return ZK_OK;
}

int eng_bookmark_comment_free(ZkEngineContext* ctx, BookmarkEntry* entry) {
  if (!ctx || !ctx->globals || !entry) return ZK_ERR_GENERAL;
  eng_pool_free(&ctx->globals->pool, entry->comment);
  entry->comment = nullptr;
  return ZK_OK;
}
