// The host's canvas script entry: draws a script into the page of the
// render target that the holder points at.
#include "engine/zkhost.h"
#include "renderer/host/CanvasGraphics.h"
#include "renderer/host/CanvasScript.h"
#include "renderer/host/RenderTarget.h"

int32_t xsw_run_canvas_script(char* script, void* holder) {
  RenderTarget* target = xsw_target_of_holder(holder);
  platform::GraphicsContext* page = target ? target->graphicsContext() : nullptr;
  if (!page) return -255;
  CanvasGraphics out(*page);
  return zk_canvas_script_run(script, out);
}
