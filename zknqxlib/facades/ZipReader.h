#pragma once

#include <memory>

#include "zknqxlib/facades/Reader.h"

// Stands for EPUB packages. Their reading belongs to the engine binding, so
// this reader serves nothing of its own and answers as the base does.
class ZipReader : public Reader {
 public:
  static std::shared_ptr<ZipReader> create(const QString& path, const QString& temporary,
                                           platform::Error* error = nullptr);

 protected:
  ZipReader(const QString& path, const QString& temporary, platform::Error* error)
      : Reader(path, temporary, error) {}
};
