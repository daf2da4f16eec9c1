// Kind tests by class name answer alike when asked again, also for a name in a buffer that is
// used again for another name.

#include "scenegraph/SnKindOf.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/Ref.h"
#include "player/SnScene.h"
#include "scenegraph/SnMetadata.h"

TEST(SnKindOf, AnswersStayRightForNamesInReusedBuffers)
{
    Ref<SnNode> scene = new SnScene;
    Ref<SnNode> metadata = new SnMetadataSet;
    char name[32];
    const struct {
        const SnNode* node;
        const char* className;
        bool is;
    } cases[] = {
        {scene.get(), "SnScene", true},        {scene.get(), "SnNode", true},
        {scene.get(), "SnMetadataSet", false}, {metadata.get(), "SnMetadataSet", true},
        {metadata.get(), "SnScene", false},    {metadata.get(), "NoSuchClass", false},
    };
    for (int round = 0; round < 3; ++round)
        for (const auto& c : cases) {
            std::strcpy(name, c.className);
            EXPECT_EQ(SnIsKindOf(c.node, name), c.is) << c.className;
            EXPECT_EQ(SnIsKindOf(c.node, c.className), c.is) << c.className;
        }
    EXPECT_FALSE(SnIsKindOf(nullptr, "SnScene"));
    EXPECT_FALSE(SnIsKindOf(scene.get(), nullptr));
}
