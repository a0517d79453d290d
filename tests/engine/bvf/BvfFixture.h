// An engine context with its BVF state block, and book files written by the
// container writer into a private directory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/bvf/zkbvf.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/HostFiles.h"
#include "tools/bvfwriter/BvfWriter.h"

namespace zktest {

class BvfTest : public ::testing::Test {
 protected:
  BvfTest() : f_(4u << 20) {
    bvf_state_create(ctx());
    dir_ = temp_dir();
  }
  ~BvfTest() override {
    bvf_state_free(ctx());
    EXPECT_EQ(open_files(), 0);  // every container closed its file
  }
  ZkEngineContext* ctx() { return f_.ctx(); }
  // Writes the bytes to a file of the directory; its 16-bit path.
  const uint16_t* put(const bvfwriter::Bytes& bytes, const std::string& name = "book.zbf") {
    std::string path = dir_ + "/" + name;
    write_file(path, std::string(bytes.begin(), bytes.end()));
    paths_.push_back(u16(path));
    return paths_.back().data();
  }
  // Opens the bytes as a container; the result of the open.
  int32_t open(const bvfwriter::Bytes& bytes, BvfContainer** out) {
    *out = nullptr;
    return bvf_container_open(out, put(bytes), 0, ctx());
  }
  int32_t open_handle(const bvfwriter::Bytes& bytes) { return bvf_handle_open(put(bytes), ctx()); }
  uint32_t pool_used() { return f_.pool()->used; }

  EngineFixture f_;
  std::string dir_;
  std::vector<std::vector<uint16_t>> paths_;
};

inline bvfwriter::Bytes bytes_of(const std::string& s) { return bvfwriter::Bytes(s.begin(), s.end()); }

}  // namespace zktest
