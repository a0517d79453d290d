// BVF and database-backed content. Added to as the layer is built.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

struct BvfContainer;   // one open BVF container
struct BvfStateBlock;  // per-context BVF state

struct DocumentRecord;
struct EngineContentObject;

// Serves a command of a database-backed content object (mode word 1).
int32_t bvf_cmd_dispatch(EngineContentObject* object, uint16_t command, void* argument, void* out,
                         void* second_argument);

// Redraw of a database-kind section; object_variant for a record whose
// object flag is set.
int bvf_db_redraw(ZkEngineContext* ctx, DocumentRecord* document, int object_variant);
// Opens the database part (flag 1) or the EPUB part (flag 0) of a book; 0 ok.
int bvf_part_open(ZkEngineContext* ctx, DocumentRecord* document, int database);
struct BookmarkEntry;
// Fills a bookmark entry of a database book; 0 ok.
int bvf_bookmark_fill(ZkEngineContext* ctx, DocumentRecord* document, BookmarkEntry* entry);
// The direction member of a database-backed document's first part (0 when
// none is set); has_parts 0 when the part list is missing or empty. 0, or
// -255 when the list has entries but the first is missing.
int bvf_db_part_direction(ZkEngineContext* ctx, DocumentRecord* document, uint32_t* has_parts, uint16_t* direction);
