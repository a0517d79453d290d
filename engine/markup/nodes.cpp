// Content nodes of the composed text: the nine kinds, their releases, text
// runs and their splitting, groups and the text export.
#include <cstring>

#include "engine/bvf/zkbvf.h"
#include "engine/command/zkcommand.h"
#include "engine/compose/zkcompose.h"
#include "engine/markup/zkmarkup.h"
#include "engine/objects/zkobjects.h"
#include "engine/zkengine.h"

namespace {

ZkMemPool* pool_of(ZkEngineContext* ctx) {
  return &ctx->globals->pool;
}

// The allocation size for each kind. 0 stands for an unknown kind and makes doc_node_new refuse
// it, so a new kind has to be added here and in the slot functions below.
uint32_t node_size(int32_t kind) {
  switch (kind) {
    case NODE_CHAR:
      return sizeof(CharNode);
    case NODE_TEXT_RUN:
      return sizeof(TextRunNode);
    case NODE_OBJECT:
      return sizeof(ObjectNode);
    case NODE_IMAGE:
    case NODE_IMAGE_STATE:
      return sizeof(ImageNode);
    case NODE_SPACER:
      return sizeof(SpacerNode);
    case NODE_GROUP:
    case NODE_RUBY:
      return sizeof(GroupNode);
    case NODE_MEDIA:
      return sizeof(MediaNode);
    default:
      return 0;
  }
}

// Gives the address of the style pointer, not its value, so that callers can replace or clear it.
// Null means that the kind holds no style, or that the node itself is null.
FontRecord** style_slot(ContentNode* node) {
  switch (node ? node->kind : 0) {
    case NODE_CHAR:
      return &reinterpret_cast<CharNode*>(node)->style;
    case NODE_TEXT_RUN:
      return &reinterpret_cast<TextRunNode*>(node)->style;
    case NODE_IMAGE:
    case NODE_IMAGE_STATE:
      return &reinterpret_cast<ImageNode*>(node)->style;
    case NODE_GROUP:
    case NODE_RUBY:
      return &reinterpret_cast<GroupNode*>(node)->style;
    default:
      return nullptr;
  }
}

// Media nodes are read through ObjectNode here, so the resource field must lie at the same place
// in both records.
ResourceRef** resource_slot(ContentNode* node) {
  switch (node ? node->kind : 0) {
    case NODE_OBJECT:
    case NODE_MEDIA:
      return &reinterpret_cast<ObjectNode*>(node)->resource;
    case NODE_IMAGE:
    case NODE_IMAGE_STATE:
      return &reinterpret_cast<ImageNode*>(node)->resource;
    case NODE_SPACER:
      return &reinterpret_cast<SpacerNode*>(node)->resource;
    default:
      return nullptr;
  }
}

// Drops one reference of a shared font; the last one through the
// document's font list when the font is listed there.
int style_release(ZkEngineContext* ctx, FontRecord* font) {
  if (!font) return ZK_OK;
  // While others still hold the font, only the count drops. The last reference is not counted down
  // here but left to the release call that follows.
  if (font->refcount > 1) {
    --font->refcount;
    return ZK_OK;
  }
  DocumentRecord* d = eng_current_document(ctx);
  if (d && eng_list_find_data(ctx, &d->fonts, font)) return lay_font_release(ctx, &d->fonts, font);
  return eng_font_unref(ctx, font, nullptr);
}

int resource_release(ZkEngineContext* ctx, ResourceRef* resource) {
  if (!resource) return ZK_OK;
  DocumentRecord* d = eng_current_document(ctx);
  if (d && eng_list_find_data(ctx, &d->resources, resource))
    return lay_resource_release(ctx, &d->resources, resource);
  // A resource that is not in the current document's list is only counted down, and never below
  // zero.
  if (resource->refcount > 0) --resource->refcount;
  return ZK_OK;
}

// A child that fails to free does not stop the loop. The others are still freed and the failure is
// reported at the end.
int free_children(ZkEngineContext* ctx, ZkPtrArray* list) {
  int r = ZK_OK;
  for (uint32_t i = 0; list->items && i < list->count; ++i)
    if (doc_node_free(ctx, static_cast<ContentNode*>(list->items[i])) != ZK_OK) r = ZK_ERR_GENERAL;
  list->count = 0;
  eng_ptrarray_free(ctx, list);
  return r;
}

// The destroy callback that init_kind installs in each node. It releases what the node holds but
// not the node's own memory, which doc_node_free and doc_node_new return to the pool afterwards.
// Errors are collected, so one failed release does not keep the rest from running.
int destroy_node(ZkEngineContext* ctx, void* record) {
  auto* node = static_cast<ContentNode*>(record);
  int r = ZK_OK;
  if (FontRecord** s = style_slot(node); s && *s) {
    if (style_release(ctx, *s) != ZK_OK) r = ZK_ERR_GENERAL;
    *s = nullptr;
  }
  if (ResourceRef** res = resource_slot(node); res && *res) {
    if (resource_release(ctx, *res) != ZK_OK) r = ZK_ERR_GENERAL;
    *res = nullptr;
  }
  switch (node->kind) {
    case NODE_TEXT_RUN: {
      auto* run = reinterpret_cast<TextRunNode*>(node);
      if (run->glyphs) eng_pool_free(pool_of(ctx), run->glyphs);
      run->glyphs = nullptr;
      run->glyph_count = 0;
      break;
    }
    case NODE_GROUP:
    case NODE_RUBY: {
      auto* g = reinterpret_cast<GroupNode*>(node);
      if (free_children(ctx, &g->children) != ZK_OK) r = ZK_ERR_GENERAL;
      if (node->kind == NODE_RUBY && free_children(ctx, &g->ruby) != ZK_OK) r = ZK_ERR_GENERAL;
      break;
    }
    case NODE_MEDIA: {
      auto* m = reinterpret_cast<MediaNode*>(node);
      // 0xFFFF means that no timer is running. Any other value is stopped here, before the frames
      // and the name are released.
      if (m->timer != 0xFFFF) cmd_timer_stop_in(ctx, m->timer);
      m->timer = 0xFFFF;
      for (uint32_t i = 0; m->frames.items && i < m->frames.count; ++i)
        eng_pool_free(pool_of(ctx), m->frames.items[i]);
      m->frames.count = 0;
      eng_ptrarray_free(ctx, &m->frames);
      eng_bytebuf_release(ctx, &m->name);
      DocumentRecord* d = eng_current_document(ctx);
      if (d) {
        for (uint32_t i = 0; i < d->media_list.count; ++i)
          if (d->media_list.items[i] == m) {
            eng_array_remove_at(&d->media_list, i);
            break;
          }
      }
      // A media node begins with the object's fields, so the object case finishes its release.
      [[fallthrough]];
    }
    case NODE_OBJECT: {
      auto* o = reinterpret_cast<ObjectNode*>(node);
      // The shared block is counted by the objects that use it: at a count of 2 the first release
      // leaves 1, and the second frees the block.
      if (o->shared && --o->shared->count <= 0) eng_pool_free(pool_of(ctx), o->shared);
      o->shared = nullptr;
      // The alternative source's run belongs to its object.
      if (o->pointer_b && doc_node_free(ctx, static_cast<ContentNode*>(o->pointer_b)) != ZK_OK) r = ZK_ERR_GENERAL;
      o->pointer_b = nullptr;
      break;
    }
    default:
      break;
  }
  return r;
}

// Sets the common defaults, then those of the kind. The order matters, because doc_node_base_init
// clears the whole base and would wipe the kind and the destroy callback if it ran later.
int init_kind(ZkEngineContext* ctx, ContentNode* node, int32_t kind) {
  if (doc_node_base_init(node) != ZK_OK) return ZK_ERR_ARGUMENT;
  eng_record_set_type(node, kind, destroy_node);
  switch (kind) {
    case NODE_SPACER: {
      auto* s = reinterpret_cast<SpacerNode*>(node);
      // The same "not placed" value that the base gives its two offsets.
      for (int16_t& b : s->box) b = static_cast<int16_t>(0x8000);
      break;
    }
    case NODE_GROUP:
    case NODE_RUBY: {
      auto* g = reinterpret_cast<GroupNode*>(node);
      if (eng_ptrarray_init(ctx, &g->children, 0, 3) != ZK_OK) return ZK_ERR_NO_MEMORY;
      // Only a ruby group has the second list, and destroy_node frees it only for that kind.
      if (kind == NODE_RUBY && eng_ptrarray_init(ctx, &g->ruby, 0, 3) != ZK_OK) return ZK_ERR_NO_MEMORY;
      break;
    }
    case NODE_MEDIA: {
      auto* m = reinterpret_cast<MediaNode*>(node);
      if (eng_ptrarray_init(ctx, &m->frames, 4, 2) != ZK_OK) return ZK_ERR_NO_MEMORY;
      m->word_b = -1;
      m->state = 1;
      m->timer = 0xFFFF;
      break;
    }
    default:
      break;
  }
  return ZK_OK;
}

int16_t add16(int32_t a, int32_t b) {
  return eng_saturate16(int64_t(a) + b);
}

// The end of the last glyph, so a last glyph at 60 with an advance of 12 gives 72. Glyph positions
// must already be relative to the run's start, otherwise the extent includes the distance to it.
int16_t run_extent(const TextRunNode* run) {
  if (run->glyph_count <= 0) return 0;
  const GlyphEntry& end = run->glyphs[run->glyph_count - 1];
  return add16(end.inline_pos, end.advance);
}

}  // namespace

// The values that are not zero are markers: -1 for a start or extent that is not known, 0x8000 for
// an offset not yet placed, and 1 for a colour that is not set on the node itself.
int doc_node_base_init(ContentNode* node) {
  if (!node) return ZK_ERR_ARGUMENT;
  std::memset(node, 0, sizeof *node);
  node->start = -1;
  node->inline_offset = static_cast<int16_t>(0x8000);
  node->cross_offset = static_cast<int16_t>(0x8000);
  node->inline_extent = -1;
  node->cross_extent = -1;
  node->extent_c = -1;
  node->extent_d = -1;
  node->colour = 1;
  node->background_colour = 1;
  return ZK_OK;
}

ContentNode* doc_node_new(ZkEngineContext* ctx, int32_t kind) {
  uint32_t size = node_size(kind);
  if (!size || !ctx || !ctx->globals) return nullptr;
  auto* node = static_cast<ContentNode*>(eng_record_alloc(ctx, size));
  if (!node) return nullptr;
  // Clears the fields beyond the base too, so that pointers which init_kind does not reach are
  // null when destroy_node looks at them.
  std::memset(node, 0, size);
  if (int r = init_kind(ctx, node, kind); r != ZK_OK) {
    if (r == ZK_ERR_NO_MEMORY) ctx->globals->last_error = ZK_ERR_NO_MEMORY;
    destroy_node(ctx, node);
    eng_pool_free(pool_of(ctx), node);
    return nullptr;
  }
  return node;
}

// Frees a node with all it holds; null is accepted and does nothing. A missing or failed destroy
// callback is reported as an error, but the node's memory is returned all the same, so the caller
// must not use the node again whatever the result.
int doc_node_free(ZkEngineContext* ctx, ContentNode* node) {
  if (!node) return ZK_OK;
  if (!ctx || !ctx->globals) return ZK_ERR_GENERAL;
  int r = node->destroy && node->destroy(ctx, node) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
  // The chain must not point at a freed node.
  for (RefNode168* c = node->chain; c; c = c->next) {
    if (c->start_run == node) c->start_run = nullptr;
    if (c->end_run == node) c->end_run = nullptr;
  }
  // Gives up this node's hold on the chain. doc_run_split lets two runs share one chain, each with
  // its own count.
  if (node->chain && bvf_chain_node_release(ctx, node->chain, nullptr) != 0) r = ZK_ERR_GENERAL;
  node->chain = nullptr;
  eng_pool_free(pool_of(ctx), node);
  return r;
}

// Works for any kind that has a style slot, not only for text runs. The node holds one reference
// to its font.
int doc_run_set_font(ZkEngineContext* ctx, ContentNode* run, FontRecord* font) {
  FontRecord** slot = style_slot(run);
  if (!ctx || !ctx->globals || !slot || !font) return ZK_ERR_GENERAL;
  // Setting the same font again must not add a reference, because the node would still release
  // only one.
  if (*slot == font) return ZK_OK;
  // The new font is counted before the old one is released, so the slot never holds a font without
  // a reference.
  ++font->refcount;
  FontRecord* old = *slot;
  *slot = font;
  return style_release(ctx, old) == ZK_OK ? ZK_OK : ZK_ERR_GENERAL;
}

ContentNode* doc_record_list_get(const ContentNode* group, int32_t index) {
  if (!group || (group->kind != NODE_GROUP && group->kind != NODE_RUBY)) return nullptr;
  return static_cast<ContentNode*>(doc_list_get(&reinterpret_cast<const GroupNode*>(group)->children, index));
}

void* doc_list_get(const ZkPtrArray* list, int32_t index) {
  // The sign is tested before the cast, as a negative index would turn into a large unsigned
  // number.
  if (!list || !list->items || index < 0 || static_cast<uint32_t>(index) >= list->count) return nullptr;
  return list->items[index];
}

// Gives the text position of an item. For a run it is the run's start plus the glyph's offset; for
// a group it is the child's start, or the group's own when the index is negative. The remaining
// kinds ignore the index.
int doc_node_position_of(const ContentNode* node, int32_t index, int32_t* out) {
  if (!node || !out) return ZK_ERR_GENERAL;
  switch (node->kind) {
    case NODE_TEXT_RUN: {
      auto* run = reinterpret_cast<const TextRunNode*>(node);
      if (index < 0 || index >= run->glyph_count || !run->glyphs) return ZK_ERR_GENERAL;
      *out = run->base.start + run->glyphs[index].text_offset;
      return ZK_OK;
    }
    case NODE_GROUP:
    case NODE_RUBY: {
      if (index < 0) {
        *out = node->start;
        return ZK_OK;
      }
      const ContentNode* child = doc_record_list_get(node, index);
      if (!child) return ZK_ERR_GENERAL;
      *out = child->start;
      return ZK_OK;
    }
    case NODE_CHAR:
    case NODE_OBJECT:
    case NODE_IMAGE:
    case NODE_SPACER:
    case NODE_IMAGE_STATE:
    case NODE_MEDIA:
      *out = node->start;
      return ZK_OK;
    default:
      return ZK_ERR_GENERAL;
  }
}

int doc_node_colour(const ContentNode* node, uint32_t* out) {
  if (!node || !out) return ZK_ERR_GENERAL;
  // 1 means that the node has no colour of its own, and the style's text colour is used. A node
  // therefore cannot ask for the value 1 itself.
  if (node->colour != 1) {
    *out = static_cast<uint32_t>(node->colour);
    return ZK_OK;
  }
  const FontRecord* s = doc_node_style(node);
  if (!s) return ZK_ERR_GENERAL;
  // Packs 8-bit components into 5, 6 and 5 bits. Red 0xFF, green 0x80 and blue 0x10 give 0xF800,
  // 0x0400 and 0x0002, together 0xFC02.
  uint32_t r = s->text_colour[0], g = s->text_colour[1], b = s->text_colour[2];
  *out = ((r << 8) & 0xF800) | ((g << 3) & 0x07E0) | (b >> 3);
  return ZK_OK;
}

// Fills a run from the glyph records first to last, both included and lying in one array. Both
// pointers must be given or both be null; two null pointers mark the run as having no text
// position.
int doc_run_create(ZkEngineContext* ctx, TextRunNode* run, const GlyphRecord* first,
                   const GlyphRecord* last) {
  if (!ctx || !ctx->globals || !run || run->base.kind != NODE_TEXT_RUN || (!first) != (!last) ||
      (first && last < first))
    return ZK_ERR_GENERAL;
  if (!first) {
    run->base.start = -1;
    run->first_pos = -1;
    return ZK_OK;
  }
  int64_t count = last - first + 1;
  // Keeps the byte size of the array within 32 bits, so the cast in the allocation below cannot
  // cut it short.
  if (count > INT32_MAX / int64_t(sizeof(GlyphEntry))) return ZK_ERR_GENERAL;
  auto* glyphs =
      static_cast<GlyphEntry*>(eng_record_alloc(ctx, static_cast<uint32_t>(count * sizeof(GlyphEntry))));
  if (!glyphs) return ZK_ERR_NO_MEMORY;
  int16_t height = 0;
  for (int64_t i = 0; i < count; ++i) {
    const GlyphRecord& g = first[i];
    // Inline and text positions are stored relative to the first glyph, which lets the run move by
    // changing only its base.
    glyphs[i] = GlyphEntry{static_cast<int16_t>(g.code),
                           static_cast<int16_t>(g.inline_pos - first->inline_pos),
                           eng_saturate16(int64_t(g.position) - first->position),
                           g.advance,
                           static_cast<int16_t>(g.sideways ? 2 : 0),
                           g.width,
                           g.height,
                           0,
                           1,
                           1};
    if (g.height > height) height = g.height;
    // Taken once, from the first upright glyph with a code above 0x7E. A value that is already
    // non-zero is kept.
    if (!run->first_cross_advance && !g.sideways && g.code > 0x7E) run->first_cross_advance = g.cross_advance;
  }
  // The old array is freed only now, so a failed allocation leaves the run as it was.
  if (run->glyphs) eng_pool_free(pool_of(ctx), run->glyphs);
  run->glyphs = glyphs;
  run->glyph_count = static_cast<int32_t>(count);
  run->first_pos = first->position;
  run->base.start = first->position;
  // From the first glyph's position to the end of the last glyph's bytes: positions 50 and 58 with
  // a last length of 2 give 10.
  run->base.length = static_cast<int32_t>(int64_t(last->position) + last->byte_length - first->position);
  run->base.inline_extent = run_extent(run);
  run->base.cross_extent = height;
  return ZK_OK;
}

// Cuts the run before the given glyph and returns the rest as a new run, which the caller owns and
// must put into a list or free. An index of -1 returns a full copy and leaves the run unchanged.
// The cut must leave at least one glyph on each side.
TextRunNode* doc_run_split(ZkEngineContext* ctx, TextRunNode* run, int32_t index) {
  if (!ctx || !ctx->globals || !run || run->base.kind != NODE_TEXT_RUN || !run->glyphs) return nullptr;
  bool copy = index == -1;
  if (!copy && (index <= 0 || index >= run->glyph_count)) return nullptr;
  int32_t from = copy ? 0 : index;
  int32_t n = run->glyph_count - from;
  auto* piece = reinterpret_cast<TextRunNode*>(doc_node_new(ctx, NODE_TEXT_RUN));
  if (!piece) return nullptr;
  piece->glyphs =
      static_cast<GlyphEntry*>(eng_record_alloc(ctx, static_cast<uint32_t>(n) * sizeof(GlyphEntry)));
  if (!piece->glyphs || (run->style && doc_run_set_font(ctx, &piece->base, run->style) != ZK_OK)) {
    doc_node_free(ctx, &piece->base);
    return nullptr;
  }
  std::memcpy(piece->glyphs, run->glyphs + from, static_cast<size_t>(n) * sizeof(GlyphEntry));
  piece->glyph_count = n;
  // The whole base is copied from the source run, so the new node's kind and destroy callback are
  // saved first and put back.
  const ContentNode base = piece->base;
  piece->base = run->base;
  piece->base.kind = base.kind;
  piece->base.destroy = base.destroy;
  piece->origin_flag = run->origin_flag;
  piece->first_pos = run->first_pos;
  if (run->base.chain) {
    // Both runs now point at the same chain, and each will release it when freed, so the count
    // must rise here.
    ++run->base.chain->count;
    piece->base.chain = run->base.chain;
  }
  if (copy) return piece;
  // The piece starts at its first glyph; the run ends where the piece starts.
  const int16_t shift = run->glyphs[from].text_offset;
  // The piece's glyphs are made relative to its own first glyph again. With a run start of 50, a
  // length of 10 and a cut glyph at text offset 4 and inline position 60, the piece starts at 54
  // with length 6, lies 60 further along, and the run keeps length 4.
  const int16_t origin = run->glyphs[from].inline_pos;
  for (int32_t i = 0; i < n; ++i) {
    piece->glyphs[i].text_offset = static_cast<int16_t>(piece->glyphs[i].text_offset - shift);
    piece->glyphs[i].inline_pos = static_cast<int16_t>(piece->glyphs[i].inline_pos - origin);
  }
  piece->first_pos = run->base.start + shift;
  piece->base.start = piece->first_pos;
  piece->base.length = run->base.length - shift;
  piece->base.inline_extent = run_extent(piece);
  if (run->base.inline_offset != static_cast<int16_t>(0x8000))
    piece->base.inline_offset = add16(run->base.inline_offset, origin);
  // The run keeps its array and only lowers the count. This comes after the copying, and before
  // run_extent, which reads the last glyph still counted.
  run->glyph_count = from;
  run->base.length = shift;
  run->base.inline_extent = run_extent(run);
  return piece;
}

// Only an exact glyph start matches. A position inside a character of several bytes gives an
// error, and of several glyphs at one position the lowest index is returned.
int doc_run_find_glyph(const TextRunNode* run, int32_t position, int32_t* out_index) {
  if (!run || !out_index || !run->glyphs) return ZK_ERR_GENERAL;
  for (int32_t i = 0; i < run->glyph_count; ++i)
    if (int64_t(run->base.start) + run->glyphs[i].text_offset == position) {
      *out_index = i;
      return ZK_OK;
    }
  return ZK_ERR_GENERAL;
}

// The selector has to be exactly one of the four values. A combination such as 2049 gives 0, as
// does a node without a style.
int doc_node_style_flag(const ContentNode* node, uint32_t which) {
  const FontRecord* s = doc_node_style(node);
  if (!s) return 0;
  switch (which) {
    case 1:
      return s->flags & 0x0001 ? 1 : 0;
    case 2048:
      return s->flags & 0x0800 ? 1 : 0;
    case 4096:
      return s->flags & 0x1000 ? 1 : 0;
    case 8192:
      return s->flags & 0x2000 ? 1 : 0;
    default:
      return 0;
  }
}

// Only the value 1 asks for the first child; any other value gives the last. A group without
// children, or a node that is no group, answers with its own start.
int32_t doc_group_edge_position(const ContentNode* group, int32_t first) {
  if (!group) return -1;
  if (group->kind != NODE_GROUP && group->kind != NODE_RUBY) return group->start;
  const ZkPtrArray& children = reinterpret_cast<const GroupNode*>(group)->children;
  if (!children.count) return group->start;
  return static_cast<const ContentNode*>(children.items[first == 1 ? 0 : children.count - 1])->start;
}

// The offset is measured from the node's own start, in the same terms as the glyph and child
// positions. An offset that hits nothing still returns ZK_OK, with -1 as the index.
int doc_node_index_at(ZkEngineContext*, const ContentNode* node, int32_t offset, int32_t* out) {
  if (!node || !out) return ZK_ERR_GENERAL;
  *out = -1;
  if (node->kind == NODE_TEXT_RUN) {
    auto* run = reinterpret_cast<const TextRunNode*>(node);
    for (int32_t i = 0; run->glyphs && i < run->glyph_count; ++i) {
      const GlyphEntry& g = run->glyphs[i];
      // The ranges are half-open, so for glyphs covering 0 to 10 and 10 to 20 the offset 10
      // belongs to the second. The loop does not stop at a match, so where items overlap the last
      // one wins.
      if (offset >= g.inline_pos && offset < g.inline_pos + g.advance) *out = i;
    }
  } else if (node->kind == NODE_GROUP || node->kind == NODE_RUBY) {
    const ZkPtrArray& children = reinterpret_cast<const GroupNode*>(node)->children;
    for (uint32_t i = 0; i < children.count; ++i) {
      auto* c = static_cast<const ContentNode*>(children.items[i]);
      if (offset >= c->inline_offset &&
          offset < c->inline_offset + (c->inline_extent > 0 ? c->inline_extent : 0))
        *out = static_cast<int32_t>(i);
    }
  }
  return ZK_OK;
}
