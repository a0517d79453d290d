// Engine markup and document model: element handlers, section items, the
// document text model and the user-data file. Added to as the layer is built.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

struct SectionItem;  // one section of a document
struct ContentNode;  // content node of a line body
struct RunList;      // line body
