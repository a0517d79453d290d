#pragma once

#include <functional>
#include <memory>

#include "zknqxlib/facades/ZKNZknpreFile.h"
#include "zknqxlib/facades/ZKNZknxFile.h"

// Where the book record gets its container facades: the real ones unless a
// test installs stand-ins (subclasses overriding the cover reads).
struct ZKNContainerFiles {
  static std::function<std::unique_ptr<ZKNZknxFile>()>& zknxMaker() {
    static std::function<std::unique_ptr<ZKNZknxFile>()> maker = [] { return std::make_unique<ZKNZknxFile>(); };
    return maker;
  }
  static std::function<std::unique_ptr<ZKNZknpreFile>()>& zknpreMaker() {
    static std::function<std::unique_ptr<ZKNZknpreFile>()> maker = [] { return std::make_unique<ZKNZknpreFile>(); };
    return maker;
  }
};
