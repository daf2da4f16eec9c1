#pragma once
// GSceneFile: the requested resource of a scene file loaded in the background (EXTERNPROTO
// files, Inline worlds). Its worker step fetches and unpacks the file like any resource and then,
// when a scene waits for it, parses it straight into that target scene under the scene's lock;
// the GUI thread later takes the parsed scene and the parse result over.

#include "base/Ref.h"
#include "resources/GFile.h"

class ISceneScope;

class GSceneFile : public GFile {
    RT_DECLARE_TYPE(GSceneFile);

public:
    GSceneFile();
    ~GSceneFile() override;

    // The load step, then the parse into the target scene (once); answers the load step's
    // status (0 when it did not run), not the parse result. Runs under mutex.
    int ProcessEx() override;

    // The scene to parse into (counted); setting it clears the parsed mark and the result.
    // Callers hold mutex.
    void SetTarget(ISceneScope* scene);
    ISceneScope* GetTarget() const { return target; }

    // Set and read under mutex.
    bool parsed = false;  // the parse has started (a file is parsed once)
    int parseResult = 0;  // the reader's answer; -5 for a non-scene format

private:
    Ref<ISceneScope> target;
};
