#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "platform/ui/Layer.h"
#include "renderer/XmdfRenderer.h"
#include "textreader/ZKLiteralBookPageLayerDelegate.h"

class ZKLiteralBookmarkLayer;
class ZKLiteralMarkerLayer;
class ZKLiteralReadEndLayer;
class ZKLiteralSelectLayer;

// One page of a text book on screen: the page image as contents, with the
// bookmark ribbon, the read-end mark, selection and marker highlights as
// sublayers, which it finds by class.
class ZKLiteralBookPageLayer : public platform::Layer {
 public:
  ZKLiteralBookPageLayer() = default;
  explicit ZKLiteralBookPageLayer(int32_t index) : index_(index) {}
  static std::shared_ptr<ZKLiteralBookPageLayer> initWithIndex(int32_t index) {
    return std::make_shared<ZKLiteralBookPageLayer>(index);
  }

  int32_t index() const { return index_; }
  bool isLiteral() const { return literal_; }
  void setLiteral(bool v) { literal_ = v; }
  bool isSpreadLeft() const { return spreadLeft_; }
  void setSpreadLeft(bool v) { spreadLeft_ = v; }
  int32_t chapter() const { return chapter_; }
  void setChapter(int32_t v) { chapter_ = v; }
  int32_t chapterIndex() const { return chapterIndex_; }
  void setChapterIndex(int32_t v) { chapterIndex_ = v; }
  int32_t percent() const { return percent_; }
  void setPercent(int32_t v) { percent_ = v; }
  ZKLiteralBookPageLayerDelegate* pageLayerDelegate() const { return pageLayerDelegate_; }
  void setPageLayerDelegate(ZKLiteralBookPageLayerDelegate* d) { pageLayerDelegate_ = d; }
  // The contents' pixel size; zero without contents.
  platform::Size imageSize() const { return contents().size(); }

  void layoutSublayers() override;

  bool hasBookmarkLayer() const { return bookmarkLayer() != nullptr; }
  ZKLiteralBookmarkLayer* bookmarkLayer() const;
  void addBookmarkLayer(std::shared_ptr<ZKLiteralBookmarkLayer> layer, bool animated);
  void removeBookmarkLayerAnimated(bool animated);
  bool hasReadEndLayer() const { return readEndLayer() != nullptr; }
  ZKLiteralReadEndLayer* readEndLayer() const;
  void addReadEndLayer(std::shared_ptr<ZKLiteralReadEndLayer> layer, bool animated);
  void removeReadEndLayerAnimated(bool animated);

  // Rectangles in renderer coordinates.
  void setSelection(const std::vector<platform::Rect>& rects);
  void removeSelection();
  void addSelection(const platform::Rect& frame, const platform::Rect& selectRect);
  // Null when there is none.
  std::optional<std::vector<std::shared_ptr<ZKLiteralSelectLayer>>> selectLayers() const;
  void setMarkers(const std::vector<XDMarkerInfo>& markers);
  std::optional<std::vector<std::shared_ptr<ZKLiteralMarkerLayer>>> markerLayers() const;

  platform::Rect convertLayerRectFromRendererRect(const platform::Rect& rendererRect);
  // Points in the layer's coordinates; the sublayer furthest back wins.
  ZKLiteralMarkerLayer* hitTestMarkerWithPoint(platform::Point point) const;
  ZKLiteralSelectLayer* hitTestSelectWithPoint(platform::Point point) const;

 private:
  int32_t index_ = 0;
  bool literal_ = false;
  bool spreadLeft_ = false;
  int32_t chapter_ = 0;
  int32_t chapterIndex_ = 0;
  int32_t percent_ = 0;
  ZKLiteralBookPageLayerDelegate* pageLayerDelegate_ = nullptr;
};
