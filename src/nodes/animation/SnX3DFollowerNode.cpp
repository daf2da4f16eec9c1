/*
 * Connects the fields of a damper node with the engine that does the work. InitAfterSetValues
 * copies the parameters into the CDamper, and later tau and tolerance events update it directly.
 * In the other direction the engine reports its activity through mfForwardIsActive, which ends in
 * the isActive field. The concrete class must have set engine before the parameters are handed
 * over.
 */
#include "nodes/animation/SnX3DFollowerNode.h"

#include <string>

#include "base/GReporter.h"
#include "nodes/animation/CDamper.h"
#include "render/IBrowserContext.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnX3DFollowerNode, SnChildNode)
SN_NODE_IMPLEMENT_ABSTRACT(SnX3DDamperNode, SnX3DFollowerNode)

bool SnX3DFollowerNode::computeCopyOnInstance(SnCopyContext& ctx)
{
    // Set unconditionally, since instances that shared this node would also share its engine and
    // its isActive.
    setFlags(copyOnInstance);
    return SnChildNode::computeCopyOnInstance(ctx);
}

void SnX3DFollowerNode::mfEmitIsActive(bool active)
{
    isActive.setValue(active);
}

// Static, so that a plain function pointer and an untyped owner are enough to call it. The owner
// must have been passed as an SnX3DFollowerNode pointer, because the cast restores exactly that
// type.
void SnX3DFollowerNode::mfForwardIsActive(void* owner, bool active)
{
    static_cast<SnX3DFollowerNode*>(owner)->mfEmitIsActive(active);
}

CFollowerTimer* SnX3DFollowerNode::mfGetTimer() const
{
    IBrowserContext* player = getBrowser();
    return player ? player->FollowerTimer() : nullptr;
}

SnX3DDamperNode::SnX3DDamperNode() { }

void SnX3DDamperNode::mfAddFieldInfo(SnFieldRegistration& r)
{
    addMetadataField(r);
    r.field("isActive", isActive, SnFieldKindEventOut);
    r.field("tau", tau, SnFieldKindExposedField, SN_FIELD_HANDLER(SnX3DDamperNode::SetTau));
    r.field("tolerance", tolerance, SnFieldKindExposedField,
            SN_FIELD_HANDLER(SnX3DDamperNode::SetTolerance));
    // Registered without a handler: the engine receives order in InitAfterSetValues, not on a
    // routed change.
    r.field("order", order, SnFieldKindExposedField);
}

CDamper* SnX3DDamperNode::mfGetDamper() const
{
    // The cast is unchecked, so a concrete damper node must store a CDamper in engine.
    return static_cast<CDamper*>(engine);
}

void SnX3DDamperNode::mfWarn(const char* format, double value, double replacement) const
{
    // A node without a player falls back to the current reporter; with no reporter the warning is
    // dropped.
    GReporter* reporter = getBrowser() ? getBrowser()->GetReporter() : GReporter::current;
    if (!reporter)
        return;
    // The type, and the DEF name that finds the node in its world.
    std::string label = GetType();
    if (!getName().isEmpty())
        label += std::string(" ") + getName().getString();
    reporter->Warning(format, label.c_str(), value, replacement);
}

double SnX3DDamperNode::mfUsableTau(double value) const
{
    if (!(value < 0))
        return value;
    mfWarn("%s: tau %g is below 0; %g is used", value, 0);
    return 0;
}

void SnX3DDamperNode::InitAfterSetValues()
{
    CDamper* damper = mfGetDamper();
    int32_t n = order.getValue();
    // An order of 7 becomes 5 and -2 becomes 0, in the engine only; the field keeps what was
    // written.
    if (n < 0 || n > CDamper::maxOrder) {
        const int32_t clamped = n < 0 ? 0 : CDamper::maxOrder;
        mfWarn("%s: order %g is outside 0 to 5; %g is used", n, clamped);
        n = clamped;
    }
    damper->order = n;
    damper->tolerance = tolerance.getValue();
    damper->tau = mfUsableTau(tau.getValue());
}

void SnX3DDamperNode::SetTau(SnField* event)
{
    if (event && event->IsA(SnSFFloat::info))
        mfGetDamper()->tau = mfUsableTau(static_cast<SnSFFloat*>(event)->getValue());
}

void SnX3DDamperNode::SetTolerance(SnField* event)
{
    if (event && event->IsA(SnSFFloat::info))
        mfGetDamper()->tolerance = static_cast<SnSFFloat*>(event)->getValue();
}
