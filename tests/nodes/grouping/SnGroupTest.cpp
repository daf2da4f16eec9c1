// Group: children taken from readers and events, status flags, declared boxes and the path
// traversal through children.

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "GroupingTestSupport.h"
#include "nodes/grouping/SnGroup.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "scenegraph/SnMetadata.h"

namespace {

// Records, for each node the traversal reaches, the node and the child index of the path
// element above it (-2 at the root).
class RecordingPath : public GPathTraversal {
public:
    int Do(GNode* node) override
    {
        const GPathElement* above = currentPath;
        visits.push_back({static_cast<SnNode*>(node), above ? above->index : -2});
        return GPathTraversal::Do(node);
    }
    std::vector<std::pair<SnNode*, int>> visits;
};

// A list of nodes as an event value.
void fill(SnMFNode& list, std::initializer_list<SnNode*> nodes)
{
    for (SnNode* n : nodes)
        list.append(n);
}

}  // namespace

TEST(SnGroup, AddChildAppendsAndMetadataGoesToItsField)
{
    SnGroup* group = make<SnGroup>();
    SnGroup* a = make<SnGroup>();
    EXPECT_EQ(group->addChild(a), 1);
    EXPECT_EQ(group->addChild(a), 1);  // no duplicate test
    EXPECT_EQ(group->children.getNum(), 2);
    EXPECT_FALSE(group->children.isDefaultValue());
    EXPECT_EQ(group->addChild(nullptr), 0);

    SnMetadataSet* meta = make<SnMetadataSet>();
    EXPECT_EQ(group->addChild(meta), 1);
    EXPECT_EQ(group->metadata.getValue(), meta);
    EXPECT_EQ(group->children.getNum(), 2);
    meta->Release();
    a->Release();
    group->Release();
}

TEST(SnGroup, AddAndRemoveChildrenEvents)
{
    SnGroup* group = make<SnGroup>();
    SnGroup* a = make<SnGroup>();
    SnGroup* b = make<SnGroup>();
    group->addChild(a);
    const int index = group->getFieldData()->getFieldIndex("addChildren");
    ASSERT_GE(index, 0);

    SnMFNode both;
    fill(both, {a, b});
    SnNode::sendEventIn(&both, group, (short)index);
    ASSERT_EQ(group->children.getNum(), 2);  // a was present already
    EXPECT_EQ(group->children.get1(1), b);

    SnMFNode empty;
    group->children.clearFlags(SnField::changed);
    group->removeChildren(&empty);
    group->removeChildren(nullptr);
    EXPECT_EQ(group->children.getNum(), 2);

    SnMFNode onlyA;
    fill(onlyA, {a});
    group->removeChildren(&onlyA);
    ASSERT_EQ(group->children.getNum(), 1);
    EXPECT_EQ(group->children.get1(0), b);

    group->removeChildren(&group->children);  // its own list empties it
    EXPECT_EQ(group->children.getNum(), 0);
    both.deleteAll();
    onlyA.deleteAll();
    EXPECT_EQ(b->getRefCount(), 1);
    b->Release();
    a->Release();
    group->Release();
}

TEST(SnGroup, StatusFlagsFollowChildrenAndDeclaredBox)
{
    SnGroup* group = make<SnGroup>();
    GTraversal t;
    EXPECT_EQ(group->getStatusFlags(), 0);
    group->computeStatusFlags(t);
    EXPECT_EQ(group->getStatusFlags(), SnGroup::statusComputed);

    group->bboxSize.setValue(Point3<float>(0, 5, 0));  // one component above 0 declares
    EXPECT_EQ(group->getStatusFlags(), SnGroup::statusComputed | SnGroup::hasDeclaredBox);
    group->bboxSize.setValue(Point3<float>(0, 0, 0));  // a point box declares nothing
    EXPECT_EQ(group->getStatusFlags(), SnGroup::statusComputed);

    SnGroup* child = make<SnGroup>();
    group->addChild(child);
    EXPECT_EQ(group->getStatusFlags() & SnGroup::statusComputed, 0);
    child->Release();
    group->Release();
}

TEST(SnGroup, DeclaredBoxFromFields)
{
    SnGroup* group = make<SnGroup>();
    BBox3<float> box;
    EXPECT_FALSE(group->getBBox(box));
    EXPECT_TRUE(box.IsEmpty());

    group->bboxSize.setValue(Point3<float>(0, 0, 0));  // x not below 0: a point box
    group->bboxCenter.setValue(Point3<float>(1, 2, 3));
    ASSERT_TRUE(group->getBBox(box));
    EXPECT_EQ(box.min, Point3<float>(1, 2, 3));
    EXPECT_EQ(box.max, Point3<float>(1, 2, 3));

    group->setBBox(BBox3<float>(Point3<float>(-1, 0, 2), Point3<float>(3, 2, 4)));
    EXPECT_EQ(group->bboxSize.getValue(), Point3<float>(4, 2, 2));
    EXPECT_EQ(group->bboxCenter.getValue(), Point3<float>(1, 1, 3));

    group->setBBox(BBox3<float>());  // empty: withdrawn, centre kept
    EXPECT_EQ(group->bboxSize.getValue(), Point3<float>(-1, -1, -1));
    EXPECT_EQ(group->bboxCenter.getValue(), Point3<float>(1, 1, 3));
    EXPECT_FALSE(group->getBBox(box));
    group->Release();
}

TEST(SnGroup, PathTraversalRecordsChildrenAndIndexes)
{
    SnGroup* root = make<SnGroup>();
    SnGroup* inner = make<SnGroup>();
    SnGroup* leaf = make<SnGroup>();
    root->addChild(inner);
    root->children.SetAt(2, leaf, false);  // index 1 stays null
    SnGroup* deep = make<SnGroup>();
    inner->addChild(deep);

    RecordingPath t;
    EXPECT_EQ(root->Traverse(t), 0);
    const std::vector<std::pair<SnNode*, int>> expected = {
        {root, -2}, {inner, 0}, {deep, 0}, {leaf, 2}};
    EXPECT_EQ(t.visits, expected);
    EXPECT_EQ(t.currentPath, nullptr);  // every element popped

    // The plain traversal visits the same nodes.
    GTraversal plain;
    EXPECT_EQ(root->Traverse(plain), 0);
    deep->Release();
    leaf->Release();
    inner->Release();
    root->Release();
}
