// A document with one current section item, shown by a viewer while the
// record lives (plain records: the tests fill in what they need).
#pragma once

#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"

namespace zktest {

struct OneItemDocument {
  explicit OneItemDocument(ViewerRecord* viewer) : viewer_(viewer) {
    items[0] = &item;
    item.document = &doc;
    doc.items = items;
    doc.item_count = 1;
    doc.current_index = 0;
    viewer->document = &doc;
  }
  ~OneItemDocument() { viewer_->document = nullptr; }
  OneItemDocument(const OneItemDocument&) = delete;
  OneItemDocument& operator=(const OneItemDocument&) = delete;

  DocumentRecord doc{};
  SectionItem item{};
  SectionItem* items[1]{};

 private:
  ViewerRecord* viewer_;
};

}  // namespace zktest
