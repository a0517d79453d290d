// Reads arbitrary bytes as a directory body, flat or grouped by the first
// byte, and looks up, lists and reads every member it names. The body is
// its own file, so member and group offsets point into the input.
#include "engine/bvf/zkbvf.h"
#include "fuzz/engine/BvfMemoryFiles.h"
#include "fuzz/engine/FuzzContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  zkfuzz::PoolContext pool;
  ZkEngineContext* ctx = &pool.ctx;
  bvf_state_create(ctx);
  int32_t version = data[0] & 1 ? 220 : 200;
  zkfuzz::serve("dir.bin", data, size);
  BvfFile file = xsw_file_open(zkfuzz::path16("dir.bin"), zkfuzz::path16("rb"));
  BvfDirectory d;
  bvf_dir_init(&d, ctx);
  xsw_file_seek(file, 1, 0);
  if (bvf_dir_read(&d, file, static_cast<uint32_t>(size - 1), version, 1) == 0) {
    uint8_t buffer[512];
    for (int32_t i = 0; i < d.count && i < 300; ++i) {
      if (d.group_count > 0) {
        int32_t g = bvf_dir_group_of(&d, i);
        if (g < 0 || bvf_dir_group_load(&d, g) != 0) continue;
      }
      const char* name = d.entries[i].name.data;
      if (!name) continue;
      bvf_dir_find(&d, name);
      uint32_t copied = 0;
      bvf_dir_read_range(&d, name, 1, sizeof buffer, &copied, buffer, file, ctx, 0);
      bvf_dir_read_member(&d, name, buffer, sizeof buffer, file, ctx, 0);
      bvf_dir_read_chunk(&d, name, 0, buffer, sizeof buffer, file, ctx, 0);
    }
    const char** names = nullptr;
    // Marked groups without entries still give an (empty) array.
    bvf_dir_list_by_extension(&d, "png", &names);
    bvf_free_if(names, ctx);
    bvf_dir_list_by_extension(&d, nullptr, &names);
    bvf_free_if(names, ctx);
    bvf_dir_list_by_suffix(&d, "bvf", &names);
    bvf_free_if(names, ctx);
    const char* first = nullptr;
    bvf_dir_first_bvf(&d, &first);
    bvf_dir_find(&d, "profile.txt");
  }
  bvf_dir_free(&d);
  xsw_file_close(file);
  bvf_state_free(ctx);
  return 0;
}
