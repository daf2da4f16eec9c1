#pragma once
// Truevision Targa decoding: true-colour, gray and colour-mapped files, raw or run-length
// encoded, in any of the interleaved row orders, as RGB or RGBA rows top first.

#include "media/image/ImageRecord.h"

// 0 on success; -1 for a file that cannot be opened or a refused header; -7 for a file that ends
// early (the rows read so far stay in the record, the rest is zero).
int targa_read(image_* record, const char* path);
