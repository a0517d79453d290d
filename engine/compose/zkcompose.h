// Engine composition, selection and paging. Records are added here as their
// layer is built.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

struct DocumentRecord;  // the open book of a viewer
struct StyleState;      // style entry pushed by every element start
struct LineRecord;      // one composed line
struct ZkList;          // the composition layer's lists (resources, fonts)
struct ResourceRef;     // a cached image or glyph resource
struct MigImage;        // a tiled image

// Drops one reference of a resource through a document's resource list.
int lay_resource_release(ZkEngineContext* ctx, ZkList* list, ResourceRef* resource);
// Frees a tiled image.
int lay_mig_free(ZkEngineContext* ctx, MigImage* image);
// The resource list of a document (provisional until the document record
// is built here).
ZkList* lay_doc_resource_list(DocumentRecord* document);
// Detaches the loaded resources at the lowest loaded level when it is
// below the given one; out = 1 when something was evicted. 0 or -255.
int lay_resource_min_level(ZkEngineContext* ctx, ZkList* list, int32_t level, uint32_t* out);
// The path of the opened book (provisional until the document record is
// built here).
const uint16_t* lay_doc_path(DocumentRecord* document);
