// Engine markup and document model: element handlers, section items, the
// document text model and the user-data file. Added to as the layer is built.
#pragma once

#include "engine/markup/mk_10_nodes.h"
#include "engine/markup/mk_20_sections.h"
#include "engine/markup/mk_30_elements.h"
#include "engine/markup/mk_40_items_search.h"
#include "engine/markup/mk_50_node_ops.h"
#include "engine/markup/mk_60_text_parse.h"
#include "engine/markup/mk_70_lengths_paragraphs.h"
#include "engine/markup/mk_75_glyphs_objects.h"
#include "engine/markup/mk_80_userdata.h"
