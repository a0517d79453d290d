// Primitives of the user-data file: big-endian numbers, length-prefixed
// strings and page references.
#include "engine/markup/zkmarkup.h"
#include "engine/zkhost.h"

// Writes the basic fields of the user-data file, with numbers high byte first. Each function
// returns ZK_OK only when every byte was accepted; after a failure, part of a field may already be
// in the file. A string longer than 0xFFFF bytes is refused before anything is written.
int doc_udt_write_u8(XswFile file, uint8_t value) {
  return xsw_file_write(&value, 1, 1, file) == 1 ? ZK_OK : ZK_ERR_GENERAL;
}

int doc_udt_write_u16(XswFile file, uint16_t value) {
  uint8_t b[2] = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  return xsw_file_write(b, 1, 2, file) == 2 ? ZK_OK : ZK_ERR_GENERAL;
}

int doc_udt_write_u32(XswFile file, uint32_t value) {
  uint8_t b[4] = {static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                  static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)};
  return xsw_file_write(b, 1, 4, file) == 4 ? ZK_OK : ZK_ERR_GENERAL;
}

int doc_udt_write_string(XswFile file, const uint8_t* bytes, uint32_t length) {
  if (length > 0xFFFF || (length && !bytes)) return ZK_ERR_GENERAL;
  if (doc_udt_write_u16(file, static_cast<uint16_t>(length)) != ZK_OK) return ZK_ERR_GENERAL;
  if (!length) return ZK_OK;
  return xsw_file_write(bytes, 1, static_cast<int32_t>(length), file) == static_cast<int32_t>(length)
             ? ZK_OK
             : ZK_ERR_GENERAL;
}

// Takes six bytes in both cases, so record sizes do not depend on the id; id 0 comes out as six
// zero bytes.
int doc_udt_write_page_tag(XswFile file, uint32_t page_id) {
  const uint8_t tag[2] = {page_id ? uint8_t{'P'} : uint8_t{0}, page_id ? uint8_t{'G'} : uint8_t{0}};
  if (xsw_file_write(tag, 1, 2, file) != 2) return ZK_ERR_GENERAL;
  return doc_udt_write_u32(file, page_id);
}
