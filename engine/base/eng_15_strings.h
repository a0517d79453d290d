// Null-safe string and memory functions, byte buffers, encoding conversion
// and the layout classes and availability pages of characters.
#pragma once

#include <cstdint>

#include "engine/base/eng_10_pool.h"

// ------------------------------------------- string and memory functions

void* eng_memcpy(void* dst, const void* src, uint32_t size);
void* eng_memmove(void* dst, const void* src, int size);
void* eng_memset(void* buf, int byte, uint32_t size);
int eng_memcmp(const void* a, const void* b, uint32_t n);
int eng_memcasecmp(const void* a, const void* b, uint32_t n);
uint32_t eng_strlen(const char* s);
uint32_t eng_wcslen(const uint16_t* s);
char* eng_strcpy(char* dst, const char* src);
uint16_t* eng_wcscpy(uint16_t* dst, const uint16_t* src);
char* eng_strncpy(char* dst, const char* src, uint32_t n);
uint16_t* eng_wcsncpy(uint16_t* dst, const uint16_t* src, uint32_t n);
uint16_t* eng_wcsncpy_term(uint16_t* dst, const uint16_t* src, uint32_t n);
int eng_strcmp(const char* a, const char* b);
int eng_wcscmp(const uint16_t* a, const uint16_t* b);
int eng_strncmp(const char* a, const char* b, uint32_t n);
int eng_strcasecmp(const char* a, const char* b);
int eng_wcscasecmp(const uint16_t* a, const uint16_t* b);
char* eng_strchr(const char* s, int c);
uint16_t* eng_wcschr(const uint16_t* s, uint16_t c);
char* eng_strrchr(const char* s, int c);
uint16_t* eng_wcsrchr(const uint16_t* s, uint16_t c);
char* eng_strcat(char* dst, const char* src);
uint16_t* eng_wcscat(uint16_t* dst, const uint16_t* src);
char* eng_strncat(char* dst, const char* src, uint32_t n);
char* eng_strstr(const char* haystack, const char* needle);
uint16_t* eng_wcsstr(const uint16_t* haystack, const uint16_t* needle);
char* eng_strdup(ZkEngineContext* ctx, const char* s);
char* eng_strtok(ZkEngineContext* ctx, char* s, const char* delimiters);
uint16_t* eng_wcstok(ZkEngineContext* ctx, uint16_t* s, const uint16_t* delimiters);
int eng_atoi(const char* s);
int eng_parse_int(const char* s, int* out);
char* eng_itoa(int value, char* buf, int radix);
int eng_digit_or_zero(int c);
int eng_fold_byte(int c);
int eng_abs(int v);
int eng_wcs_truncate(uint16_t* s, uint16_t n);

// ------------------------------------------------------- byte buffers

struct ByteBuffer {
  uint8_t* data;
  int32_t length;
  int32_t capacity;
  int32_t step;
};

int eng_bytebuf_init(ZkEngineContext* ctx, ByteBuffer* buffer, int32_t capacity, int32_t step);
int eng_bytebuf_reserve(ZkEngineContext* ctx, ByteBuffer* buffer, int32_t capacity,
                        int32_t current_capacity, int32_t step);
int eng_bytebuf_release(ZkEngineContext* ctx, ByteBuffer* buffer);
int eng_bytebuf_clear(ZkEngineContext* ctx, ByteBuffer* buffer, int32_t keep_limit);
int eng_bytebuf_append_byte(ZkEngineContext* ctx, ByteBuffer* buffer, uint8_t byte);
int eng_bytebuf_append_str(ZkEngineContext* ctx, ByteBuffer* buffer, const char* text);

// ------------------------------------------------ encoding conversion

// Encoding of a byte stream.
enum EncodingCode : uint8_t {
  ENC_SHIFT_JIS = 6,
  ENC_UTF8 = 7,
};

struct CountedString {
  uint32_t length;
  uint8_t* bytes;
};

uint32_t eng_utf8_put_char(const uint16_t* unit, uint8_t* out, uint32_t room);
uint32_t eng_utf8_get_char(const uint8_t* bytes, uint16_t* out);
uint32_t eng_sjis_put_char(const uint16_t* unit, uint8_t* out, uint32_t room);
uint32_t eng_sjis_get_char(const uint8_t* bytes, uint16_t* out);
uint32_t eng_utf8_char_to_sjis(const uint8_t* utf8, uint8_t* out);
uint32_t eng_utf8_char_sjis_code(const uint8_t* utf8, uint32_t* utf8_length, uint32_t* code);
uint32_t eng_surrogates_combine(uint32_t value);

uint32_t eng_utf16_utf8_size(const uint16_t* s, uint32_t count);
uint32_t eng_utf16_sjis_size(const uint16_t* s, uint32_t count);
uint32_t eng_utf8_char_count(const uint8_t* bytes, uint32_t count);
uint32_t eng_sjis_char_count(const uint8_t* bytes, uint32_t count);
uint32_t eng_utf8_sizes(const uint8_t* bytes, uint32_t n, uint32_t* out_count);
int32_t eng_wcs_byte_size(const uint16_t* s);
int eng_utf8_measure(const uint8_t* s, uint32_t limit, uint32_t* out_bytes, uint32_t* out_chars,
                     uint32_t* out_sjis_bytes);

uint32_t eng_utf16_to_utf8(const uint16_t* in, uint32_t count, uint8_t* out, uint32_t capacity);
uint32_t eng_utf16_to_sjis(const uint16_t* in, uint32_t count, uint8_t* out, uint32_t capacity);
uint32_t eng_utf8_to_utf16(const uint8_t* in, uint32_t count, uint16_t* out, uint32_t capacity);
uint32_t eng_sjis_to_utf16(const uint8_t* in, uint32_t count, uint16_t* out, uint32_t capacity);
uint32_t eng_utf8_to_sjis(const uint8_t* in, uint32_t count, uint8_t* out, uint32_t capacity);
uint32_t eng_sjis_to_utf8(const uint8_t* in, uint32_t count, uint8_t* out, uint32_t capacity);

uint32_t eng_sjis_to_utf8_unbounded(const uint8_t* in, uint32_t* out_consumed, uint32_t n,
                                    uint8_t* out);
uint32_t eng_utf8_to_sjis_unbounded(ZkEngineContext* ctx, const uint8_t* in,
                                    uint32_t* out_input_length, uint32_t n, uint8_t* out,
                                    uint32_t* out_unit_count);

uint16_t* eng_bytes_dup_utf16(ZkEngineContext* ctx, const uint8_t* bytes, uint32_t length,
                              uint8_t encoding, uint32_t* out_units);
uint16_t* eng_utf8_dup_utf16(ZkEngineContext* ctx, const uint8_t* utf8, uint32_t* out_units);
uint16_t* eng_utf8_dup_utf16(ZkEngineGlobals* globals, const uint8_t* utf8, uint32_t* out_units);
uint8_t* eng_utf16_dup_utf8(ZkEngineContext* ctx, const uint16_t* s, uint32_t* out_bytes);
uint8_t* eng_utf16_dup_utf8(ZkEngineGlobals* globals, const uint16_t* s, uint32_t* out_bytes);
uint16_t* eng_cstr_dup_utf16(ZkEngineContext* ctx, const CountedString* s);

uint8_t* eng_utf16_to_sjis_scratch(ZkEngineContext* ctx, const uint16_t* s);
uint8_t* eng_utf16_to_utf8_scratch(ZkEngineContext* ctx, const uint16_t* s);
uint16_t* eng_sjis_to_utf16_scratch(ZkEngineContext* ctx, const uint8_t* s);
uint8_t* eng_sjis_to_utf8_scratch(ZkEngineContext* ctx, const uint8_t* s);

int eng_cstr_set(ZkEngineContext* ctx, CountedString* s, const char* source);
char* eng_cstr_dup(ZkEngineContext* ctx, const CountedString* s);
// Sorts the characters of a UTF-8 string by the current viewer's
// availability pages: the bytes of the available ones, the 16-bit codes of
// the others (both pool blocks, null when empty).
int eng_cstr_split_available(ZkEngineContext* ctx, const CountedString* s, uint8_t** available,
                             uint32_t* available_length, uint16_t** unavailable,
                             uint32_t* unavailable_length);
int eng_pool_free_bytes(ZkEngineContext* ctx, uint32_t* out);

// Whether a 16-bit code is ordinary (drawn from fonts) in a table of
// availability pages: its page is present and its byte is 0.
bool eng_char_pages_available(uint8_t* const* char_pages, uint16_t code);

// ------------------------------ character classes and availability pages

// Layout class of a code by the built-in rule: 1 half width and upright in
// vertical writing, 0x10 small kana, 0x09 prolonged-sound and wave marks,
// 0x30 ideographic comma and full stop, 0x50 / 0x94 opening / closing quotes.
uint8_t eng_char_class(uint32_t code);
// The class from a book's own 65,536-byte table, which belongs to the
// document (null: no table); 0 above 0xFFFF.
uint8_t eng_char_class_book(const uint8_t* book_table, uint32_t code);
// out = 1 when the code is available in the current viewer's pages (also
// when there is no viewer, as no page marks it); -255 when out is null.
int eng_char_available(ZkEngineContext* ctx, uint32_t code, uint32_t* out);
// 1 and the byte offset of the first unavailable character in out; 0 and the
// whole length when all are available.
int eng_utf8_first_unavailable(ZkEngineContext* ctx, const uint8_t* bytes, uint32_t length,
                               uint32_t* out_length);
// The bytes of the available characters (NUL-terminated) and the codes of
// the others (0-terminated, count in bytes, 2 per code); empty parts are null.
int eng_utf8_split_available(ZkEngineContext* ctx, const uint8_t* bytes, uint32_t length,
                             uint8_t** out_bytes, uint32_t* out_byte_count, uint16_t** out_units,
                             uint32_t* out_unit_bytes);
void eng_char_pages_clear(uint8_t** table);
void eng_char_pages_free(ZkEngineContext* ctx, uint8_t** table);
// Copies each present page of the globals' default pages into a fresh pool
// block (absent pages stay null); -17 when the pool fails, nothing kept.
int eng_char_pages_copy_default(ZkEngineContext* ctx, uint8_t** table);
// The class pages derived from the encoding tables: class 0 for every
// character the Shift_JIS conversion holds, 2 for control characters, 1 for
// the rest; 256 page pointers, null where no page exists.
uint8_t* const* eng_char_class_pages();
