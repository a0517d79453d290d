// Engine composition, selection and paging. Records are declared with the
// fields the lower layers use; the composition layer adds the rest as it is
// built.
#pragma once

#include "engine/compose/lay_10_shared.h"
#include "engine/compose/lay_15_document.h"
#include "engine/compose/lay_20_lines.h"
#include "engine/compose/lay_25_regions.h"
#include "engine/compose/lay_30_resources.h"
#include "engine/compose/lay_35_records_ops.h"
#include "engine/compose/lay_40_region_ops.h"
#include "engine/compose/lay_45_line_building.h"
#include "engine/compose/lay_50_placement.h"
#include "engine/compose/lay_55_plain_text.h"
#include "engine/compose/lay_60_resource_cache.h"
#include "engine/compose/lay_65_host_objects.h"
#include "engine/compose/lay_70_view_pages.h"
#include "engine/compose/lay_75_selection.h"
