// Anchor: the parameter words and the base URL.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "nodes/grouping/SnAnchor.h"
#include "render/GPathElement.h"
#include "render/GPathTraversal.h"
#include "render/SnElement.h"
#include "scenegraph/SnFieldRegistration.h"

namespace {

// One question to GetParameter: the entries of the parameter field, the prefix asked for and the
// text expected after the prefix.
struct ParameterCase {
    std::vector<const char*> entries;
    const char* prefix;
    const char* expected;  // null: no answer
};

class AnchorParameter : public ::testing::TestWithParam<ParameterCase> { };

TEST_P(AnchorParameter, GetParameter)
{
    const ParameterCase& c = GetParam();
    SnAnchor* anchor = new SnAnchor;
    anchor->AddRef();
    // The list gets its length first because set1String below writes to an index.
    anchor->parameter.makeRoom((int)c.entries.size(), false);
    for (int i = 0; i < (int)c.entries.size(); i++)
        anchor->parameter.set1String(c.entries[i], i);
    const std::optional<GString> answer = anchor->GetParameter(c.prefix);
    if (!c.expected) {
        EXPECT_FALSE(answer);
    } else {
        EXPECT_STREQ(answer ? answer->c_str() : "(none)", c.expected);
    }
    anchor->Release();
}

// The first entry that starts with the prefix wins, and only the prefix is removed: "title" leaves
// "=Home", while the empty prefix matches the first entry and returns it whole. A null prefix
// gives no answer.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnchorParameter,
    ::testing::Values(ParameterCase {{"target=_blank", "title=Home"}, "title=", "Home"},
                      ParameterCase {{"Title=Home"}, "title=", nullptr},  // case sensitive
                      ParameterCase {{}, "title=", nullptr},
                      ParameterCase {{"target=_blank", "x"}, "", "target=_blank"},
                      ParameterCase {{"title=Home"}, "title", "=Home"},
                      ParameterCase {{"title=A", "title=B"}, "title=", "A"},
                      ParameterCase {{"title=Home"}, nullptr, nullptr}));

}  // namespace

// The second recordBaseUrl must leave the first URL in place.
TEST(SnAnchor, BaseUrlIsRecordedOnce)
{
    SnAnchor* anchor = new SnAnchor;
    anchor->AddRef();
    EXPECT_FALSE(anchor->hasBaseUrl());
    anchor->recordBaseUrl("file:///worlds/a.wrl");
    anchor->recordBaseUrl("file:///worlds/b.wrl");
    EXPECT_TRUE(anchor->hasBaseUrl());
    EXPECT_STREQ(anchor->getBaseUrl().getString(), "file:///worlds/a.wrl");
    anchor->Release();
}

TEST(SnAnchor, ParameterIsACopyThatOutlivesAChange)
{
    SnAnchor* anchor = new SnAnchor;
    anchor->AddRef();
    anchor->parameter.makeRoom(1, false);
    anchor->parameter.set1String("title=Home", 0);
    // The answer is taken before the list is emptied and refilled with a different text, so a
    // result that still pointed into the entry would no longer read "Home".
    const std::optional<GString> title = anchor->GetParameter("title=");
    anchor->parameter.makeRoom(0, false);  // frees the entry
    anchor->parameter.makeRoom(1, false);
    anchor->parameter.set1String("title=Elsewhere, a longer text", 0);
    ASSERT_TRUE(title);
    EXPECT_STREQ(title->c_str(), "Home");
    anchor->Release();
}

namespace {

// Records the innermost anchor element's node at each visit.
class AnchorWitness : public SnNode {
    SN_NODE_DECLARE(AnchorWitness);

public:
    AnchorWitness() { SnFieldRegistration r(this, fieldData, &termClass, firstInstance); }
    using SnNode::Do;
    int Do(GTraversal& t) override
    {
        // Looks up the attribute at the moment of the visit, so it sees the element of the nearest
        // enclosing Anchor. Without an element a null is recorded, which keeps one entry for each
        // visit.
        auto* e = static_cast<SnWWWAnchorElement*>(t.GetAttribute(SnWWWAnchorElement::attrId));
        seen.push_back(e ? e->node : nullptr);
        // Not 0, so a 0 returned by the outer Anchor cannot have come from a witness.
        return 3;
    }
    // Both kinds of traversal record through the same code, so seen grows by one for either.
    int Do(GPathTraversal& t) override { return Do(static_cast<GTraversal&>(t)); }
    std::vector<SnNode*> seen;
};

SN_NODE_IMPLEMENT(AnchorWitness, SnNode)

}  // namespace

TEST(SnAnchor, NestedAnchorsReachTheirSubtreeWithTheInnerOne)
{
    // Only outer gets a reference from the test. The other nodes hang in its tree, so their
    // records are read before outer is released.
    auto* outer = new SnAnchor;
    outer->AddRef();
    auto* inner = new SnAnchor;
    auto* deep = new AnchorWitness;
    auto* beside = new AnchorWitness;
    auto* empty = new SnAnchor;
    inner->children.append(deep);
    outer->children.append(inner);
    outer->children.append(beside);
    outer->children.append(empty);

    GPathTraversal t;
    // A base element without a node lies below whatever the Anchors push, so the end of the test
    // can tell a full unwinding from a leftover Anchor.
    t.Set(SnWWWAnchorElement::NewElement());
    EXPECT_EQ(outer->Traverse(static_cast<GTraversal&>(t)), 0);  // the empty Anchor answers 0
    EXPECT_EQ(outer->Traverse(t), 0);
    // One visit from the plain traversal and one from the path traversal, in that order.
    ASSERT_EQ(deep->seen.size(), 2u);
    EXPECT_EQ(deep->seen[0], inner);
    EXPECT_EQ(deep->seen[1], inner);
    ASSERT_EQ(beside->seen.size(), 2u);
    // beside comes after inner in the list, so it sees outer only if the inner element was removed
    // when its subtree was done.
    EXPECT_EQ(beside->seen[0], outer);
    EXPECT_EQ(t.level, 0);
    auto* base = static_cast<SnWWWAnchorElement*>(t.GetAttribute(SnWWWAnchorElement::attrId));
    ASSERT_TRUE(base);
    EXPECT_EQ(base->node, nullptr);  // everything pushed was unwound
    EXPECT_EQ(t.currentPath, nullptr);
    outer->Release();
}
