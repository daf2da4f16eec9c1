#pragma once
// Truevision Targa decoding: true-colour, gray and colour-mapped files, raw or run-length
// encoded, in any of the interleaved row orders, as RGB or RGBA rows top first.

#include <cstdio>

#include "media/image/ImageRecord.h"

// 0 on success; -1 for a file that cannot be opened or a refused header; -7 for a file that ends
// early (the rows read so far stay in the record, the rest is zero).
int targa_read(image_* record, const char* path);
// The same from an open file, read from its position; the file stays open. name is what the
// messages call it.
int targa_read(image_* record, FILE* file, const char* name);
