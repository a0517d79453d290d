#pragma once

#include "platform/ui/Layer.h"

// The in-view picture preview: a plain layer whose contents are the picture.
class ZKLiteralImageLayer : public platform::Layer {};
