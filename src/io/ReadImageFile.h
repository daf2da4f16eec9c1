#pragma once
// ReadImageFile: reads an image file into an SFImage field, the image counterpart of
// ReadVrmlFile. The file is fetched (when remote) on the calling thread, decoded and scaled for
// texture use, and its pixels handed to the field without copying.

#include "resources/GFileFormat.h"

class GReporter;
class GTraversal;
class SnSFImage;

// path is resolved against homeUrl (may be empty); referrer and label describe the request.
// format 0 or less: taken from the file. Answers the image reader's status (0 or more is
// success) or -1.
int ReadImageFile(const char* path, GFileFormat format, const char* homeUrl, const char* referrer,
                  GReporter* reporter, const char* label, SnSFImage& image);
// The same for a node met in a traversal: messages go to the traversal's reporter.
int ReadImageFile(const char* path, GFileFormat format, GTraversal& traversal, const char* label,
                  SnSFImage& image);
