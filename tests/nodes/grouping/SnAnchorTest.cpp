// Anchor: the parameter words and the base URL.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nodes/grouping/SnAnchor.h"

namespace {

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
    anchor->parameter.makeRoom((int)c.entries.size(), false);
    for (int i = 0; i < (int)c.entries.size(); i++)
        anchor->parameter.set1String(c.entries[i], i);
    const char* answer = anchor->GetParameter(c.prefix);
    if (!c.expected)
        EXPECT_EQ(answer, nullptr);
    else
        EXPECT_STREQ(answer, c.expected);
    anchor->Release();
}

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
