// The URL services of a walk: the Inline or scene being walked is what relative URLs resolve
// against, and what loading nodes' requests take as their base.

#include <gtest/gtest.h>

#include "player/SnScene.h"
#include "render/GSnglRenderTraversal.h"
#include "render/SnElement.h"
#include "resources/GFileRef.h"

namespace {

TEST(GTraversalUrlTest, InlineElementGivesTheUrls)
{
    GSnglRenderTraversal t;
    t.InitializeAttributes();
    Poco::Timestamp stamp(0);
    EXPECT_EQ(t.GetUrl(stamp), nullptr);  // no scene, no player
    EXPECT_EQ(t.GetHomeUrl(), nullptr);
    EXPECT_EQ(t.getResourceManager(), nullptr);

    SnScene* scene = new SnScene;
    scene->AddRef();
    scene->SetUrl("file:///worlds/a/world.wrl");
    scene->SetBaseUrl("file:///worlds/a/");
    t.level++;
    SnWWWInlineElement* current = SnWWWInlineElement::Current(t);
    ASSERT_NE(current, nullptr);
    auto* e = static_cast<SnWWWInlineElement*>(current->NewInstance());
    e->node = scene;
    ASSERT_TRUE(t.Push(e));
    EXPECT_STREQ(t.GetUrl(stamp), "file:///worlds/a/world.wrl");
    EXPECT_STREQ(t.GetHomeUrl(), "file:///worlds/a/");

    // A loading node's reference without a home takes the scene's.
    GFileRef ref;
    GString result;
    t.SetupLoader(ref, GString(""), "ImageTexture", result, 0, Poco::Timestamp(0), false);
    EXPECT_STREQ(ref.homeUrl.getString(), "file:///worlds/a/");
    t.Unwind();
    EXPECT_EQ(t.GetUrl(stamp), nullptr);
    scene->Release();
}

}  // namespace
