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
