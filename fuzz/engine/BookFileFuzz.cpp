// Runs the binary book readers over arbitrary files. The input is both the
// file and the script: each step reads an opcode byte from the file and
// runs one reader at the cursor; locations open the same bytes under other
// names, so their offsets (anything up to 2^32) are read from as well.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "engine/zkhost.h"
#include "fuzz/engine/FuzzContext.h"

namespace {
EngineGlobalState* g_state = nullptr;
const uint8_t* g_data = nullptr;
uint32_t g_size = 0;

// Every name serves the input; "big" claims to be larger than it is.
int32_t size_of(ZkEngineContext*, void*, uint32_t, const char* name) {
  if (std::strcmp(name, "none") == 0) return -23;
  return std::strcmp(name, "big") == 0 ? static_cast<int32_t>(g_size) + 5000 : static_cast<int32_t>(g_size);
}
int32_t read_of(ZkEngineContext*, void*, uint32_t, const char*, uint32_t offset, uint8_t* buffer,
                uint32_t count) {
  if (offset >= g_size) return 0;
  uint32_t n = count < g_size - offset ? count : g_size - offset;
  std::memcpy(buffer, g_data + offset, n);
  return static_cast<int32_t>(n);
}
const ZkBookResourceOps kBook = {size_of, read_of};

void step(ZkEngineContext* ctx, DocumentRecord* doc, ObjCursor* c, uint8_t op) {
  uint8_t b8;
  uint16_t b16;
  uint32_t b32;
  uint8_t rgb[3];
  int32_t total;
  ObjTimeFields fields;
  ObjCountedString s{};
  ObjCursor there{};
  switch (op % 14) {
    case 0: obj_read_u8(ctx, c, &b8); break;
    case 1: obj_read_u16(ctx, c, &b16); break;
    case 2: obj_read_u32(ctx, c, &b32); break;
    case 3: obj_read_string(ctx, c, &s); break;
    case 4: obj_read_file_name(ctx, c, &s); break;
    case 5: obj_read_ref(ctx, c, "PG", &b32); break;
    case 6: obj_read_ref(ctx, c, nullptr, &b32); break;
    case 7: obj_skip_block16(ctx, c); break;
    case 8: obj_skip_block8(ctx, c); break;
    case 9: obj_skip_block16_and_offset(ctx, c); break;
    case 10: obj_skip_record(ctx, c); break;
    case 11: obj_read_colour(ctx, c, rgb); break;
    case 12: obj_read_time(ctx, c, &fields, &total); break;
    case 13:
      if (obj_read_location(ctx, c, (op & 0x80) ? nullptr : &doc->book_files, &there) == 0) {
        obj_read_u32(ctx, &there, &b32);
        uint8_t buffer[64];
        obj_read_bytes(ctx, &there, (op >> 4) & 0x3F, buffer);
        if (op & 0x80) obj_cursor_close(ctx, &there);
      }
      break;
  }
  obj_str_clear(ctx, &s);
}

}  // namespace

EngineGlobalState* cmd_global_state() { return g_state; }
void cmd_set_global_state(EngineGlobalState* state) { g_state = state; }
int obj_viewer_busy_check(ZkEngineContext*) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> bytes(data, data + size);  // exact size: reads past it show
  g_data = bytes.data();
  g_size = static_cast<uint32_t>(size);

  zkfuzz::PoolContext pool(1 << 21);
  ZkEngineContext& ctx = pool.ctx;
  ZkEngineGlobals* g = pool.g;
  g->book_resources = &kBook;
  ViewerRecord viewer{};
  viewer.type = 2;
  DocumentRecord doc{};
  viewer.document = &doc;
  g->viewer = &viewer;
  eng_ptrarray_init(&ctx, &doc.book_files, 2, 2);

  for (const char* name : {"root", "big"}) {
    ObjCursor c{};
    if (obj_file_find_or_open(&ctx, &doc.book_files, name, 0, &c.file) != 0) continue;
    uint8_t op = 0;
    for (int steps = 0; steps < 2000 && obj_read_u8(&ctx, &c, &op) == 0; ++steps) {
      uint32_t before = c.offset;
      step(&ctx, &doc, &c, op);
      if (c.offset == before && c.offset >= c.file->size) break;
    }
    // Windowed reads at offsets and lengths the file gives.
    c.offset = 0;
    uint32_t offset = 0, length = 0;
    while (obj_read_u32(&ctx, &c, &offset) == 0 && obj_read_u32(&ctx, &c, &length) == 0) {
      uint8_t buffer[8192];
      obj_file_read(&ctx, c.file, offset, length % sizeof(buffer), buffer);
      obj_file_read(&ctx, c.file, offset, length | 0x80000000u, buffer);  // past the end
    }
  }
  obj_file_remove_all(&ctx, &doc.book_files);
  eng_ptrarray_free(&ctx, &doc.book_files);
  return 0;
}
