/*
 * Registers a group's two node fields and logs each child change twice: in the group's own
 * childChanges, and in the static list that keeps the order across groups.
 */
#include "TestNodeField.h"

#include "scenegraph/SnFieldRegistration.h"

RT_IMPLEMENT_TYPE(TestSFNode, SnSField)
SN_NODE_IMPLEMENT(TestGroup, SnNode)

std::vector<TestGroup*> TestGroup::notified;

TestGroup::TestGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("left", left, SnFieldKindExposedField);
    r.field("right", right, SnFieldKindExposedField);
}

int TestGroup::OnChildChanged(SnNode* child)
{
    childChanges.push_back(child);
    notified.push_back(this);
    return 0;
}
