#pragma once
// Test harness for node classes: reads a world text, or a world file, through the file reader
// with the real node factories into a scene, collecting the reported errors (DEF names are
// looked up in the scene); creates nodes by type name and writes a class's field table as text;
// counts events; checks the corpus worlds that use given node types.

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "base/GReporter.h"
#include "io/ReadVrmlFile.h"
#include "player/SnScene.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnConnectionBase.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnNameSpace.h"
#include "scenegraph/SnNodeFactory.h"

class NodeTextReporter : public GReporter {
public:
    int Error1(const char* text) override
    {
        errors.push_back(text ? text : "");
        return 0;
    }
    int Warning1(const char* text) override { return 0; }
    int Status1(const char*) override { return 0; }
    std::string all() const
    {
        std::string joined;
        for (const std::string& e : errors)
            joined += e + "\n";
        return joined;
    }
    bool has(const std::string& part) const
    {
        for (const std::string& e : errors)
            if (e.find(part) != std::string::npos)
                return true;
        return false;
    }
    std::vector<std::string> errors;
};

class NodeTextWorld {
public:
    // A world text (header included) read as a VRML97 file; with a player, the nodes belong to
    // it as they are made.
    static NodeTextWorld fromText(const char* text, IBrowserContext* player = nullptr)
    {
        char path[] = "/tmp/orvane-nodetext-XXXXXX";
        const int fd = mkstemp(path);
        NodeTextWorld world;
        world.scene->setBrowser(player);
        if (fd < 0)
            return world;
        const std::string body(text);
        const bool written = write(fd, body.data(), body.size()) == (ssize_t)body.size();
        close(fd);
        if (written)
            world.read(path, kFormatVrml);
        unlink(path);
        return world;
    }
    static NodeTextWorld fromFile(const char* path, GFileFormat format)
    {
        NodeTextWorld world;
        world.read(path, format);
        return world;
    }

    NodeTextWorld() : scene(new SnScene)
    {
        if (!SnDB::OrvaneNodeFactory)
            SnDB::createFactories();
        scene->AddRef();
    }
    NodeTextWorld(NodeTextWorld&& other) noexcept
        : reporter(std::move(other.reporter)), scene(other.scene), status(other.status)
    {
        other.scene = nullptr;
    }
    ~NodeTextWorld()
    {
        if (scene)
            scene->Release();
    }
    NodeTextWorld(const NodeTextWorld&) = delete;
    NodeTextWorld& operator=(const NodeTextWorld&) = delete;

    SnNode* def(const char* name) const { return scene->getNameSpace()->findNode(GName(name)); }
    bool ok() const { return status == 0; }

    NodeTextReporter reporter;
    SnScene* scene;
    int status = -1;

private:
    void read(const char* path, GFileFormat format)
    {
        status = ReadVrmlFile(path, format, nullptr, &reporter, scene, 0);
    }
};

// Counts the events sent to it once it is on a field's connection list.
class EventCounter : public SnConnectionBase {
public:
    int OnTrigger(SnField*) override
    {
        ++count;
        return 0;
    }
    int count = 0;
};

// A new node of that type name from the factory of every name, with one reference; null when
// the name makes nothing.
inline SnNode* newNodeByTypeName(const char* typeName)
{
    if (!SnDB::OrvaneNodeFactory)
        SnDB::createFactories();
    SnNode* node = SnDB::OrvaneX3DNodeFactory->createInstance(GName(typeName));
    if (node)
        node->AddRef();
    return node;
}

// One line per entry of the node's field table: kind (a handled eventIn as "eventIn*"), name,
// type, "=" and the default's text for fields and exposed fields, and "x3d" for X3D-only
// entries.
inline std::string describeFieldTable(const SnNode* node)
{
    static const char* const kinds[] = {"field", "exposedField", "eventIn", "eventOut", "eventIn*"};
    std::string out;
    const SnFieldData* data = node->getFieldData();
    for (int i = 0; data && i < data->getNumFields(); ++i) {
        const SnFieldEntry* e = data->getEntry(i);
        out += kinds[e->kind];
        out += " ";
        out += e->name.getString();
        out += " ";
        out += e->getType();
        if (e->kind == SnFieldKindField || e->kind == SnFieldKindExposedField) {
            GString text;
            if (e->defaultValue)
                e->defaultValue->get(text);
            out += " =";
            if (!text.isEmpty()) {
                out += " ";
                out += text.getString();
            }
        }
        if (e->flags & SnFieldEntry::x3dOnly)
            out += " x3d";
        out += "\n";
    }
    return out;
}

// The VRML97 files of the shared corpus whose text names one of the type names, sorted; empty
// when the corpus is absent.
inline std::vector<std::string> corpusFilesUsing(const std::vector<std::string>& typeNames)
{
    std::vector<std::string> files;
    const std::filesystem::path root =
        std::filesystem::path(ORVANE_SHARED_DIR) / "corpus" / "sourcebook";
    std::error_code error;
    if (!std::filesystem::is_directory(root, error))
        return files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root, error)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".wrl")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        const std::string body = text.str();
        for (const std::string& name : typeNames) {
            if (body.find(name) != std::string::npos) {
                files.push_back(entry.path().string());
                break;
            }
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The "Unknown node class" messages for any of the type names that reading the file reports.
inline std::string unknownClassesIn(const std::string& file,
                                    const std::vector<std::string>& typeNames)
{
    NodeTextWorld world = NodeTextWorld::fromFile(file.c_str(), kFormatVrml);
    std::string found;
    for (const std::string& name : typeNames)
        if (world.reporter.has("Unknown node class '" + name + "'"))
            found += file + ": " + name + "\n";
    return found;
}

// The "Unknown node class" messages for the type names over every corpus file that uses one of
// them; answers how many files were read (none when the corpus is absent).
inline size_t unknownClassesInCorpus(const std::vector<std::string>& typeNames,
                                     std::string* unknown)
{
    const std::vector<std::string> files = corpusFilesUsing(typeNames);
    for (const std::string& file : files)
        *unknown += unknownClassesIn(file, typeNames);
    return files.size();
}
