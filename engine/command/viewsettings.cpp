// Getters and setters of the view settings record. The setters mark what
// they changed so that the apply step recomposes only on a change.
#include <cstring>

#include "engine/base/zkbase.h"
#include "engine/command/viewcheck.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"

namespace {

using zkcmd::current_view;

using VS = ViewSettingsRecord;

// Wraps every accessor of the record in one frame: find the current view, clear its result fields,
// check the record, then read or write and store the outcome on the view. Without a view nothing
// can be stored, so the caller learns of that from the return value alone. Plain readers go
// through get and writers through set, mostly by way of store or set_colour; readers with out
// parameters or a rule of their own repeat the same steps by hand. A writer sets its bit in
// change_mask only after the value is stored.
void enter(ViewerRecord* v) {
  v->abort_flag = 0;
  v->abort_status = 0;
  v->last_result = 0;
}

// Both fields get the same code, and it is handed back so that a caller can record and return in
// one statement.
int32_t leave(ViewerRecord* v, int32_t code) {
  v->abort_status = code;
  v->last_result = code;
  return code;
}

// The typed fields check the type code (8, or 9 while clean); the count
// group and switches f and g take any record.
bool usable(const VS* record, bool typed) { return record && (!typed || cmd_typed_is(record, 8)); }

// Returns the value itself, so a failure shows as the sentinel the caller chose. Where the
// sentinel could also be a stored value, only last_result on the view tells the two apart. The
// read callback runs after the record check and may rely on a non-null record.
template <class T, class Read>
T get(ZkEngineContext* ctx, const VS* record, T failure, Read read, bool typed = true) {
  ViewerRecord* v = current_view(ctx);
  if (!v) return failure;
  enter(v);
  if (!usable(record, typed)) {
    leave(v, ZK_ERR_ARGUMENT);
    return failure;
  }
  T value = read(*record);
  leave(v, ZK_OK);
  return value;
}

// ok says whether the value is accepted; write stores it.
template <class Write>
int32_t set(ZkEngineContext* ctx, VS* record, bool ok, int byte, uint8_t bit, Write write, bool typed = true) {
  // The caller works out ok before this call, but it is looked at only after enter, so a refused
  // value is recorded on the view as an argument error and the record stays unchanged.
  ViewerRecord* v = current_view(ctx);
  if (!v) return ZK_ERR_WRONG_TYPE;
  enter(v);
  if (!usable(record, typed) || !ok) return leave(v, ZK_ERR_ARGUMENT);
  int32_t r = write(*record);
  // Marked only when the write succeeded: a failed write must not make the field look changed. The
  // bit is or-ed in, so marks from earlier setters survive.
  if (r == ZK_OK) record->change_mask[byte] = static_cast<uint8_t>(record->change_mask[byte] | bit);
  return leave(v, r);
}

// Returns a status rather than a value because the result is three bytes. Each out pointer may be
// null, which lets a caller ask for a single component; on an error none of them is written.
int32_t get_colour(ZkEngineContext* ctx, const VS* record, TypedRecord70 VS::*field, uint8_t* r, uint8_t* g,
                   uint8_t* b) {
  ViewerRecord* v = current_view(ctx);
  if (!v) return ZK_ERR_WRONG_TYPE;
  enter(v);
  if (!usable(record, true)) return leave(v, ZK_ERR_ARGUMENT);
  const TypedRecord70& c = record->*field;
  if (r) *r = c.r;
  if (g) *g = c.g;
  if (b) *b = c.b;
  return leave(v, v->abort_flag == 1 ? ZK_ERR_ABORTED : ZK_OK);
}

int32_t set_colour(ZkEngineContext* ctx, VS* record, TypedRecord70 VS::*field, int byte, uint8_t bit, uint8_t r,
                   uint8_t g, uint8_t b) {
  // Every r, g, b triple is valid, hence the fixed true. Only these three bytes are replaced;
  // whatever else the colour record holds stays as it was.
  return set(ctx, record, true, byte, bit, [&](VS& s) {
    TypedRecord70& c = s.*field;
    c.r = r;
    c.g = g;
    c.b = b;
    return int32_t{ZK_OK};
  });
}

// For setters that fill exactly one field. The cast to the field's type checks nothing, so any
// range limit has to be expressed through ok.
template <class Field, class Value>
int32_t store(ZkEngineContext* ctx, VS* record, Field VS::*field, Value value, bool ok, int byte, uint8_t bit,
              bool typed = true) {
  return set(
      ctx, record, ok, byte, bit,
      [&](VS& s) {
        s.*field = static_cast<Field>(value);
        return int32_t{ZK_OK};
      },
      typed);
}

// Takes 32 bits unsigned, so the narrower unsigned arguments widen without change and 2 or 255 is
// refused.
bool is_bit(uint32_t value) { return value <= 1; }

}  // namespace

uint16_t cmd_vs_get_layout_flags(ZkEngineContext* ctx, const VS* record) {
  return get<uint16_t>(ctx, record, 0xFFFF, [](const VS& s) { return s.layout_flags; });
}

int32_t cmd_vs_set_binding_flag(ZkEngineContext* ctx, VS* record, uint16_t value) {
  // The limit to 0 and 1 protects the neighbouring flags, since value is or-ed in as it stands.
  // With flags 0x000B, value 0 leaves 0x000A.
  return set(ctx, record, is_bit(value), 0, 0x01, [&](VS& s) {
    s.layout_flags = static_cast<uint16_t>((s.layout_flags & ~1u) | value);
    return int32_t{ZK_OK};
  });
}

// The value is the bit already in place, not a boolean: 8 sets it, 0 clears it and 1 is refused.
// With flags 0x0003, value 8 gives 0x000B.
int32_t cmd_vs_set_flag3(ZkEngineContext* ctx, VS* record, uint16_t value) {
  return set(ctx, record, value == 0 || value == 8, 0, 0x04, [&](VS& s) {
    s.layout_flags = static_cast<uint16_t>((s.layout_flags & ~8u) | value);
    return int32_t{ZK_OK};
  });
}

// The setters of the four words accept every 16-bit value, so a stored 0xFFFF looks like a failed
// read here; last_result settles it.
uint16_t cmd_vs_get_word_a(ZkEngineContext* ctx, const VS* r) { return get<uint16_t>(ctx, r, 0xFFFF, [](const VS& s) { return s.word_a; }); }
uint16_t cmd_vs_get_word_b(ZkEngineContext* ctx, const VS* r) { return get<uint16_t>(ctx, r, 0xFFFF, [](const VS& s) { return s.word_b; }); }
uint16_t cmd_vs_get_word_c(ZkEngineContext* ctx, const VS* r) { return get<uint16_t>(ctx, r, 0xFFFF, [](const VS& s) { return s.word_c; }); }
uint16_t cmd_vs_get_word_d(ZkEngineContext* ctx, const VS* r) { return get<uint16_t>(ctx, r, 0xFFFF, [](const VS& s) { return s.word_d; }); }
int32_t cmd_vs_set_word_a(ZkEngineContext* ctx, VS* r, uint16_t v) { return store(ctx, r, &VS::word_a, v, true, 0, 0x10); }
int32_t cmd_vs_set_word_b(ZkEngineContext* ctx, VS* r, uint16_t v) { return store(ctx, r, &VS::word_b, v, true, 0, 0x20); }
int32_t cmd_vs_set_word_c(ZkEngineContext* ctx, VS* r, uint16_t v) { return store(ctx, r, &VS::word_c, v, true, 0, 0x40); }
// The mark moves to byte 1 because 0x80 of byte 0 belongs to the text colour and 0x01 of byte 1 to
// the back colour. A new setter must pick a bit that no other field uses.
int32_t cmd_vs_set_word_d(ZkEngineContext* ctx, VS* r, uint16_t v) { return store(ctx, r, &VS::word_d, v, true, 1, 0x02); }

int32_t cmd_vs_get_text_colour(ZkEngineContext* ctx, const VS* s, uint8_t* r, uint8_t* g, uint8_t* b) {
  return get_colour(ctx, s, &VS::text_colour, r, g, b);
}
int32_t cmd_vs_get_back_colour(ZkEngineContext* ctx, const VS* s, uint8_t* r, uint8_t* g, uint8_t* b) {
  return get_colour(ctx, s, &VS::back_colour, r, g, b);
}
int32_t cmd_vs_get_third_colour(ZkEngineContext* ctx, const VS* s, uint8_t* r, uint8_t* g, uint8_t* b) {
  return get_colour(ctx, s, &VS::third_colour, r, g, b);
}
int32_t cmd_vs_set_text_colour(ZkEngineContext* ctx, VS* s, uint8_t r, uint8_t g, uint8_t b) {
  return set_colour(ctx, s, &VS::text_colour, 0, 0x80, r, g, b);
}
int32_t cmd_vs_set_back_colour(ZkEngineContext* ctx, VS* s, uint8_t r, uint8_t g, uint8_t b) {
  return set_colour(ctx, s, &VS::back_colour, 1, 0x01, r, g, b);
}
int32_t cmd_vs_set_third_colour(ZkEngineContext* ctx, VS* s, uint8_t r, uint8_t g, uint8_t b) {
  return set_colour(ctx, s, &VS::third_colour, 2, 0x01, r, g, b);
}

// Hands out the record's own pointer, not a copy. A later cmd_vs_set_font_name may move the block,
// so the pointer should not be kept across that call.
const uint16_t* cmd_vs_get_font_name(ZkEngineContext* ctx, const VS* record) {
  return get<const uint16_t*>(ctx, record, nullptr, [](const VS& s) { return s.font_name; });
}

int32_t cmd_vs_set_font_name(ZkEngineContext* ctx, VS* record, const uint16_t* name) {
  return set(ctx, record, name != nullptr, 1, 0x04, [&](VS& s) {
    // Counts the terminator, two bytes a unit: a name of 5 units needs (5 + 1) * 2 = 12 bytes. The
    // sum is done in 64 bits so that a huge length is caught by the comparison below instead of
    // wrapping to a small size.
    uint64_t bytes = (uint64_t{eng_wcslen(name)} + 1) * 2;
    void* block = bytes <= UINT32_MAX ? eng_pool_realloc(&ctx->globals->pool, s.font_name, static_cast<uint32_t>(bytes))
                                      : nullptr;
    // An oversized name ends here too, as if memory had run out. The record's pointer and change
    // mark stay as they were, and the error also goes into the globals.
    if (!block) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return int32_t{ZK_ERR_NO_MEMORY};
    }
    std::memcpy(block, name, bytes);
    s.font_name = static_cast<uint16_t*>(block);
    return int32_t{ZK_OK};
  });
}

uint16_t cmd_vs_get_mode3(ZkEngineContext* ctx, const VS* record) {
  return get<uint16_t>(ctx, record, 0xFFFF, [](const VS& s) { return static_cast<uint16_t>(s.mode3); });
}
int32_t cmd_vs_set_mode3(ZkEngineContext* ctx, VS* record, int16_t value) {
  // Tested while still signed, so -1 is refused before the cast to the field's type. The getter's
  // 0xFFFF therefore never matches a mode stored here.
  return store(ctx, record, &VS::mode3, value, value >= 0 && value <= 2, 1, 0x08);
}

uint8_t cmd_vs_get_switch_d(ZkEngineContext* ctx, const VS* r) { return get<uint8_t>(ctx, r, 255, [](const VS& s) { return s.switch_d; }); }
int32_t cmd_vs_set_switch_d(ZkEngineContext* ctx, VS* r, uint8_t v) { return store(ctx, r, &VS::switch_d, v, is_bit(v), 1, 0x20); }
int32_t cmd_vs_get_switch_e(ZkEngineContext* ctx, const VS* r) { return get<int32_t>(ctx, r, 0x7FFF, [](const VS& s) { return s.switch_e; }); }
int32_t cmd_vs_set_switch_e(ZkEngineContext* ctx, VS* r, int32_t v) {
  return store(ctx, r, &VS::switch_e, v, v == 0 || v == 1, 1, 0x40);
}

int32_t cmd_vs_get_rate(ZkEngineContext* ctx, const VS* record) {
  ViewerRecord* v = current_view(ctx);
  if (!v) return -1;
  enter(v);
  if (!usable(record, true)) {
    leave(v, ZK_ERR_ARGUMENT);
    return -1;
  }
  // The one failure that returns its own error code instead of -1; callers have to expect both.
  if (!v->document) return leave(v, ZK_ERR_GENERAL);
  leave(v, ZK_OK);
  // Without rates in the document the answer is 1000 whatever the record holds: a stored 1500
  // reads back as 1000, yet stays in the record.
  return v->document->uses_rates ? record->rate : 1000;
}
int32_t cmd_vs_set_rate(ZkEngineContext* ctx, VS* r, int32_t v) { return store(ctx, r, &VS::rate, v, true, 1, 0x80); }

uint8_t cmd_vs_get_switch_c(ZkEngineContext* ctx, const VS* r) { return get<uint8_t>(ctx, r, 255, [](const VS& s) { return s.switch_c; }); }
uint8_t cmd_vs_get_switch_a(ZkEngineContext* ctx, const VS* r) { return get<uint8_t>(ctx, r, 255, [](const VS& s) { return s.switch_a; }); }
uint8_t cmd_vs_get_switch_b(ZkEngineContext* ctx, const VS* r) { return get<uint8_t>(ctx, r, 255, [](const VS& s) { return s.switch_b; }); }
int32_t cmd_vs_set_switch_c(ZkEngineContext* ctx, VS* r, uint8_t v) { return store(ctx, r, &VS::switch_c, v, is_bit(v), 2, 0x02); }
int32_t cmd_vs_set_switch_a(ZkEngineContext* ctx, VS* r, uint8_t v) { return store(ctx, r, &VS::switch_a, v, is_bit(v), 2, 0x04); }
int32_t cmd_vs_set_switch_b(ZkEngineContext* ctx, VS* r, uint8_t v) { return store(ctx, r, &VS::switch_b, v, is_bit(v), 2, 0x08); }

int32_t cmd_vs_get_count_unset(ZkEngineContext* ctx, const VS* r) {
  return get<int32_t>(ctx, r, -1, [](const VS& s) { return s.count_unset; }, false);
}
// While the count is unset the caller gets 0 together with ZK_ERR_GENERAL, so out is written on
// that error as well. A null record or out leaves it untouched.
int32_t cmd_vs_get_count(ZkEngineContext* ctx, const VS* record, uint16_t* out) {
  ViewerRecord* v = current_view(ctx);
  if (!v) return ZK_ERR_WRONG_TYPE;
  enter(v);
  if (!record || !out) return leave(v, ZK_ERR_ARGUMENT);
  *out = record->count_unset ? 0 : record->count;
  return leave(v, record->count_unset ? ZK_ERR_GENERAL : ZK_OK);
}
int32_t cmd_vs_get_count_flag(ZkEngineContext* ctx, const VS* r) {
  return get<int32_t>(ctx, r, -1, [](const VS& s) { return s.count_flag; }, false);
}
// Only raises the marker; the old count stays in the record but is no longer reported. This
// setter, the count and the count flag share one change bit, so the bit alone does not say which
// of them changed.
int32_t cmd_vs_set_count_unset(ZkEngineContext* ctx, VS* r) { return store(ctx, r, &VS::count_unset, 1, true, 2, 0x80, false); }
int32_t cmd_vs_set_count(ZkEngineContext* ctx, VS* record, uint16_t count) {
  return set(
      ctx, record, count <= 50, 2, 0x80,
      [&](VS& s) {
        // Storing a count must also lift the unset marker, or cmd_vs_get_count would go on
        // reporting 0. A count of 50 is accepted; 51 is refused and leaves both fields alone.
        s.count_unset = 0;
        s.count = count;
        return int32_t{ZK_OK};
      },
      false);
}
int32_t cmd_vs_set_count_flag(ZkEngineContext* ctx, VS* r, int32_t v) { return store(ctx, r, &VS::count_flag, v, true, 2, 0x80, false); }
int32_t cmd_vs_get_switch_f(ZkEngineContext* ctx, const VS* r) { return get<int32_t>(ctx, r, -1, [](const VS& s) { return s.switch_f; }, false); }
int32_t cmd_vs_get_switch_g(ZkEngineContext* ctx, const VS* r) { return get<int32_t>(ctx, r, -1, [](const VS& s) { return s.switch_g; }, false); }
// Unlike the switches a to e, f and g are stored without a range check, so the getters' -1 is not
// proof of a failure by itself.
int32_t cmd_vs_set_switch_f(ZkEngineContext* ctx, VS* r, int32_t v) { return store(ctx, r, &VS::switch_f, v, true, 3, 0x02, false); }
int32_t cmd_vs_set_switch_g(ZkEngineContext* ctx, VS* r, int32_t v) { return store(ctx, r, &VS::switch_g, v, true, 3, 0x04, false); }
