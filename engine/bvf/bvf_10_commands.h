// The command entries of database-backed and image-book content objects.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

struct BvfContainer;   // one open BVF container
struct BvfStateBlock;  // per-context BVF state

struct DocumentRecord;
struct EngineContentObject;

// The command tables of image-book objects of kinds 1 and 3.
int32_t bvf_cmd_kind1(EngineContentObject* object, uint16_t command, void* argument, void* out,
                      void* second_argument);
int32_t bvf_cmd_kind3(EngineContentObject* object, uint16_t command, void* argument, void* out,
                      void* second_argument);
// Serves a command of a database-backed content object (mode word 1).
int32_t bvf_cmd_dispatch(EngineContentObject* object, uint16_t command, void* argument, void* out,
                         void* second_argument);
// The page-state notification of database-backed content, in place of
// the ordinary follow-up.
int32_t bvf_cmd_notify(EngineContentObject* object);
// Redraw of a database-kind section; object_variant for a record whose
// object flag is set.
int bvf_db_redraw(ZkEngineContext* ctx, DocumentRecord* document, int object_variant);
struct BookmarkEntry;
// Fills a bookmark entry of a database book; 0 ok.
int bvf_bookmark_fill(ZkEngineContext* ctx, DocumentRecord* document, BookmarkEntry* entry);
// The direction member of a database-backed document's first part (0 when
// none is set); has_parts 0 when the part list is missing or empty. 0, or
// -255 when the list has entries but the first is missing.
int bvf_db_part_direction(ZkEngineContext* ctx, DocumentRecord* document, uint32_t* has_parts, uint16_t* direction);
