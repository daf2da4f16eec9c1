#pragma once
// Unpacking a requested file's gzip or zip content into the cache folder, where readers find it.

#include "base/GString.h"
#include "resources/GFile.h"

// Unpacks path when it is gzip (".gz", ".z", ".wgz", ".wrz" or by its first bytes) or a zip
// archive (by its first bytes). out receives the unpacked file (or the folder the archive was
// extracted into; path itself when there was nothing to unpack), kind its local file class and
// format the archive's code for zip. With inCache the result goes into the cache folder (kind 5;
// a private temporary file or folder when there is none, kind 4). Answers 0 when there was
// nothing to unpack, else the unpacking result (negative on failure).
int UnZipFile(const char* path, GString& out, GLocalFileClass& kind, GFileFormat& format,
              bool inCache, bool keepSource);
