// Services of the open road that no command calls yet: the viewer's stop
// request, the page width of one line's box and the panel's renewal.
#pragma once

#include <cstdint>

struct ZkEngineContext;
struct ViewerRecord;
struct DocumentRecord;
struct EngineContentObject;

// Stores the viewer's stop-request word (1: the host asks the engine to
// stop) and clears its abort flag and error word; -254 for a non-view.
int32_t cmd_set_stop_request(ZkEngineContext* ctx, ViewerRecord* viewer, int32_t value);
// The current section item's page width in the document's writing mode
// (the extent of one line's box); 0 without a current item.
int32_t cmd_page_width(ZkEngineContext* ctx, const DocumentRecord* document);
// Frees the object's information panel and makes an empty one; -3 for a
// null object, when the old one cannot be freed (it stays) or when the new
// one cannot be made.
int32_t cmd_obj_panel_renew(EngineContentObject* object);
