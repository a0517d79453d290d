// The member directory: entry and group records, lookup by name with a
// one-entry cache, listings and the member, range and chunk reads. A flat
// directory is read whole; a grouped one loads each group on first need.
#include <algorithm>

#include "engine/bvf/zkbvf.h"

namespace {

constexpr uint8_t kEntryTag = 0x11;
constexpr int32_t kMaxEntries = 1 << 27;
constexpr uint32_t kSmallestEntry = 20;  // tag, length and a body of 15

bool names_equal_from_end(const char* a, const char* b, uint32_t n) {
  while (n > 0) {
    --n;
    if (a[n] != b[n]) return false;
  }
  return true;
}

// Parses count entry records from bytes into entries[first..] and gives
// their names one buffer (a pool block, null when all are empty).
int32_t parse_records(BvfDirectory* d, const uint8_t* bytes, uint32_t size, int32_t first, int32_t count,
                      char** names_out) {
  *names_out = nullptr;
  const uint8_t* p = bytes;
  const uint8_t* end = bytes + size;
  uint64_t name_bytes = 0;
  for (int32_t i = 0; i < count; ++i) {
    BvfDirEntry& e = d->entries[first + i];
    uint32_t name_offset = 0;
    int32_t n = bvf_dir_parse_entry(&e, p, end, &name_offset, d->limit, d->version);
    if (n < 0) {
      for (int32_t j = 0; j <= i; ++j) d->entries[first + j].name.data = nullptr;
      return n;
    }
    // Points into the record until the names are copied below.
    e.name.data = const_cast<char*>(reinterpret_cast<const char*>(p + name_offset));
    name_bytes += e.name.length + 1u;
    p += n;
  }
  char* names = nullptr;
  if (count > 0) {
    names = static_cast<char*>(bvf_malloc(static_cast<uint32_t>(name_bytes), d->ctx));
    if (!names) {
      for (int32_t i = 0; i < count; ++i) d->entries[first + i].name.data = nullptr;
      return ZK_ERR_NO_MEMORY;
    }
  }
  char* at = names;
  for (int32_t i = 0; i < count; ++i) {
    BvfDirEntry& e = d->entries[first + i];
    bvf_memcpy(at, e.name.data, e.name.length);
    at[e.name.length] = 0;
    e.name.data = at;
    e.hash = d->hash_switch ? 0 : bvf_name_hash(at, e.name.length);
    at += e.name.length + 1;
  }
  *names_out = names;
  return ZK_OK;
}

// Reads n bytes of the directory body from the file into a pool block.
int32_t read_block(BvfFile file, uint32_t n, uint8_t** out, ZkEngineContext* ctx) {
  *out = static_cast<uint8_t*>(bvf_malloc(n ? n : 1, ctx));
  if (!*out) return ZK_ERR_NO_MEMORY;
  if (n && bvf_fread(*out, 1, static_cast<int32_t>(n), file) != static_cast<int32_t>(n)) {
    bvf_free(*out, ctx);
    *out = nullptr;
    return ZK_ERR_BVF_MALFORMED;
  }
  return ZK_OK;
}

int32_t read_flat(BvfDirectory* d, BvfFile file, uint32_t length) {
  if (length < 4) return ZK_ERR_BVF_MALFORMED;
  uint32_t count = 0;
  int32_t rc = bvf_read_be32(file, &count);
  if (rc == ZK_ERR_BVF_NO_STATE) return ZK_ERR_BVF_MALFORMED;
  if (rc != ZK_OK) return rc;
  uint32_t body = length - 4;
  if (uint64_t(count) * kSmallestEntry > body) return ZK_ERR_BVF_MALFORMED;
  if ((rc = bvf_dir_entries_alloc(d, static_cast<int32_t>(count), d->ctx)) != ZK_OK) return rc;
  uint8_t* bytes = nullptr;
  if ((rc = read_block(file, body, &bytes, d->ctx)) != ZK_OK) return rc;
  rc = parse_records(d, bytes, body, 0, static_cast<int32_t>(count), &d->names);
  bvf_free(bytes, d->ctx);
  return rc;
}

// Extension list, group count, group records; the entry records stay in the
// file until their group is needed.
int32_t read_grouped(BvfDirectory* d, BvfFile file, uint32_t length) {
  uint32_t left = length;
  uint16_t strings = 0;
  if (left < 2 || bvf_read_be16(file, &strings) != ZK_OK) return ZK_ERR_BVF_MALFORMED;
  left -= 2;
  if (uint64_t(strings) * 2 > left) return ZK_ERR_BVF_MALFORMED;
  // The list is re-read from memory: its bytes are its count, then each string.
  uint8_t* list = static_cast<uint8_t*>(bvf_malloc(2, d->ctx));
  if (!list) return ZK_ERR_NO_MEMORY;
  uint32_t list_size = 2;
  list[0] = static_cast<uint8_t>(strings >> 8);
  list[1] = static_cast<uint8_t>(strings);
  int32_t rc = ZK_OK;
  for (uint16_t i = 0; i < strings && rc == ZK_OK; ++i) {
    uint16_t n = 0;
    if (left < 2 || bvf_read_be16(file, &n) != ZK_OK || n > left - 2) {
      rc = ZK_ERR_BVF_MALFORMED;
      break;
    }
    auto* grown = static_cast<uint8_t*>(bvf_realloc(list, list_size + 2 + n, d->ctx));
    if (!grown) {
      rc = ZK_ERR_NO_MEMORY;
      break;
    }
    list = grown;
    list[list_size] = static_cast<uint8_t>(n >> 8);
    list[list_size + 1] = static_cast<uint8_t>(n);
    if (n && bvf_fread(list + list_size + 2, 1, n, file) != n) rc = ZK_ERR_BVF_MALFORMED;
    list_size += 2u + n;
    left -= 2u + n;
  }
  uint32_t used = 0;
  if (rc == ZK_OK) rc = bvf_strlist_read(&d->extensions, list, list_size, &used);
  bvf_free(list, d->ctx);
  if (rc != ZK_OK) return rc;

  uint32_t groups = 0;
  if (left < 4 || bvf_read_be32(file, &groups) != ZK_OK) return ZK_ERR_BVF_MALFORMED;
  left -= 4;
  if (uint64_t(groups) * 8 > left) return ZK_ERR_BVF_MALFORMED;
  uint8_t* records = nullptr;
  if ((rc = read_block(file, groups * 8, &records, d->ctx)) != ZK_OK) return rc;
  if (groups) {
    d->groups = static_cast<BvfDirGroup*>(bvf_calloc(groups, sizeof(BvfDirGroup), d->ctx));
    if (!d->groups) rc = ZK_ERR_NO_MEMORY;
  }
  int64_t total = 0;
  for (uint32_t i = 0; rc == ZK_OK && i < groups; ++i) {
    BvfDirGroup& g = d->groups[i];
    bvf_dir_group_init(&g, d->ctx);
    bvf_dir_parse_group(&g, records + 8 * i, 8, &used);
    // Each group's records must lie in the file, room for all of them.
    if (g.offset > d->limit || uint64_t(g.count) * kSmallestEntry > d->limit - g.offset) rc = ZK_ERR_BVF_MALFORMED;
    g.first = static_cast<int32_t>(total);
    total += g.count;
  }
  bvf_free(records, d->ctx);
  if (rc != ZK_OK) return rc;
  d->group_count = static_cast<int32_t>(groups);
  return bvf_dir_entries_alloc(d, static_cast<int32_t>(total), d->ctx);
}

void free_names(BvfDirectory* d) {
  bvf_free_if(d->names, d->ctx);
  d->names = nullptr;
  for (int32_t i = 0; d->groups && i < d->group_count; ++i) {
    bvf_free_if(d->groups[i].names, d->ctx);
    d->groups[i].names = nullptr;
  }
}

// Finds and readies a member for reading: its index, or a failure.
int32_t prepare_member(BvfDirectory* d, const char* name, BvfFile file) {
  if (!d || !name || !*name) return ZK_ERR_BVF_ARGUMENT;
  int32_t index = bvf_dir_find(d, name);
  if (index < 0) return index == -1 ? ZK_ERR_BVF_NO_STATE : index;
  const BvfDirEntry& e = d->entries[index];
  if (uint64_t(e.offset) + uint32_t(e.size) > d->limit) return ZK_ERR_BVF_MALFORMED;
  if (!d->states[index].loaded) {
    // Stored bytes are the contents: loading only marks the entry.
    if (bvf_fseek(file, static_cast<int32_t>(e.offset), 0) != 0) return ZK_ERR_BVF_MALFORMED;
    d->states[index].loaded = 1;
  }
  return index;
}

int32_t read_at(BvfFile file, uint32_t offset, uint8_t* buffer, uint32_t count) {
  if (bvf_fseek(file, static_cast<int32_t>(offset), 0) != 0) return ZK_ERR_BVF_MALFORMED;
  if (count && bvf_fread(buffer, 1, static_cast<int32_t>(count), file) != static_cast<int32_t>(count))
    return ZK_ERR_BVF_MALFORMED;
  return ZK_OK;
}

}  // namespace

uint8_t bvf_name_hash(const char* name, uint32_t length) {
  uint8_t h = 0;
  for (uint32_t i = 0; i < length; ++i) h = static_cast<uint8_t>(h * 7 + static_cast<uint8_t>(name[i]));
  return h;
}

void bvf_dir_init(BvfDirectory* d, ZkEngineContext* ctx) {
  *d = BvfDirectory{};
  d->ctx = ctx;
  d->version = 200;
  d->sub_version = 1;
  bvf_strlist_init(&d->extensions, ctx);
  bvf_digest_init(&d->digest, ctx);
  d->cache_index = -1;
  d->cache_length = -1;
  d->chunk_member = d->chunk_offset = d->chunk_size = -1;
}

void bvf_dir_free(BvfDirectory* d) {
  if (!d) return;
  free_names(d);
  bvf_free_if(d->groups, d->ctx);
  d->groups = nullptr;
  d->group_count = 0;
  bvf_strlist_free(&d->extensions);
  bvf_free_if(d->entries, d->ctx);
  bvf_free_if(d->states, d->ctx);
  d->entries = nullptr;
  d->states = nullptr;
  d->count = 0;
  d->cache_name = nullptr;
  d->cache_index = d->cache_length = -1;
  d->chunk_member = d->chunk_offset = d->chunk_size = -1;
}

int32_t bvf_dir_entries_alloc(BvfDirectory* d, int32_t count, ZkEngineContext* ctx) {
  if (count < 0) return ZK_ERR_BVF_NO_STATE;
  if (count >= kMaxEntries) return ZK_ERR_NO_MEMORY;
  if (count == 0) return ZK_OK;
  auto n = static_cast<uint32_t>(count);
  auto* entries = static_cast<BvfDirEntry*>(bvf_calloc(n, sizeof(BvfDirEntry), ctx));
  auto* states = static_cast<BvfEntryState*>(bvf_calloc(n, sizeof(BvfEntryState), ctx));
  if (!entries || !states) {
    bvf_free_if(entries, ctx);
    bvf_free_if(states, ctx);
    return ZK_ERR_NO_MEMORY;
  }
  for (uint32_t i = 0; i < n; ++i) {
    bvf_cstr_init(&entries[i].name, ctx);
    entries[i].ctx = ctx;
  }
  d->entries = entries;
  d->states = states;
  d->count = count;
  return ZK_OK;
}

int32_t bvf_dir_read(BvfDirectory* d, BvfFile file, uint32_t length, int32_t version, uint8_t sub_version) {
  if (!d || file <= 0) return ZK_ERR_BVF_NO_STATE;
  d->version = version;
  d->sub_version = sub_version;
  d->file = file;
  if (d->limit == 0 && bvf_file_size(file, &d->limit) != ZK_OK) return ZK_ERR_BVF_MALFORMED;
  int32_t rc = version >= 220 ? read_grouped(d, file, length) : read_flat(d, file, length);
  if (rc != ZK_OK) bvf_trace("");
  return rc;
}

int32_t bvf_dir_parse_entry(BvfDirEntry* e, const uint8_t* bytes, const uint8_t* end, uint32_t* name_offset,
                            uint32_t limit, int32_t version) {
  if (bvf_aborted(e->ctx)) return ZK_ERR_BVF_ABORTED;
  if (end < bytes || end - bytes < 5 || bytes[0] != kEntryTag) return ZK_ERR_BVF_MALFORMED;
  uint32_t length = 0;
  if (bvf_be32(bytes + 1, &length) != ZK_OK || length < 15) return ZK_ERR_BVF_MALFORMED;
  uint64_t record = uint64_t(length) + 5;
  if (record > uint64_t(end - bytes)) return ZK_ERR_BVF_MALFORMED;
  uint64_t pos = 5;
  uint16_t n = bvf_be16(bytes + pos);
  pos += 2 + uint64_t(n);
  if (pos + 3 > record || bytes[pos] != 1) return ZK_ERR_BVF_MALFORMED;
  uint16_t m = bvf_be16(bytes + pos + 1);
  pos += 3 + uint64_t(m);
  if (pos + 9 > record) return ZK_ERR_BVF_MALFORMED;
  uint32_t size = 0, offset = 0;
  bool negative = bvf_be32(bytes + pos, &size) != ZK_OK;
  offset = uint32_t(bytes[pos + 4]) << 24 | uint32_t(bytes[pos + 5]) << 16 | uint32_t(bytes[pos + 6]) << 8 |
           bytes[pos + 7];
  // Sizes are bounded by the file for every version: nothing larger is read.
  (void)version;
  if (negative || size > limit || offset > limit) return ZK_ERR_BVF_MALFORMED;
  uint8_t end_byte = bytes[pos + 8];
  pos += 9;
  if (end_byte == 0 && pos != record) return ZK_ERR_BVF_MALFORMED;
  e->name.length = n;
  e->size = static_cast<int32_t>(size);
  e->offset = offset;
  *name_offset = 7;
  return static_cast<int32_t>(record);
}

int32_t bvf_dir_parse_group(BvfDirGroup* g, const uint8_t* b, uint32_t available, uint32_t* consumed) {
  if (available < 8) return ZK_ERR_BVF_MALFORMED;
  g->extension = b[0];
  g->count = b[1];
  g->offset = uint32_t(b[2]) << 24 | uint32_t(b[3]) << 16 | uint32_t(b[4]) << 8 | b[5];
  g->low_hash = b[6];
  g->high_hash = b[7];
  *consumed = 8;
  return ZK_OK;
}

void bvf_dir_group_init(BvfDirGroup* g, ZkEngineContext*) {
  *g = BvfDirGroup{};
  bvf_dir_group_reset(g);
}

void bvf_dir_group_reset(BvfDirGroup* g) {
  g->extension = 255;
  g->first = -1;
  g->count = 0;
  g->low_hash = 256;
  g->high_hash = -1;
  g->offset = 0;
  g->loaded = 0;
}

int32_t bvf_dir_group_load(BvfDirectory* d, int32_t index) {
  if (!d || index < 0 || index >= d->group_count) return ZK_ERR_BVF_NO_STATE;
  BvfDirGroup& g = d->groups[index];
  if (g.loaded) return ZK_OK;
  if (bvf_fseek(d->file, static_cast<int32_t>(g.offset), 0) != 0) return ZK_ERR_BVF_MALFORMED;
  // The group's records lie one after another: gather them, then parse.
  uint32_t room = d->limit - g.offset, size = 0, capacity = 0;
  uint8_t* bytes = nullptr;
  int32_t rc = ZK_OK;
  for (uint32_t i = 0; i < g.count && rc == ZK_OK; ++i) {
    uint8_t head[5];
    uint32_t length = 0;
    if (room - size < 5 || bvf_fread(head, 1, 5, d->file) != 5 || bvf_be32(head + 1, &length) != ZK_OK ||
        uint64_t(length) > room - size - 5) {
      rc = ZK_ERR_BVF_MALFORMED;
      break;
    }
    if (uint64_t(size) + 5 + length > capacity) {
      // Grown by doubling, so that a group's records are copied a few times at most.
      uint64_t want = std::max<uint64_t>(uint64_t(size) + 5 + length, uint64_t(capacity) * 2);
      auto wanted = static_cast<uint32_t>(std::min<uint64_t>(want, room));
      auto* grown = static_cast<uint8_t*>(bvf_realloc(bytes, wanted, d->ctx));
      if (!grown) {
        rc = ZK_ERR_NO_MEMORY;
        break;
      }
      bytes = grown;
      capacity = wanted;
    }
    bvf_memcpy(bytes + size, head, 5);
    if (length && bvf_fread(bytes + size + 5, 1, static_cast<int32_t>(length), d->file) != static_cast<int32_t>(length))
      rc = ZK_ERR_BVF_MALFORMED;
    size += 5 + length;
  }
  if (rc == ZK_OK) rc = parse_records(d, bytes ? bytes : reinterpret_cast<const uint8_t*>(""), size, g.first,
                                      g.count, &g.names);
  bvf_free_if(bytes, d->ctx);
  if (rc == ZK_OK) g.loaded = 1;
  return rc;
}

int32_t bvf_dir_find(BvfDirectory* d, const char* name) {
  if (!d || !name) return ZK_ERR_BVF_ARGUMENT;
  uint32_t n = bvf_strlen(name);
  if (n == 0) return ZK_ERR_BVF_ARGUMENT;
  uint8_t h = d->hash_switch ? 0 : bvf_name_hash(name, n);
  if (d->cache_index >= 0 && d->cache_name && h == d->cache_hash && static_cast<int32_t>(n) == d->cache_length &&
      names_equal_from_end(name, d->cache_name, n))
    return d->cache_index;
  auto matches = [&](int32_t i) {
    const BvfDirEntry& e = d->entries[i];
    return e.name.data && e.hash == h && e.name.length == n && names_equal_from_end(name, e.name.data, n);
  };
  auto hit = [&](int32_t i) {
    d->cache_name = d->entries[i].name.data;
    d->cache_index = i;
    d->cache_length = static_cast<int32_t>(n);
    d->cache_hash = h;
    return i;
  };
  if (d->group_count == 0) {
    for (int32_t i = 0; i < d->count; ++i)
      if (matches(i)) return hit(i);
    return -1;
  }
  int32_t ext = bvf_strlist_find_ext(&d->extensions, name);
  if (ext < 0) return ext;
  for (int32_t gi = 0; gi < d->group_count; ++gi) {
    const BvfDirGroup& g = d->groups[gi];
    if (g.extension != ext || h < g.low_hash || h > g.high_hash) continue;
    int32_t rc = bvf_dir_group_load(d, gi);
    if (rc != ZK_OK) return rc;
    for (int32_t i = g.first; i < g.first + g.count; ++i)
      if (matches(i)) return hit(i);
  }
  return -1;
}

int32_t bvf_dir_member_size(BvfDirectory* d, const char* name) {
  if (!name || !*name) return ZK_ERR_BVF_ARGUMENT;
  int32_t i = bvf_dir_find(d, name);
  return i < 0 ? i : d->entries[i].size;
}

int32_t bvf_dir_member_index(BvfDirectory* d, const char* name) {
  if (!name || !*name) return ZK_ERR_BVF_ARGUMENT;
  return bvf_dir_find(d, name);
}

int32_t bvf_dir_group_of(const BvfDirectory* d, int32_t position) {
  if (!d || d->group_count == 0) return ZK_ERR_BVF_ARGUMENT;
  // Compared in full: 16-bit positions would send entries past 65,535 to the wrong group.
  for (int32_t i = 0; i < d->group_count; ++i) {
    const BvfDirGroup& g = d->groups[i];
    if (position >= g.first && position < g.first + g.count) return i;
  }
  return ZK_ERR_BVF_NO_STATE;
}

int32_t bvf_dir_group_by_extension(const BvfDirectory* d, uint8_t extension) {
  if (!d || d->group_count == 0) return ZK_ERR_BVF_ARGUMENT;
  for (int32_t i = 0; i < d->group_count; ++i)
    if (d->groups[i].extension == extension) return i;
  return ZK_ERR_BVF_NO_STATE;
}

int32_t bvf_dir_first_bvf(BvfDirectory* d, const char** name) {
  if (!d || !name) return ZK_ERR_BVF_NO_STATE;
  if (d->group_count == 0) {
    for (int32_t i = 0; i < d->count; ++i) {
      const BvfDirEntry& e = d->entries[i];
      if (e.name.data && e.name.length >= 4 && bvf_strcmp(e.name.data + e.name.length - 4, ".bvf") == 0) {
        *name = e.name.data;
        return ZK_OK;
      }
    }
    return ZK_ERR_BVF_NO_STATE;
  }
  int32_t ext = bvf_strlist_find_ext(&d->extensions, ".bvf");
  if (ext < 0) return ext;
  int32_t g = bvf_dir_group_by_extension(d, static_cast<uint8_t>(ext));
  if (g < 0) return g;
  int32_t rc = bvf_dir_group_load(d, g);
  if (rc != ZK_OK) return rc;
  if (d->groups[g].count == 0) return ZK_ERR_BVF_NO_STATE;
  *name = d->entries[d->groups[g].first].name.data;
  return ZK_OK;
}

int32_t bvf_dir_list_by_extension(BvfDirectory* d, const char* extension, const char*** names) {
  if (!d || !names) return ZK_ERR_BVF_NO_STATE;
  *names = nullptr;
  if (d->group_count == 0) return ZK_ERR_BVF_ARGUMENT;
  bool any = extension && *extension;
  auto marked = [&](const BvfDirGroup& g) {
    if (g.extension >= d->extensions.count) return false;
    const BvfCountedString& text = d->extensions.items[g.extension];
    bool empty = !text.data || text.length == 0;
    if (!any) return empty;
    if (empty) return false;
    // A given extension shorter than the group's text does not match (the
    // text may hold a 0 byte of its own).
    for (uint32_t i = 0; i < text.length; ++i)
      if (!extension[i] || bvf_tolower(static_cast<uint8_t>(text.data[i])) != static_cast<uint8_t>(extension[i]))
        return false;
    return true;
  };
  uint32_t total = 0;
  for (int32_t i = 0; i < d->group_count; ++i) {
    if (!marked(d->groups[i])) continue;
    int32_t rc = bvf_dir_group_load(d, i);
    if (rc != ZK_OK) return rc;
    total += d->groups[i].count;
  }
  // No names (nothing marked, or only empty groups): no array, so that a
  // caller testing the count never holds one.
  if (total == 0) return 0;
  auto* list = static_cast<const char**>(bvf_calloc(total + 1, sizeof(char*), d->ctx));
  if (!list) return ZK_ERR_NO_MEMORY;
  uint32_t n = 0;
  for (int32_t i = 0; i < d->group_count; ++i) {
    const BvfDirGroup& g = d->groups[i];
    if (!marked(g)) continue;
    for (int32_t k = g.first; k < g.first + g.count; ++k) list[n++] = d->entries[k].name.data;
  }
  list[n] = nullptr;
  *names = list;
  return static_cast<int32_t>(n);
}

int32_t bvf_dir_list_by_suffix(BvfDirectory* d, const char* extension, const char*** names) {
  if (!d || !names) return ZK_ERR_BVF_NO_STATE;
  *names = nullptr;
  auto* list =
      static_cast<const char**>(bvf_calloc(static_cast<uint32_t>(d->count) + 1, sizeof(char*), d->ctx));
  if (!list) return ZK_ERR_NO_MEMORY;
  uint32_t n = 0;
  for (int32_t i = 0; i < d->count; ++i)
    if (bvf_name_has_suffix(d->entries[i].name.data, extension) == 1) list[n++] = d->entries[i].name.data;
  if (n == 0) {
    bvf_free(list, d->ctx);
    return 0;
  }
  auto* shrunk = static_cast<const char**>(bvf_realloc(list, (n + 1) * sizeof(char*), d->ctx));
  if (!shrunk) {
    bvf_free(list, d->ctx);
    return ZK_ERR_NO_MEMORY;
  }
  shrunk[n] = nullptr;
  *names = shrunk;
  return static_cast<int32_t>(n);
}

int32_t bvf_dir_read_member(BvfDirectory* d, const char* name, uint8_t* buffer, uint32_t size, BvfFile file,
                            ZkEngineContext*, int32_t) {
  int32_t index = prepare_member(d, name, file);
  if (index < 0) return index;
  const BvfDirEntry& e = d->entries[index];
  if (!buffer || uint32_t(e.size) > size) return ZK_ERR_BVF_ARGUMENT;
  return read_at(file, e.offset, buffer, static_cast<uint32_t>(e.size));
}

int32_t bvf_dir_read_range(BvfDirectory* d, const char* name, uint32_t offset, uint32_t count, uint32_t* copied,
                           uint8_t* buffer, BvfFile file, ZkEngineContext*, int32_t) {
  if (copied) *copied = 0;
  int32_t index = prepare_member(d, name, file);
  if (index < 0) return index;
  if (!copied || (count && !buffer)) return ZK_ERR_BVF_NO_STATE;
  const BvfDirEntry& e = d->entries[index];
  auto size = static_cast<uint32_t>(e.size);
  if (offset >= size) return ZK_OK;
  uint32_t n = count < size - offset ? count : size - offset;
  int32_t rc = read_at(file, e.offset + offset, buffer, n);
  if (rc == ZK_OK) *copied = n;
  return rc;
}

int32_t bvf_dir_chunk_size(BvfDirectory* d, const char* name, int32_t chunk_offset, BvfFile file,
                           ZkEngineContext*, int32_t) {
  int32_t index = prepare_member(d, name, file);
  if (index < 0) return index;
  const BvfDirEntry& e = d->entries[index];
  if (bvf_fseek(file, static_cast<int32_t>(e.offset), 0) != 0) return ZK_ERR_BVF_MALFORMED;
  if (d->chunk_offset != -1 && d->chunk_member == index && d->chunk_offset == chunk_offset) return d->chunk_size;
  int32_t at = bvf_ftell(file);
  if (at < 0 || chunk_offset < 0 || int64_t(chunk_offset) + 6 > e.size) return ZK_ERR_BVF_MALFORMED;
  uint8_t head[6];
  if (read_at(file, e.offset + static_cast<uint32_t>(chunk_offset), head, 6) != ZK_OK) return ZK_ERR_BVF_MALFORMED;
  uint32_t body = 0;
  if (bvf_be32(head + 2, &body) != ZK_OK || int64_t(chunk_offset) + body + 6 > e.size) return ZK_ERR_BVF_MALFORMED;
  if (bvf_fseek(file, at, 0) != 0) return ZK_ERR_BVF_MALFORMED;
  d->chunk_member = index;
  d->chunk_offset = chunk_offset;
  d->chunk_size = static_cast<int32_t>(body + 6);
  bvf_memcpy(d->chunk_head, head, 6);
  return d->chunk_size;
}

int32_t bvf_dir_read_chunk(BvfDirectory* d, const char* name, int32_t chunk_offset, uint8_t* buffer,
                           uint32_t size, BvfFile file, ZkEngineContext* ctx, int32_t flag) {
  int32_t index = prepare_member(d, name, file);
  if (index < 0) return index;
  const BvfDirEntry& e = d->entries[index];
  bool cached = d->chunk_offset != -1 && d->chunk_member == index && d->chunk_offset == chunk_offset;
  int32_t chunk = bvf_dir_chunk_size(d, name, chunk_offset, file, ctx, flag);
  if (chunk < 0) return ZK_ERR_BVF_NO_STATE;
  if (!buffer || static_cast<uint32_t>(chunk) > size) return ZK_ERR_BVF_ARGUMENT;
  uint32_t at = e.offset + static_cast<uint32_t>(chunk_offset);
  if (cached) {
    bvf_memcpy(buffer, d->chunk_head, 6);
    return read_at(file, at + 6, buffer + 6, static_cast<uint32_t>(chunk) - 6);
  }
  return read_at(file, at, buffer, static_cast<uint32_t>(chunk));
}
