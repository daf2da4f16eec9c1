// A node whose read fails is freed even when it holds itself through a field of its own (a
// Script keeping itself), in both encodings: nothing it holds stays held.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>

#include "base/GName.h"
#include "support/WorldText.h"

namespace {

// Reads text as a file with the given extension; answers how many references the node DEF'd
// K has afterwards, or -1 when K is missing.
int referencesOfK(const std::string& text, const char* extension, std::string* messages)
{
    worldtext::World world;
    std::string name = std::string("/tmp/orvane-cut-XXXXXX") + extension;
    const int fd = mkstemps(name.data(), (int)std::string(extension).size());
    if (fd < 0)
        return -1;
    const bool written = write(fd, text.data(), text.size()) == (ssize_t)text.size();
    close(fd);
    if (written)
        world.readFile(name);
    std::remove(name.c_str());
    if (messages)
        *messages = world.reporter.all();
    EXPECT_EQ(world.scene->getNode(GName("L")), nullptr) << text;
    SnNode* k = world.scene->getNode(GName("K"));
    return k ? k->getRefCount() : -1;
}

}  // namespace

TEST(FailedRead, ACutScriptThatHoldsItselfIsFreed)
{
    const std::string vrmlHead = "#VRML V2.0 utf8\nDEF K WorldInfo { }\n";
    const std::string x3dHead = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<X3D profile=\"Immersive\" version=\"3.0\"><Scene>\n"
                                "<WorldInfo DEF='K'/>\n";
    const std::string vrmlScript =
        "DEF L Script { field SFNode k USE K field SFNode m USE L url \"javascript:x=1\"";
    const std::string x3dScript =
        "<Script DEF='L'><field name='k' type='SFNode' accessType='initializeOnly'>"
        "<WorldInfo USE='K'/></field><field name='m' type='SFNode' accessType='initializeOnly'>"
        "<Script USE='L'/></field>";
    struct Case {
        const char* extension;
        std::string whole, cut;
    } cases[] = {
        {".wrl", vrmlHead, vrmlHead + vrmlScript},
        // Cut before the Script's end tag, and cut inside a second element within it.
        {".x3d", x3dHead + "</Scene></X3D>\n", x3dHead + x3dScript},
        {".x3d", x3dHead + "</Scene></X3D>\n", x3dHead + x3dScript + "<field name='z' ty"},
    };
    for (const Case& c : cases) {
        const int alone = referencesOfK(c.whole, c.extension, nullptr);
        ASSERT_GT(alone, 0) << c.whole;
        std::string messages;
        EXPECT_EQ(referencesOfK(c.cut, c.extension, &messages), alone) << c.cut;
        EXPECT_NE(messages.find("error"), std::string::npos) << c.cut;
    }
}
