#pragma once

#include "textreader/ZKLiteralImageOverlayLayer.h"

// The bookmark ribbon over a page.
class ZKLiteralBookmarkLayer : public ZKLiteralImageOverlayLayer {};
