/*
 * Gives two group node types their field tables and no behaviour beyond that. Each constructor
 * registers the members under their names, with a kind that says how the field may be used, and
 * the inherited group code does the traversing.
 */
#include "nodes/grouping/SnTemporalGroup.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnTemporalTransform, SnGroup)
SN_NODE_IMPLEMENT(SnTemporalGroup, SnGroup)

SnTemporalTransform::SnTemporalTransform()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerChildEvents(r);
    registerChildrenField(r);
    r.field("url", url, SnFieldKindExposedField);
    r.field("startTime", startTime, SnFieldKindExposedField);
    r.field("optimalDuration", optimalDuration, SnFieldKindExposedField);
    r.field("active", active, SnFieldKindExposedField);
    r.field("speed", speed, SnFieldKindExposedField);
    r.field("scalability", scalability, SnFieldKindExposedField);
    r.field("stretchMode", stretchMode, SnFieldKindExposedField);
    r.field("shrinkMode", shrinkMode, SnFieldKindExposedField);
    r.field("maxDelay", maxDelay, SnFieldKindExposedField);
    // An eventOut can be routed from but not written by an incoming event, unlike the exposed
    // fields above.
    r.field("actualDuration", actualDuration, SnFieldKindEventOut);
    setStandardNode(true);
}

SnTemporalGroup::SnTemporalGroup()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerChildEvents(r);
    r.field("priority", priority, SnFieldKindExposedField);
    registerChildrenField(r);
    // These three are plain fields: they take their value when the node is set up and, unlike
    // priority, have no events of their own.
    r.field("costart", costart, SnFieldKindField);
    r.field("coend", coend, SnFieldKindField);
    r.field("meet", meet, SnFieldKindField);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("activeChild", activeChild, SnFieldKindEventOut);
    setStandardNode(true);
}
