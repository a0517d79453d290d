// Engine page objects, media and drawing.
#pragma once

#include "engine/objects/obj_10_common.h"
#include "engine/objects/obj_15_binary_files.h"
#include "engine/objects/obj_20_layered.h"
#include "engine/objects/obj_25_draw_requests.h"
#include "engine/objects/obj_30_flow_ops.h"
#include "engine/objects/obj_35_drawing.h"
#include "engine/objects/obj_40_paging.h"
#include "engine/objects/obj_45_binary_structure.h"
#include "engine/objects/obj_50_page_objects.h"
#include "engine/objects/obj_55_regions.h"
#include "engine/objects/obj_60_text_flows.h"
#include "engine/objects/obj_65_animated.h"
#include "engine/objects/obj_70_search.h"
#include "engine/objects/obj_75_transitions.h"
#include "engine/objects/obj_80_page_actions.h"
