#pragma once

#include <memory>

#include "imagereader/ZKBookMarker.h"
#include "platform/core/IndexPath.h"
#include "platform/core/Strings.h"
#include "platform/ui/Layer.h"

// One marker drawn as a coloured tab beside or on a page: plain, or with a
// folded corner on a shown page (zPosition 1) whose marker has a memo. The
// book views place the tabs; the layer only draws.
class ZKBookMarkerLayer : public platform::Layer {
 public:
  explicit ZKBookMarkerLayer(quint64 index = 0);

  static std::shared_ptr<ZKBookMarkerLayer> layerWithIndex(quint64 index) {
    return std::make_shared<ZKBookMarkerLayer>(index);
  }
  // A new tab with the other's index, tool-tip tag and marker; none for a
  // layer of another class.
  static std::shared_ptr<ZKBookMarkerLayer> layerWithMarkerLayer(const platform::Layer* other);

  platform::ComparisonResult indexCompare(const ZKBookMarkerLayer& other) const;
  // Highest zPosition first.
  platform::ComparisonResult reverseZCompare(const ZKBookMarkerLayer& other) const;

  quint64 index() const { return index_; }
  void setIndex(quint64 index) { index_ = index; }
  quint64 page() const { return page_; }
  void setPage(quint64 page) { page_ = page; }
  qint64 tooltipTag() const { return tooltipTag_; }
  void setTooltipTag(qint64 tag) { tooltipTag_ = tag; }
  const std::shared_ptr<ZKBookMarker>& marker() const { return marker_; }
  void setMarker(std::shared_ptr<ZKBookMarker> marker) { marker_ = std::move(marker); }
  bool isSpreadLeft() const { return spreadLeft_; }
  void setSpreadLeft(bool v) { spreadLeft_ = v; }
  quint64 pageDegrees() const { return pageDegrees_; }
  void setPageDegrees(quint64 degrees) { pageDegrees_ = degrees; }

  void drawInContext(platform::GraphicsContext& context) override;

 private:
  quint64 index_ = 0;
  quint64 page_ = 0;
  qint64 tooltipTag_ = platform::NotFound;
  std::shared_ptr<ZKBookMarker> marker_;
  bool spreadLeft_ = false;
  quint64 pageDegrees_ = 0;
};
