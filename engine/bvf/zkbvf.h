// BVF and database-backed content. Added to as the layer is built.
#pragma once

#include "engine/bvf/bvf_10_commands.h"
#include "engine/bvf/bvf_15_records.h"
#include "engine/bvf/bvf_20_directory.h"
#include "engine/bvf/bvf_30_reader_styles.h"
#include "engine/bvf/bvf_40_database.h"
#include "engine/bvf/bvf_50_image_books.h"
