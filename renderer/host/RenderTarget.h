// The record whose address the binding hands to the engine as the content's
// user data; the engine passes it back to every host function.
#pragma once

#include <cstdint>

namespace platform {
class BitmapContext;
class GraphicsContext;
}  // namespace platform

class RenderHost;
class MyBase;
class UTx_AsyncDecodeImageData;

struct RenderTarget {
  // The page bitmap: first memory row is the page's top row; its transform
  // starts as a vertical flip, so user space is the engine's (y down).
  // Null while the host has no page.
  platform::BitmapContext* context = nullptr;
  RenderHost* owner = nullptr;
  void* binding = nullptr;  // the book's binding object
  MyBase* hostObject = nullptr;
  // The 8-bit colours the binding gave the engine (text, background,
  // marker) as 0xFFRRGGBB, 0 for none: the engine carries colours as
  // 5-6-5, and a colour it draws with comes back as the one it was made of.
  uint32_t givenColours[3] = {};

  // Where drawing goes (the canvas interpreter draws here too); null
  // without a page.
  platform::GraphicsContext* graphicsContext() const;
};

// The render target of a drawing holder (the address of a record whose
// first member is the target's address); null when either is missing.
RenderTarget* xsw_target_of_holder(const void* holder);

// A 5-6-5 drawing colour as 0xFFRRGGBB: the given colour it was made of
// when there is one, else each channel scaled to the full 0..255 range
// (31 and 63 become 255).
uint32_t xsw_host_colour(const RenderTarget* target, uint16_t colour);
// Remembers the colour the binding gives the engine in slot 0 (text), 1
// (background) or 2 (marker).
void xsw_host_give_colour(RenderTarget* target, int slot, uint8_t red, uint8_t green, uint8_t blue);

// Accessors of the target, for the host functions and the binding.
platform::BitmapContext* xsw_host_context(const RenderTarget* target);
// Stores the host object into out.
void xsw_host_decoder(const RenderTarget* target, MyBase** out);
MyBase* xsw_host_object(const RenderTarget* target);
RenderHost* xsw_host_owner(const RenderTarget* target);
void* xsw_host_binding(const RenderTarget* target);
void xsw_host_add_job(RenderTarget* target, UTx_AsyncDecodeImageData* job);
// Removes the first equal entry of the pending jobs; nothing when absent.
void xsw_host_remove_job(RenderTarget* target, UTx_AsyncDecodeImageData* job);
void xsw_host_add_finished(RenderTarget* target, UTx_AsyncDecodeImageData* job);
uint32_t xsw_host_get_text_mark(const RenderTarget* target);
void xsw_host_set_text_mark(RenderTarget* target, uint32_t value);
uint32_t xsw_host_get_text_hold(const RenderTarget* target);
void xsw_host_set_text_hold(RenderTarget* target, uint32_t value);
