#pragma once
// ReadVrmlFile: the one door through which a scene file becomes a scene. It opens the content
// (local file, cached copy, network stream or data: URL; gzip unwrapped), chooses the reader and
// the factories by the format code, runs the reader and reports what went wrong.

#include "resources/GFileFormat.h"

class GFile;
class GReporter;
class ISceneScope;

enum { kReadVrmlQuiet = 1 };  // flags bit 0: no messages (only without a file)

// The answers of ReadVrmlFile besides a stream's own failure status.
enum : int {
    kReadVrmlOk = 0,
    kReadVrmlFailed = -2,   // the reader failed
    kReadVrmlRefused = -3,  // header refused, a stream read failed or the format is not read
};

// Answers kReadVrmlOk, kReadVrmlFailed, kReadVrmlRefused, the negative status of a stream that
// failed to open, or the X3D XML reader's own answer.
int ReadVrmlFile(const char* path, GFileFormat format, GFile* file, GReporter* reporter,
                 ISceneScope* scene, int flags);
