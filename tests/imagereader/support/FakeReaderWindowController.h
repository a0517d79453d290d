#pragma once

// A reader's window controller as the window overview sees it: a window and
// the book whose cover goes with it.

#include <memory>

#include "imagereader/ZKExposeBookWindowController.h"
#include "platform/ui/WindowController.h"

namespace readertest {

class FakeReaderWindowController : public platform::WindowController, public ZKExposeBookWindowController {
 public:
  explicit FakeReaderWindowController(std::shared_ptr<ZKNBook> book) : book_(std::move(book)) {}
  std::shared_ptr<ZKNBook> book() const override { return book_; }

 private:
  std::shared_ptr<ZKNBook> book_;
};

}  // namespace readertest
