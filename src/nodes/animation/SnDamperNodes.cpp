/*
 * Generates the type records and constructors of the eight damper nodes, whose behaviour comes
 * from the SnTDamperNode template.
 */
#include "nodes/animation/SnDamperNodes.h"

#include "nodes/animation/CFollowerTimer.h"
#include "scenegraph/SnFieldRegistration.h"

// The type record names SnX3DDamperNode as the parent because the template in between declares no
// record of its own. Fields are registered in the constructor body, when the template's members
// already exist.
#define SN_DAMPER_IMPLEMENT(Class)                                                                 \
    SN_NODE_IMPLEMENT(Class, SnX3DDamperNode)                                                      \
    Class::Class()                                                                                 \
    {                                                                                              \
        SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);              \
        mfAddDamperFields(registration);                                                           \
        setFlags(initAfterSetValues);                                                              \
    }

SN_DAMPER_IMPLEMENT(SnScalarDamper)
SN_DAMPER_IMPLEMENT(SnColorDamper)
SN_DAMPER_IMPLEMENT(SnCoordinateDamper)
SN_DAMPER_IMPLEMENT(SnOrientationDamper)
SN_DAMPER_IMPLEMENT(SnPositionDamper)
SN_DAMPER_IMPLEMENT(SnPositionDamper2D)
SN_DAMPER_IMPLEMENT(SnPositionDamper4D)
SN_DAMPER_IMPLEMENT(SnTexCoordDamper2D)
