// Parses arbitrary bytes as a book header record in both forms, and as an
// information block read from a file and filled into a book information
// record by flags. The first byte picks the version and the flags.
#include "engine/bvf/zkbvf.h"
#include "fuzz/engine/BvfMemoryFiles.h"
#include "fuzz/engine/FuzzContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  zkfuzz::PoolContext pool;
  ZkEngineContext* ctx = &pool.ctx;
  bvf_state_create(ctx);
  static const int32_t kVersions[] = {100, 110, 200, 250};
  int32_t version = kVersions[data[0] & 3];
  const uint8_t* body = data + 1;
  auto n = static_cast<uint32_t>(size - 1);
  for (int32_t form : {BVF_FORM_CONTAINER, BVF_FORM_INFO}) {
    BvfHeaderRecord r;
    bvf_header_init(&r, ctx);
    uint32_t used = 0;
    if (bvf_header_parse(&r, body, n, &used, version, 1, form) == 0) {
      char prefix[64], value[64], t1[256], t2[256], t3[256], t4[256], format[32];
      bvf_header_copy_texts(&r, prefix, value, t1, t2, t3, t4);
      bvf_header_copy_format(&r, format);
      char type[4], e1[256], e2[64], e3[64], e4[385], e5[385], e6[385];
      uint8_t* picture = nullptr;
      int32_t picture_size = 0;
      uint16_t n1 = 0, n2 = 0;
      bvf_header_copy_page_fields(&r, t1, t2, t3, type, &picture, &picture_size, e1, e2, e3, e4, e5, e6, &n1, &n2,
                                  ctx);
      bvf_free_if(picture, ctx);
    }
    bvf_header_free(&r);
  }
  // The bytes as an information block at the start of a file.
  zkfuzz::serve("info.bin", body, n);
  BvfFile file = xsw_file_open(zkfuzz::path16("info.bin"), zkfuzz::path16("rb"));
  BvfInfoRecord* info = nullptr;
  if (bvf_info_new(&info, ctx) == 0) {
    uint32_t flags = data[0] & 4 ? 0xFFFFFFFFu : 0x40000000u;
    bvf_info_block_fill(info, file, flags, version < 200 ? 200 : version, 1);
    bvf_info_free(info, ctx);
  }
  xsw_file_close(file);
  bvf_state_free(ctx);
  return 0;
}
