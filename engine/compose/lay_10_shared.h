// Small records the document holds: ratios, resource references, redraw
// switches, byte buffers and the page history header.
#pragma once

#include <cstdint>

#include "engine/zkengine.h"

struct StyleState;   // style entry pushed by every element start
struct CharRange;
struct LineRecord;   // one composed line
struct SectionItem;  // engine/markup/zkmarkup.h
struct TiledImage;   // a tiled image

struct ZkRatio {
  int32_t num;
  int32_t den;
};

// A shared reference to an image, glyph or object resource of the book,
// with its decoded bitmap once loaded.
struct ResourceRef {
  char* name;
  uint8_t kind;  // 0 image, 1 glyph, 2 object (JPEG data), ...
  int32_t spare;
  ZkRatio ratio_a;
  ZkRatio ratio_b;
  // The decoded bitmap; key -1 while the host is still decoding it.
  BlendBuffer* data;
  // The reference of natural size that this one scales; it receives the
  // decoded pixels when there is one.
  ResourceRef* base;
  int16_t width;
  int16_t height;
  int32_t refcount;
  int32_t key_b;
  uint8_t flags;
  uint8_t info_a;
  uint8_t info_b;
  uint8_t opaque;
  int32_t key_a;
  int16_t level;   // cache level 0..3; 3 = on the displayed page, an object resource
  int32_t status;  // 0, -17 out of memory, -249 cannot be decoded (never tried again)
  int32_t kept;    // 1 while a host job holds the resource
  void* job;       // the host's decode info (XswDecodeInfo)
  // The encoded bytes from the system allocator, freed by the unload.
  uint8_t* pixels;
  int32_t job_word;
  void* user_data;
  void* spare_ptr;
  // Decode bookkeeping.
  uint32_t session;      // the document's decode session when the job started
  int32_t full_width;
  int32_t full_height;
  uint16_t max_width;    // the box a reduced copy is decoded into
  uint16_t max_height;
  uint8_t shared_pixels; // data is the base's former buffer
  uint8_t depth;
  uint8_t state;         // 0 idle, 1 submitted, 2 finished
  uint32_t data_size;    // bytes at pixels
  uint32_t ticket;
};

// The record of redraw switches of a document.
struct RedrawState {
  int32_t drawing_enabled;
};

struct NavRecord;
struct HistoryNode;
struct PlacementSettings;
struct SearchPage;

// A growable byte buffer.
struct BufferRecord {
  uint8_t* data;  // pool block
  int64_t size;   // capacity
  int64_t used;
};

// The page history header of a document: entries from oldest to newest.
struct PageHistory {
  int32_t count;
  HistoryNode* first;
  HistoryNode* last;
  HistoryNode* current;
};
