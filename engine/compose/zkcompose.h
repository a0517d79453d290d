// Engine composition, selection and paging. Records are added here as their
// layer is built.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

struct DocumentRecord;  // the open book of a viewer
struct StyleState;      // style entry pushed by every element start
struct LineRecord;      // one composed line
