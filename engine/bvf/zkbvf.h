// BVF and database-backed content. Added to as the layer is built.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

struct BvfContainer;   // one open BVF container
struct BvfStateBlock;  // per-context BVF state
