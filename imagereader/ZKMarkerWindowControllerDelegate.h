#pragma once

#include <QString>
#include <memory>
#include <optional>

#include "imagereader/ZKBookMarker.h"

class ZKMarkerWindowController;

// What the marker windows ask of the reader that owns the markers. A reader
// that does not answer a call keeps the default: no list, page 0, nothing
// changed.
class ZKMarkerWindowControllerDelegate {
 public:
  virtual ~ZKMarkerWindowControllerDelegate() = default;

  virtual std::optional<ZKBookMarkerList> markerListForMarkerWindowController(ZKMarkerWindowController*) {
    return std::nullopt;
  }
  virtual qint64 markerWindowControllerDisplayPageOfMarker(ZKMarkerWindowController*, const ZKBookMarker&) {
    return 0;
  }
  virtual void markerWindowControllerSetMarkerComment(ZKMarkerWindowController*,
                                                      const std::shared_ptr<ZKBookMarker>&, const QString&) {}
  virtual void markerWindowControllerJumpToMarker(ZKMarkerWindowController*, const std::shared_ptr<ZKBookMarker>&) {}
  virtual void markerWindowControllerRemoveMarkers(ZKMarkerWindowController*, const ZKBookMarkerList&) {}
};
