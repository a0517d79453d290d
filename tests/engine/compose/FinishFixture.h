// The text fixture with the document settings that finishing lines reads:
// horizontal writing, reflowing layout, font size 20, built-in spacing.
#pragma once

#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/zkengine.h"
#include "tests/engine/markup/TextFixture.h"

namespace zktest {

class FinishFixture : public TextFixture {
 protected:
  void SetUp() override {
    TextFixture::SetUp();
    settings_.size_code = 20;
    settings_.layout_mode = 1;
    settings_.direction = 1;
    doc_->style = &settings_;
    doc_->base_size = &base_;
  }
  void TearDown() override {
    TextFixture::TearDown();
    doc_->style = nullptr;
    doc_->base_size = nullptr;
  }
  DocumentStyle settings_{};
  ZkBaseSize base_{20, 1};
};

}  // namespace zktest
