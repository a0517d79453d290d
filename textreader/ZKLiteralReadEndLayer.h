#pragma once

#include "textreader/ZKLiteralImageOverlayLayer.h"

// The read-end mark over a page.
class ZKLiteralReadEndLayer : public ZKLiteralImageOverlayLayer {};
