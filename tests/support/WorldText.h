#pragma once
// Reads a world, given as text or as a file, into a scene through the normal file reader with
// the node factories of the program, collecting what is reported. Shared by the node-class test
// folders.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

#include "base/GReporter.h"
#include "io/ReadVrmlFile.h"
#include "player/SnScene.h"
#include "resources/GFileFormat.h"
#include "scenegraph/SnDB.h"

namespace worldtext {

class CollectingReporter : public GReporter {
public:
    int Error1(const char* text) override
    {
        errors.push_back(text);
        return 0;
    }
    int Warning1(const char* text) override
    {
        warnings.push_back(text);
        return 0;
    }
    std::string all() const
    {
        std::string s;
        for (const std::string& e : errors)
            s += "error: " + e + "\n";
        for (const std::string& w : warnings)
            s += "warning: " + w + "\n";
        return s;
    }
    std::vector<std::string> errors, warnings;
};

// The factories live as long as the world, unless the program made them before: those outlive it
// for the tests that run after.
class World {
public:
    World() : scene(new SnScene), ownsFactories(!SnDB::OrvaneNodeFactory)
    {
        if (ownsFactories)
            SnDB::createFactories();
        scene->AddRef();
    }
    ~World()
    {
        scene->Release();
        if (ownsFactories)
            SnDB::deleteFactories();
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Reads a file, its format taken from its name as the loader does; answers the reader's
    // status (0 when it read).
    int readFile(const std::string& path)
    {
        return ReadVrmlFile(path.c_str(), GetFileType(path.c_str(), nullptr), nullptr, &reporter,
                            scene, 0);
    }
    // Reads the text of a VRML97 file (header included) through a temporary file.
    int readText(const std::string& text)
    {
        char name[] = "/tmp/orvane-world-XXXXXX.wrl";
        const int fd = mkstemps(name, 4);
        if (fd < 0)
            return -1;
        const bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
        close(fd);
        const int status = written ? readFile(name) : -1;
        std::remove(name);
        return status;
    }
    SnNode* def(const char* name) const { return scene->getNode(GName(name)); }

    SnScene* scene;
    const bool ownsFactories;
    CollectingReporter reporter;
};

}  // namespace worldtext
