#include "engine/compose/zkcompose.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"
#include "tests/engine/support/LayerFakes.h"

// Image-object pages behind a linker wrap: a test that hands its pages in
// (layer_page / layer_pages) gets them; one that does not reads the book's.
#define ZK_PAGE _Z19eng_object_page_getP15ZkEngineContextP14DocumentRecordP12ZkFlowRecordiPP13AnimatedImage
#define ZK_CAT2(a, b) a##b
#define ZK_CAT(a, b) ZK_CAT2(a, b)

extern "C" int ZK_CAT(__real_, ZK_PAGE)(ZkEngineContext*, DocumentRecord*, ZkFlowRecord*, int32_t,
                                        AnimatedImage**);
extern "C" int ZK_CAT(__wrap_, ZK_PAGE)(ZkEngineContext* ctx, DocumentRecord* d, ZkFlowRecord* flow,
                                        int32_t page, AnimatedImage** out) {
  const auto& pages = zktest::layer_pages;
  if (pages.empty() && !zktest::layer_page) return ZK_CAT(__real_, ZK_PAGE)(ctx, d, flow, page, out);
  *out =
      page >= 0 && static_cast<size_t>(page) < pages.size() && pages[page] ? pages[page] : zktest::layer_page;
  return *out ? 0 : -255;
}
