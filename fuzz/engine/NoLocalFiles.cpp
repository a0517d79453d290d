// Host file layer of fuzz targets whose names are all served by the book:
// no local file is ever opened.
#include "engine/zkhost.h"

XswPathType xsw_path_type(const uint16_t*) { return XSW_PATH_MISSING; }
XswFile xsw_file_open(const uint16_t*, const uint16_t*) { return 0; }
int32_t xsw_file_seek(XswFile, int32_t, int32_t) { return -1; }
int32_t xsw_file_tell(XswFile) { return -1; }
int32_t xsw_file_read(void*, int32_t, int32_t, XswFile) { return -1; }
int32_t xsw_file_close(XswFile) { return 0; }
