#pragma once
// Reading worlds for the tests of this folder: a text or a file is read through the normal door
// (format sniffing, real node factories) into a fresh scene, with every error recorded.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "base/GReporter.h"
#include "io/ReadVrmlFile.h"
#include "player/SnScene.h"
#include "scenegraph/SnDB.h"
#include "support/ProcessTempDir.h"

class RecordingErrors : public GReporter {
public:
    int Error1(const char* text) override
    {
        errors.push_back(text);
        return 0;
    }
    int Warning1(const char*) override { return 0; }
    int Status1(const char*) override { return 0; }
    std::vector<std::string> errors;
};

// Owns the factories for one test and the scenes it reads.
class ShapeReadTest : public testing::Test {
protected:
    void SetUp() override { SnDB::createFactories(); }
    void TearDown() override
    {
        for (SnScene* scene : scenes)
            scene->Release();
        SnDB::deleteFactories();
    }

    // The format follows the extension, as a file request would find it.
    SnScene* readFile(const std::string& path)
    {
        GFileFormat format = kFormatNone;
        if (path.size() > 4 && path.compare(path.size() - 4, 4, ".x3d") == 0)
            format = kFormatX3D;
        else if (path.size() > 5 && path.compare(path.size() - 5, 5, ".x3dv") == 0)
            format = kFormatX3DClassic;
        auto* scene = new SnScene;
        scene->AddRef();
        scenes.push_back(scene);
        scene->SetUrl(path.c_str());
        ReadVrmlFile(path.c_str(), format, nullptr, &reporter, scene, 0);
        return scene;
    }

    SnScene* readText(const std::string& text, const char* extension = ".wrl")
    {
        const std::string path =
            ProcessTempDir() + "shape-" + std::to_string(scenes.size()) + extension;
        std::ofstream(path, std::ios::binary) << text;
        return readFile(path);
    }

    RecordingErrors reporter;
    std::vector<SnScene*> scenes;
};
