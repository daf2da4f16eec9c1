#pragma once
// The follower node bases. SnX3DFollowerNode holds isActive and the node's engine; SnX3DDamperNode
// adds the damper parameters tau, tolerance and order and hands them to its CDamper. The follower
// type names are told apart in scenegraph/SnFollowerNames.h.

#include "base/GName.h"
#include "scenegraph/SnFollowerNames.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"

class CDamper;
class CFollowerTimer;
class CTimeDependent;
class SnFieldRegistration;

class SnX3DFollowerNode : public SnChildNode {
    SN_NODE_DECLARE_ABSTRACT(SnX3DFollowerNode);

public:
    // Each prototype instance moves on its own.
    bool computeCopyOnInstance(SnCopyContext& ctx) override;

    SnSFBool isActive;
    CTimeDependent* engine = nullptr;  // set by the concrete class

protected:
    // Sends isActive; installed in the engine through mfForwardIsActive.
    void mfEmitIsActive(bool active);
    static void mfForwardIsActive(void* owner, bool active);
    // The follower timer of the node's player; null without a player.
    CFollowerTimer* mfGetTimer() const;
};

class SnX3DDamperNode : public SnX3DFollowerNode {
    SN_NODE_DECLARE_ABSTRACT(SnX3DDamperNode);

public:
    SnX3DDamperNode();

    // Copies order, tolerance and tau into the engine. An order outside 0 to 5 is clamped and a
    // negative tau taken as 0, with a warning: the engine cannot run with either.
    void InitAfterSetValues() override;

    // Routed tau and tolerance go to the engine; the node's fields keep their values.
    void SetTau(SnField* event);
    void SetTolerance(SnField* event);

    SnSFFloat tau {1};
    SnSFFloat tolerance {-1};
    SnSFInt32 order {3};

protected:
    // Declares (first instance) and adopts metadata, isActive, tau, tolerance and order.
    void mfAddFieldInfo(SnFieldRegistration& registration);
    CDamper* mfGetDamper() const;

private:
    double mfUsableTau(double value) const;
    void mfWarn(const char* format, double value, double replacement) const;
};
