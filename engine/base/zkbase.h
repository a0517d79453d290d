// Engine base layer: memory pool, pointer arrays and element stacks,
// null-safe string functions, byte buffers, encoding conversion and the
// markup scanner. Every function that may allocate takes the engine
// context first.
#pragma once

#include "engine/base/eng_10_pool.h"
#include "engine/base/eng_15_strings.h"
#include "engine/base/eng_20_markup.h"
#include "engine/base/eng_25_files.h"
#include "engine/base/eng_30_open.h"
#include "engine/base/eng_35_key_index.h"
#include "engine/base/eng_40_pixels.h"
#include "engine/base/eng_45_records.h"
#include "engine/base/eng_50_flows.h"
#include "engine/base/eng_55_blocks.h"
#include "engine/base/eng_60_fonts.h"
#include "engine/base/eng_65_images.h"
#include "engine/base/eng_70_style.h"
#include "engine/base/eng_75_drawing.h"
#include "engine/base/eng_80_book_state.h"
