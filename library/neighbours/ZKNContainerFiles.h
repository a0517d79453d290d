#pragma once

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

// The parts of the container facades that the book record uses; the
// container layer provides the concrete facades and installs their makers.
// The seam lives in its own namespace so that it never shares a linker name
// with the facades' classes (zknqxlib/facades), which the library also uses.
namespace ZKNContainerSeam {

class ZKNZknxFile {
public:
  virtual ~ZKNZknxFile() = default;
  virtual bool openInstanceWithPath(const QString& path) = 0;
  virtual void closeInstance() = 0;
  // Null when the container has no such image.
  virtual QByteArray thumbnailImageData() = 0;
  virtual QByteArray spineImageData() = 0;
};

class ZKNZknpreFile {
public:
  virtual ~ZKNZknpreFile() = default;
  virtual bool openInstanceWithPath(const QString& path) = 0;
  virtual void closeInstance() = 0;
  virtual QByteArray getThumbnailImageData() = 0;
  virtual QByteArray getSpineImageData() = 0;
};

}  // namespace ZKNContainerSeam

// Fakes and the book record name the seam unqualified; code that names the
// facades writes ::ZKNZknxFile.
namespace {
using ZKNContainerSeam::ZKNZknpreFile;
using ZKNContainerSeam::ZKNZknxFile;
}  // namespace

// Makers of empty facades. Without a maker no file can be opened.
struct ZKNContainerFiles {
  static std::function<std::unique_ptr<ZKNContainerSeam::ZKNZknxFile>()>& zknxMaker() {
    static std::function<std::unique_ptr<ZKNContainerSeam::ZKNZknxFile>()> maker;
    return maker;
  }
  static std::function<std::unique_ptr<ZKNContainerSeam::ZKNZknpreFile>()>& zknpreMaker() {
    static std::function<std::unique_ptr<ZKNContainerSeam::ZKNZknpreFile>()> maker;
    return maker;
  }
};
