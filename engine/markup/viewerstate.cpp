// The viewer state file of a book: the viewer settings and the state of
// each entry of the current item, little-endian. Saved through
// "<file>.tmp" and one rename; read whole and applied only when the file
// was used up exactly.
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkhost.h"

namespace {

// Path capacity in 16-bit units, terminator included. eng_sidecar_path is given twice this number,
// 520.
constexpr uint32_t kPathUnits = 260;
const uint16_t kRb[] = {'r', 'b', 0};
const uint16_t kWb[] = {'w', '+', 'b', 0};
const char kMagic[8] = {'C', 'O', 'P', 'T', '3', '.', '0', '0'};

ZkMemPool* pool(ZkEngineContext* ctx) { return &ctx->globals->pool; }

// Tests each pointer on the way, so a null context means off. Save and load then return ZK_OK
// without touching a file.
bool enabled(ZkEngineContext* ctx) {
  return ctx && ctx->globals && ctx->globals->viewer && ctx->globals->viewer->state_enabled;
}

// A negative count becomes 0, so the unsigned loops below don't run on a huge number.
uint32_t entries(const SectionItem* item) { return item->entry_count < 0 ? 0 : uint32_t(item->entry_count); }

struct Out {
  XswFile f;
  bool ok = true;
  // The first short write clears ok and turns later calls into no-ops, so callers test ok once at
  // the end.
  void bytes(const void* b, uint32_t n) {
    if (ok && n && xsw_file_write(b, 1, static_cast<int32_t>(n), f) != static_cast<int32_t>(n)) ok = false;
  }
  // Width is at most 4. For example, le(0x1234, 2) writes 34 then 12, whatever the byte order of
  // the machine.
  void le(uint32_t v, uint32_t width) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    bytes(b, width);
  }
  // Takes 4 bytes for a null triple and 7 otherwise.
  void option(const uint8_t* triple) {
    le(triple ? 1 : 0, 4);
    if (triple) bytes(triple, 3);
  }
};

struct In {
  const uint8_t* p;
  uint64_t left;
  // Either consumes exactly n bytes or fails with p and left unchanged. A null out skips the
  // bytes.
  bool take(void* out, uint64_t n) {
    if (n > left) return false;
    if (out) eng_memcpy(out, p, static_cast<uint32_t>(n));
    p += n;
    left -= n;
    return true;
  }
  bool le(uint32_t* v, uint32_t width) {
    uint8_t b[4] = {0, 0, 0, 0};
    if (!take(b, width)) return false;
    *v = b[0] | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
    return true;
  }
  // A presence flag and its three bytes, copied into the pool.
  int option(ZkEngineContext* ctx, uint8_t** out) {
    uint32_t flag = 0;
    *out = nullptr;
    if (!le(&flag, 4) || flag > 1) return ZK_ERR_GENERAL;
    if (!flag) return ZK_OK;
    // Checked before allocating, so the take below can't fail and leave a block without an owner.
    if (left < 3) return ZK_ERR_GENERAL;
    auto* t = static_cast<uint8_t*>(eng_pool_alloc(pool(ctx), 3));
    if (!t) {
      ctx->globals->last_error = ZK_ERR_NO_MEMORY;
      return ZK_ERR_NO_MEMORY;
    }
    take(t, 3);
    *out = t;
    return ZK_OK;
  }
};

bool state_path(ZkEngineContext* ctx, uint16_t* file, uint16_t* tmp) {
  if (eng_sidecar_path(ctx, file, 2 * kPathUnits, ".cop") != ZK_OK) return false;
  uint32_t n = eng_wcslen(file);
  // The 5 units are ".tmp" and its terminator: a 255-unit path just fits, 256 is refused. Loading
  // goes through here too, so it has the same limit.
  if (n + 5 > kPathUnits) return false;
  eng_memcpy(tmp, file, 2 * n);
  const char* suffix = ".tmp";
  for (uint32_t i = 0; i < 5; ++i) tmp[n + i] = static_cast<uint8_t>(suffix[i]);
  return true;
}

// The scratch copy of one entry's state, applied only once all of the file is read.
struct EntryState {
  uint16_t word;
  uint16_t length;
  uint16_t* text;
  uint8_t* c;
  uint8_t* d;
};

}  // namespace

int doc_state_write(ZkEngineContext* ctx, DocumentRecord* document, XswFile file) {
  SectionItem* item = eng_current_item(ctx);
  if (!document || !item || document->current_index < 0) return ZK_ERR_GENERAL;
  const DocViewerSettings& s = document->viewer_settings;
  Out o{file};
  o.bytes(kMagic, 8);
  o.le(s.word0, 2);
  o.le(s.value1, 4);
  o.le(s.value2, 4);
  for (uint16_t w : s.words) o.le(w, 2);
  for (uint16_t c : s.text) o.le(c, 2);
  o.le(s.byte_a, 1);
  o.option(s.option_a);
  o.option(s.option_b);
  o.le(s.byte_b, 1);
  uint32_t n = entries(item);
  o.le(n, 4);
  // If the page count differs from n, no entry records follow, though n itself is already written.
  UdtPage* pages = item->udt_page_count == n ? item->udt_pages : nullptr;
  for (uint32_t i = 0; i < n && pages; ++i) {
    const UdtPage& e = pages[i];
    // Skipped entries leave no mark in the file. The reader tests the same bit on its own pages,
    // so the two conditions must stay alike.
    if (!(e.state_flags & 1)) continue;
    // Bit 0 is dropped from the stored word: 0x0005 is written as 0x0004.
    o.le(e.state_word & 0xFFFE, 2);
    uint16_t length = e.state_text ? e.state_length : 0;
    o.le(length, 2);
    for (uint32_t k = 0; k < length; ++k) o.le(e.state_text[k], 2);
    o.option(e.option_c);
    o.option(e.option_d);
  }
  return o.ok ? ZK_OK : ZK_ERR_GENERAL;
}

int doc_state_save(ZkEngineContext* ctx, DocumentRecord* document) {
  if (!enabled(ctx)) return ZK_OK;
  uint16_t path[kPathUnits], tmp[kPathUnits];
  if (!document || !state_path(ctx, path, tmp)) return ZK_ERR_GENERAL;
  XswFile f = xsw_file_open(tmp, kWb);
  if (!f) return ZK_ERR_FILE_OPEN;
  int r = doc_state_write(ctx, document, f);
  // Close runs even after a failed write, and its own failure counts because buffered data may
  // reach the file only then. An earlier error code is kept.
  if (xsw_file_close(f) != 0 && r == ZK_OK) r = ZK_ERR_GENERAL;
  if (r == ZK_OK && xsw_file_rename(tmp, path) != 0) r = ZK_ERR_GENERAL;
  // The final path is touched only by the rename, so a write that fails before it leaves the
  // previous state file as it was.
  if (r != ZK_OK) xsw_file_remove(tmp);
  return r;
}

int doc_state_read(ZkEngineContext* ctx, DocumentRecord* document, XswFile file) {
  SectionItem* item = eng_current_item(ctx);
  if (!document || !item) return ZK_ERR_GENERAL;
  uint32_t n = entries(item);
  // The largest file the current item can have: a full text per entry.
  const uint64_t head = 8 + 2 + 4 + 4 + 8 + 2048 + 1 + 7 + 7 + 1 + 4;
  // The fixed part is 2094 bytes and an entry at most 131088, so one entry allows 133182. The
  // 64-bit product matters: 33000 entries would already overflow 32 bits.
  const uint64_t limit = head + uint64_t{n} * (2 + 2 + 2 * 65535ull + 7 + 7);
  if (xsw_file_seek(file, 0, 2) != 0) return ZK_ERR_GENERAL;
  int32_t size = xsw_file_tell(file);
  if (size < 0 || uint64_t(size) > limit || xsw_file_seek(file, 0, 0) != 0) return ZK_ERR_GENERAL;
  // An empty file still asks for one byte, then fails at the magic check.
  auto* bytes = static_cast<uint8_t*>(eng_pool_alloc(pool(ctx), size ? uint32_t(size) : 1));
  if (!bytes) {
    ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    return ZK_ERR_NO_MEMORY;
  }
  int r = xsw_file_read(bytes, 1, size, file) == size ? ZK_OK : ZK_ERR_GENERAL;
  In in{bytes, uint64_t(size)};
  DocViewerSettings s = document->viewer_settings;
  // The copied pointers still belong to the live settings. Without this reset, the failure path
  // would free them.
  s.option_a = s.option_b = nullptr;
  char magic[8];
  uint32_t v = 0, count = 0;
  if (r == ZK_OK && (!in.take(magic, 8) || eng_memcmp(magic, kMagic, 8) != 0)) r = ZK_ERR_GENERAL;
  if (r == ZK_OK && in.le(&v, 2)) s.word0 = uint16_t(v);
  else r = ZK_ERR_GENERAL;
  if (r == ZK_OK && !(in.le(&s.value1, 4) && in.le(&s.value2, 4))) r = ZK_ERR_GENERAL;
  for (uint32_t i = 0; r == ZK_OK && i < 4; ++i)
    if (in.le(&v, 2)) s.words[i] = uint16_t(v);
    else r = ZK_ERR_GENERAL;
  for (uint32_t i = 0; r == ZK_OK && i < 1024; ++i)
    if (in.le(&v, 2)) s.text[i] = uint16_t(v);
    else r = ZK_ERR_GENERAL;
  // Terminates the text whatever the file held in its last unit.
  s.text[1023] = 0;
  if (r == ZK_OK && in.le(&v, 1)) s.byte_a = uint8_t(v);
  else r = ZK_ERR_GENERAL;
  if (r == ZK_OK) r = in.option(ctx, &s.option_a);
  if (r == ZK_OK) r = in.option(ctx, &s.option_b);
  // Unlike the byte above, this keeps r when it is already set, since the options may have
  // returned ZK_ERR_NO_MEMORY.
  if (r == ZK_OK && in.le(&v, 1)) s.byte_b = uint8_t(v);
  else if (r == ZK_OK) r = ZK_ERR_GENERAL;
  if (r == ZK_OK && (!in.le(&count, 4) || count != n)) r = ZK_ERR_GENERAL;
  UdtPage* pages = r == ZK_OK && n ? doc_udt_pages(ctx, item) : nullptr;
  if (r == ZK_OK && n && !pages) r = ZK_ERR_NO_MEMORY;
  // Entries must start zeroed: the cleanup walks all n, including those skipped or never reached.
  auto* scratch = r == ZK_OK ? static_cast<EntryState*>(eng_pool_calloc(pool(ctx), n ? n : 1, sizeof(EntryState)))
                             : nullptr;
  if (r == ZK_OK && !scratch) r = ZK_ERR_NO_MEMORY;
  for (uint32_t i = 0; r == ZK_OK && i < n; ++i) {
    if (!(pages[i].state_flags & 1)) continue;
    EntryState& e = scratch[i];
    uint32_t length = 0;
    // The text must fit in what is left before anything is allocated: a length of 10 with 19 bytes
    // left is refused. The reads in the loop below therefore can't fail.
    if (!in.le(&v, 2) || !in.le(&length, 2) || 2ull * length > in.left) {
      r = ZK_ERR_GENERAL;
      break;
    }
    e.word = uint16_t(v);
    e.length = uint16_t(length);
    if (length) {
      // One extra unit holds the terminator, which length doesn't count.
      e.text = static_cast<uint16_t*>(eng_pool_alloc(pool(ctx), 2 * (length + 1)));
      if (!e.text) {
        r = ZK_ERR_NO_MEMORY;
        break;
      }
      for (uint32_t k = 0; k < length; ++k) {
        in.le(&v, 2);
        e.text[k] = uint16_t(v);
      }
      e.text[length] = 0;
    }
    if ((r = in.option(ctx, &e.c)) == ZK_OK) r = in.option(ctx, &e.d);
  }
  // Nothing is applied unless the file ended where its last field did.
  if (r == ZK_OK && in.left) r = ZK_ERR_GENERAL;
  if (r == ZK_OK) {
    DocViewerSettings& live = document->viewer_settings;
    // From here nothing can fail, so old blocks can be released before the new ones are put in
    // place.
    eng_pool_free(pool(ctx), live.option_a);
    eng_pool_free(pool(ctx), live.option_b);
    // Ownership of both option triples passes to the document, so s must not be freed after this.
    live = s;
    for (uint32_t i = 0; i < n; ++i) {
      if (!(pages[i].state_flags & 1)) continue;
      UdtPage& p = pages[i];
      eng_pool_free(pool(ctx), p.state_text);
      eng_pool_free(pool(ctx), p.option_c);
      eng_pool_free(pool(ctx), p.option_d);
      // The page takes over the scratch pointers. Afterwards only the scratch array itself is
      // freed.
      p.state_word = scratch[i].word;
      p.state_text = scratch[i].text;
      p.state_length = scratch[i].length;
      p.option_c = scratch[i].c;
      p.option_d = scratch[i].d;
    }
  } else {
    eng_pool_free(pool(ctx), s.option_a);
    eng_pool_free(pool(ctx), s.option_b);
    for (uint32_t i = 0; scratch && i < n; ++i) {
      eng_pool_free(pool(ctx), scratch[i].text);
      eng_pool_free(pool(ctx), scratch[i].c);
      eng_pool_free(pool(ctx), scratch[i].d);
    }
    // The scratch and text allocations above set only r, so the context's error is recorded here.
    if (r == ZK_ERR_NO_MEMORY) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
  }
  eng_pool_free(pool(ctx), scratch);
  eng_pool_free(pool(ctx), bytes);
  return r;
}

int doc_state_load(ZkEngineContext* ctx, DocumentRecord* document) {
  if (!enabled(ctx)) return ZK_OK;
  uint16_t path[kPathUnits], tmp[kPathUnits];
  if (!document || !state_path(ctx, path, tmp)) return ZK_ERR_GENERAL;
  XswFile f = xsw_file_open(path, kRb);
  // A book with no saved state also ends here, with its settings unchanged, so callers must expect
  // this code.
  if (!f) return ZK_ERR_FILE_OPEN;
  int r = doc_state_read(ctx, document, f);
  // The reader leaves the file open on every path. The close result doesn't matter, as the data
  // has already been read.
  xsw_file_close(f);
  return r;
}
