// Releasing resources and tiled images, section redraws, line rebuilds, and
// the anchor nodes of a flow.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

// Drops one reference of a resource through a document's resource list.
int lay_resource_release(ZkEngineContext* ctx, ZkList* list, ResourceRef* resource);
// Frees a reference (without keep, one still held gives -255).
int lay_resource_free(ZkEngineContext* ctx, ResourceRef* resource, int keep);
// Drops the decoded bitmap.
int lay_resource_detach(ZkEngineContext* ctx, ResourceRef* resource);
// Cancels a pending host job, frees it and the encoded bytes.
int lay_resource_unload(ZkEngineContext* ctx, ResourceRef* resource);
// Turns decoded pixels into the resource's bitmap; null on failure.
BlendBuffer* lay_resource_load(ZkEngineContext* ctx, ResourceRef* resource, void* handle);
// Fills the layers with a 5-6-5 colour.
int lay_layerset_apply_color(ZkEngineContext* ctx, void* layers, uint16_t colour);
// Frees a tiled image.
int lay_mig_free(ZkEngineContext* ctx, TiledImage* image);
// Detaches the loaded resources at the lowest loaded level when it is
// below the given one; out = 1 when something was evicted. 0 or -255.
int lay_resource_min_level(ZkEngineContext* ctx, ZkList* list, int32_t level, uint32_t* out);
// Page renders: the displayed page's references drop from level 3 to 1 and
// the flow kind marks again what it keeps (before every render).
int lay_resource_levels_reset(ZkEngineContext* ctx, SectionItem* item, ZkList* list, void* arg);
// Redraws of a fixed-layout section and of an object section.
int lay_redraw_fixed_section(ZkEngineContext* ctx, DocumentRecord* document);
int lay_redraw_object_section(ZkEngineContext* ctx, DocumentRecord* document);
// Rebuilds a line's runs before a redraw; lays the line out again after it.
int lay_line_rebuild(ZkEngineContext* ctx, LineRecord* line);
int lay_line_relayout(ZkEngineContext* ctx, DocumentRecord* document, LineRecord* line);
int lay_layer_set_free(ZkEngineContext* ctx, void* layers);
int lay_objplace_clear(ZkEngineContext* ctx, DocumentRecord* document, void* placement);
// Empties a placement's entries (their lines are going); the boxes stay.
int lay_objplace_empty(ZkEngineContext* ctx, DocumentRecord* document, void* placement);
// Tiled images: read the header (0, or -194 / -20 / -17 / -255), load,
// cache level, loaded test, the tile under a point, detach.
int lay_mig_read(ZkEngineContext* ctx, DocumentRecord* document, const char* name, const int16_t* box, int fit,
                 TiledImage** out);
int lay_tiles_load(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* document, const ZkRect16* rect);
int lay_tiles_set_level(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* document, const ZkRect16* rect,
                        int32_t level);
int lay_tiles_all_loaded(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* document, const ZkRect16* rect,
                         uint32_t* out);
int lay_tiles_first(ZkEngineContext* ctx, TiledImage* image, DocumentRecord* document, const ZkRect16* rect,
                    ResourceRef** out_tile, ZkPoint16* out_origin);
int lay_tiles_detach(ZkEngineContext* ctx, TiledImage* image);
// The size of a tiled image (width, height).
int lay_mig_size(const TiledImage* image, int32_t* width, int32_t* height);
// The shared reference showing a resource at a size; null on failure.
ResourceRef* lay_imageref_create(ZkEngineContext* ctx, ZkList* list, const char* name, uint8_t kind, int16_t width,
                                 int16_t height, int32_t key_a, uint8_t flags, int32_t key_b);

struct BlockRecord;
// Composition of flows: the colour triple of a layer set; whether the floating
// regions leave the page full (1).
int lay_layerset_colours(ZkEngineContext* ctx, void* layers, uint32_t* out_triple);
int lay_float_page_full(ZkEngineContext* ctx, CompositionState* state);
// 1 when a line holds a single object; scales a page's object to fit it
// (fit-scale, scaled image references); runs object placement again.
int lay_line_is_object(ZkEngineContext* ctx, const LineRecord* line);
int lay_page_fit_object(ZkEngineContext* ctx, DocumentRecord* document, CompositionState* state);
int lay_objplace_run(ZkEngineContext* ctx, DocumentRecord* document, void* placement);

struct AnchorNode;
struct ZkContentHeader;
// The anchor node of an id in a flow (loaded from the anchor table when
// needed): 0 with the node or null; -255 for a null flow, id 0 or a failed
// load.
int lay_object_lookup(ZkEngineContext* ctx, ZkContentHeader* flow, int32_t id, AnchorNode** out);

// Hands a node to the flow's node register, which owns it from then on
// (the node stays unregistered when a cell cannot be had).
void lay_chain_append(ZkEngineContext* ctx, ZkFlowRecord* source, void* node);
