// A flow book in a BVF container read through a ".zknx" path: the host's
// file layer serves it from the contents reader's streams, and the
// container layer installs it as the book's reader over those streams.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "engine/bvf/zkbvf.h"
#include "tests/renderer/MemoryBookReader.h"
#include "tools/bvfwriter/BvfWriter.h"
#include "zknqxlib/facades/Reader.h"
#include "zknqxlib/facades/XDFileReader.h"

namespace {

using BookReader = realpages::MemoryBookReader;

// An engine context with its pool and BVF state block.
struct Context {
  Context() {
    if (!eng_root_pool_get()) eng_root_pool_create(nullptr, 1);
    globals = static_cast<ZkEngineGlobals*>(std::calloc(1, sizeof(ZkEngineGlobals)));
    ctx.globals = globals;
    region = static_cast<uint8_t*>(std::aligned_alloc(8, kSize));
    eng_pool_setup(&globals->pool, eng_root_pool_get(), nullptr, nullptr, 0, nullptr, nullptr, 1);
    eng_pool_chunk_init(&globals->pool, region, kSize);
    eng_pool_attach(&globals->pool);
    bvf_state_create(&ctx);
  }
  ~Context() {
    bvf_state_free(&ctx);
    eng_pool_release_chunks(&globals->pool);
    eng_pool_detach(&globals->pool);
    std::free(region);
    std::free(globals);
  }
  static constexpr uint32_t kSize = 1u << 20;
  ZkEngineGlobals* globals;
  ZkEngineContext ctx{};
  uint8_t* region;
};

TEST(BvfZknx, AContainerBehindAZknxPathOpensThroughTheContentsStreams) {
  for (int version : {210, 230}) {
    SCOPED_TRACE(version);
    auto reader =
        std::make_shared<BookReader>(QString(), bvfwriter::WriteContainer(bvfwriter::SampleBook(version)));
    XDFileReader::getInstance().setReader(reader);
    Context c;
    std::u16string path = u"/books/novel.zknx";
    auto* p16 = reinterpret_cast<const uint16_t*>(path.c_str());
    ASSERT_EQ(bvf_path_is_container(p16), 1);
    ASSERT_EQ(bvf_book_reader_install(&c.ctx, p16), 0);
    EXPECT_EQ(reader->opened.back(), QStringLiteral("/books/novel.zknx"));

    ZkBookType type{};
    ASSERT_EQ(c.globals->book_format(&c.ctx, c.globals->book_resources_user, p16, &type), 0);
    EXPECT_EQ(type.type, 2);
    EXPECT_EQ(type.sub_type, version - 200);
    // The profile and the flow, by name through the installed operations.
    std::string profile(size_t(eng_resource_size(&c.ctx, 1, "profile.txt")), '\0');
    ASSERT_EQ(eng_resource_read(&c.ctx, 1, "profile.txt", 0, reinterpret_cast<uint8_t*>(profile.data()),
                                uint32_t(profile.size())),
              int32_t(profile.size()));
    EXPECT_EQ(profile, bvfwriter::SampleProfile());
    std::string flow(size_t(eng_resource_size(&c.ctx, 1, "flow0001.bvf")), '\0');
    ASSERT_EQ(eng_resource_read(&c.ctx, 1, "flow0001.bvf", 0, reinterpret_cast<uint8_t*>(flow.data()),
                                uint32_t(flow.size())),
              int32_t(flow.size()));
    EXPECT_EQ(flow, bvfwriter::SampleMarkup());
    EXPECT_EQ(reader->open_streams(), 1u);  // the container's own
    bvf_book_reader_remove(&c.ctx);
    EXPECT_EQ(reader->open_streams(), 0u);
    EXPECT_EQ(c.globals->book_resources, nullptr);
    XDFileReader::getInstance().setReader(nullptr);
  }
}

}  // namespace
