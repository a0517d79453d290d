#pragma once

#include <memory>

class ZKNBook;

// What the window overview asks of a reader's window controller: the book
// whose cover it shows beside the window. Both readers' window controllers
// implement it.
class ZKExposeBookWindowController {
 public:
  virtual ~ZKExposeBookWindowController() = default;
  virtual std::shared_ptr<ZKNBook> book() const = 0;
};
