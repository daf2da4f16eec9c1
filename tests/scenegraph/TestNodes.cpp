/*
 * Registers the test nodes' fields and records what a TestNode is told, so that a test can compare
 * the lists afterwards. Each constructor fills its own class's field table through
 * SnFieldRegistration. The change callbacks and the registered handlers each append to their own
 * vector, in call order.
 */
#include "TestNodes.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(TestNode, SnNode)
SN_NODE_IMPLEMENT(TestOtherNode, SnNode)
SN_NODE_IMPLEMENT(TestDerivedNode, TestNode)

int TestNode::destroyed = 0;

TestNode::TestNode()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("value", value, SnFieldKindExposedField);
    r.field("out", out, SnFieldKindEventOut);
    r.field("fixed", fixed, SnFieldKindField);
    r.field("in", in, SnFieldKindEventIn);
    r.field("list", list, SnFieldKindExposedField);
    // No member field backs this eventIn, so its type and field class are given here; onFraction
    // casts what it receives to TestSFFloat.
    r.eventIn("set_fraction", SN_FIELD_HANDLER(TestNode::onFraction), TestSFFloat::info,
              SnSFFloatClass);
    r.field("handled", handled, SnFieldKindExposedField, SN_FIELD_HANDLER(TestNode::onHandled));
}

TestNode::~TestNode()
{
    // Counts TestDerivedNode objects too, since their destruction also runs this destructor.
    destroyed++;
}

int TestNode::OnFieldChanged(SnField* field)
{
    fieldChanges.push_back(field);
    // The change is recorded before the base handles it; OnChildChanged returns 0 without calling
    // the base.
    return SnNode::OnFieldChanged(field);
}

int TestNode::OnChildChanged(SnNode* child)
{
    childChanges.push_back(child);
    return 0;
}

void TestNode::onFraction(SnField* v)
{
    fractions.push_back(static_cast<TestSFFloat*>(v)->value);
}

void TestNode::onHandled(SnField* v)
{
    handledValues.push_back(static_cast<TestSFInt*>(v)->value);
}

TestOtherNode::TestOtherNode()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("value", value, SnFieldKindExposedField);
}

TestDerivedNode::TestDerivedNode()
{
    // The base constructor has registered the base's fields in the base's table; the derived
    // class's table lists them again followed by its own.
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    // Keep these entries in step with TestNode's constructor: a field added there must be repeated
    // here, ahead of extra.
    r.field("value", value, SnFieldKindExposedField);
    r.field("out", out, SnFieldKindEventOut);
    r.field("fixed", fixed, SnFieldKindField);
    r.field("in", in, SnFieldKindEventIn);
    r.field("list", list, SnFieldKindExposedField);
    r.eventIn("set_fraction", SN_FIELD_HANDLER(TestNode::onFraction), TestSFFloat::info,
              SnSFFloatClass);
    r.field("handled", handled, SnFieldKindExposedField, SN_FIELD_HANDLER(TestNode::onHandled));
    r.field("extra", extra, SnFieldKindExposedField);
}
