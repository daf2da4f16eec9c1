#pragma once
// GSceneFileRef: the file handle of scene files. The files it makes are GSceneFiles, which a
// worker parses into their target scene.

#include "resources/GFileRef.h"

class GSceneFileRef : public GFileRef {
public:
    // A scene file with no target scene yet.
    GFile* NewFile() override;
    // Runs the file's load step and parse at once, then reads the state back when the handle's
    // lock is free; answers the state (the last one seen when it is busy or there is no file).
    int Process() override;
    // Content that neither the classic reader's header check takes nor the XML reader or the
    // gzip stream would look at: the classic reader's reason is why.
    bool RefusesContent(const unsigned char* head, size_t count, GFileFormat format,
                        GString& why) override;
};
