// A page of open content: an engine context whose viewer shows a document
// with one text section item, and a kind-1 content object over it that
// the real kind switch serves.
#pragma once

#include <gtest/gtest.h>

#include "engine/base/zkbase.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "tests/engine/support/EngineFixture.h"
#include "tests/engine/support/NavigationFakes.h"
#include "tests/engine/support/SwitchFakes.h"

namespace zktest {

class PageFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    text_.header.kind_flags = 1;
    item_.flow = &text_;
    item_.flow_id = 7;
    item_.position = 120;
    items_[0] = &item_;
    doc_.items = items_;
    doc_.item_count = 1;
    doc_.content_kind = 1;
    doc_.state = 1;
    f_.viewer()->document = &doc_;
    cmd_object_record_init(&record_);
    record_.kind = 1;
    record_.viewer = f_.viewer();
    f_.object()->record = &record_;
    real_kind_switch = true;
    page_fixture_active = true;
  }
  void TearDown() override {
    real_kind_switch = false;
    page_fixture_active = false;
    doc_udt_item_release(f_.ctx(), &item_);
  }
  int32_t send(uint16_t code, void* a = nullptr, void* o = nullptr) {
    return cmd_kind_switch(f_.object(), record_.kind, code, a, o);
  }
  static void* word(uintptr_t v) { return reinterpret_cast<void*>(v); }
  ViewerRecord* v() { return f_.viewer(); }
  ZkEngineContext* ctx() { return f_.ctx(); }

  EngineFixture f_{256 * 1024};
  ZkFlowRecord text_{};
  SectionItem item_{};
  SectionItem* items_[1]{};
  DocumentRecord doc_{};
  ContentObjectRecord record_{};
};

}  // namespace zktest
