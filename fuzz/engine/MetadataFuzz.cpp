// Reads arbitrary bytes as a book's bibliographic file (first byte 0) or as
// a book file holding at its start a placed-object record (1), an animated
// image of record 1089 (2) or 1093 (3), or a frame set (4); every pool block
// must be back at the end.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "fuzz/engine/FuzzContext.h"

namespace {
EngineGlobalState* g_state = nullptr;
// The input without its first byte. The two callbacks below serve it for whatever name is asked,
// so the names passed further down don't matter.
std::vector<uint8_t> g_file;

int32_t size_of(ZkEngineContext*, void*, uint32_t, const char*) { return static_cast<int32_t>(g_file.size()); }
int32_t read_of(ZkEngineContext*, void*, uint32_t, const char*, uint32_t offset, uint8_t* buffer, uint32_t count) {
  // This test must come before the subtraction, which would wrap for an offset past the end. In a
  // 10-byte file, 4 bytes asked at offset 8 give 2, and at offset 10 give 0.
  if (offset >= g_file.size()) return 0;
  uint32_t n = count < g_file.size() - offset ? count : static_cast<uint32_t>(g_file.size() - offset);
  std::memcpy(buffer, g_file.data() + offset, n);
  return static_cast<int32_t>(n);
}
const ZkBookResourceOps kBook = {size_of, read_of};

}  // namespace

EngineGlobalState* cmd_global_state() { return g_state; }
void cmd_set_global_state(EngineGlobalState* state) { g_state = state; }
int obj_viewer_busy_check(ZkEngineContext*) { return 0; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The size limit also keeps the casts to 32 bits in the callbacks exact.
  if (size < 1 || size > (1u << 20)) return 0;
  g_file.assign(data + 1, data + size);
  zkfuzz::PoolContext pool(1 << 21);
  ZkEngineContext& ctx = pool.ctx;
  pool.g->book_resources = &kBook;
  ViewerRecord viewer{};
  viewer.type = 2;
  auto doc = std::make_unique<DocumentRecord>();
  SectionItem item{};
  item.document = doc.get();
  doc->item_slot[0] = &item;
  // items points into the document itself, so the record has to stay where it was allocated while
  // anything uses it.
  doc->items = doc->item_slot;
  doc->item_count = 1;
  viewer.document = doc.get();
  pool.g->viewer = &viewer;
  if (data[0] == 0) {
    obj_read_metadata(&ctx, 5, "meta.xml", doc.get());
    eng_meta_free(&ctx, doc->metadata);
  } else {
    eng_ptrarray_init(&ctx, &doc->book_files, 4, 4);
    ObjFileRecord* file = nullptr;
    // The record is kept in book_files and the cursor only borrows it, so it has to last until the
    // readers below are done.
    if (obj_file_find_or_open(&ctx, &doc->book_files, "p.bin", 5, &file) == 0) {
      ObjCursor c{file, 0};
      if (data[0] == 2 || data[0] == 3) {
        doc->writing_mode = 0;
        item.page_sizes[0] = 100;
        item.page_sizes[10] = 80;
        const ObjAnimationPlace place{0x1F, 3, nullptr};
        AnimatedImage a{};
        const int r = data[0] == 2 ? obj_read_animation(&ctx, &c, &place, &a) : obj_read_animation_b(&ctx, &c, &place, &a);
        // Only an image that was read successfully is released here.
        if (r == 0) obj_animation_release(&ctx, &a);
      } else if (data[0] == 4) {
        FrameSet set{};
        if (obj_read_frame_set_head(&ctx, &c, &set) == 0) {
          // The head has to be read first, since it sets the count. A failed image doesn't stop
          // the loop, and the set is released once whatever the images returned.
          for (uint32_t k = 0; k < set.count; ++k) obj_read_frame_set_image(&ctx, &c, nullptr, &set, k);
          obj_frame_set_release(&ctx, &set);
        }
      } else {
        // Every first byte without a branch of its own lands here, so 5 to 255 act like 1.
        PlacedObject o{};
        if (obj_read_placed_object(&ctx, &c, 0, 1, 0, nullptr, &o) == 0) {
          PlacedLayout e{};
          obj_placement_offsets(&ctx, &o, 12, 8, 0, 199, &e, nullptr);
          obj_placed_object_clear(&ctx, &o);
        }
      }
    }
    // The resource cache the images went through.
    lay_resources_free_all(&ctx, &doc->resources, 0);
    // The file records go before the array that lists them. This runs even if the open failed, as
    // the array was already set up.
    obj_file_remove_all(&ctx, &doc->book_files);
    eng_ptrarray_free(&ctx, &doc->book_files);
  }
  return 0;
}
