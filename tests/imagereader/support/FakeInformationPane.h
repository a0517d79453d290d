#pragma once

#include <memory>

#include "imagereader/neighbours/ZKBookInformationPane.h"
#include "platform/ui/View.h"

namespace readertest {

// A pane that counts what the reader asks of it; its view is its own.
class FakeInformationPane : public ZKBookInformationPane {
 public:
  FakeInformationPane() : view_(std::make_unique<platform::View>(platform::Rect{0, 0, 280, 100})) {}
  ~FakeInformationPane() override {
    if (view_->superview()) view_->removeFromSuperview().release();
  }
  void setType(qint64 t) override { type = t; }
  void setDelegate(ZKBookInformationPaneDelegate*) override {}
  void setObject(const std::shared_ptr<ZKNBook>& b) override { book = b; }
  platform::View* view() override { return view_.get(); }
  void reloadContents() override { ++reloads; }

  qint64 type = 0;
  int reloads = 0;
  std::shared_ptr<ZKNBook> book;

 private:
  std::unique_ptr<platform::View> view_;
};

}  // namespace readertest
