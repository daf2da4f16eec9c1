#pragma once
// SnGeometrySensor: the base of the pointing-device sensors. A geometry sensor applies to the
// geometry of its siblings: the group holding it makes it take part in every pick of the
// group's subtree; the pick and the sensor handlers drive its fields.

#include "geometry/GPickSensorRole.h"
#include "input/SnSensor.h"
#include "scenegraph/SnSFString.h"

class SnGeometrySensor : public SnSensor, public GPickSensorRole {
    SN_NODE_DECLARE_ABSTRACT(SnGeometrySensor);

public:
    SnGeometrySensor();

    using SnSensor::Do;
    // Traversals that collect sensors take an enabled one (1) and pass a disabled one by (0);
    // nothing is filed with the player.
    int Do(GTraversal& t) override;
    // A sensor draws nothing: 0.
    int Do(GglRenderTraversal& t) override;

    // Whether the sensor wants the pointer's drag motion; drag sensors always do.
    virtual bool NeedMouseDrag();

    // An enabled sensor pushes an anchor element naming itself and group at the walk's current
    // level, so hits below group list it; a disabled one pushes nothing (0).
    int Apply(GTraversal& t, SnNode* group) override;

    SnSFString description;

protected:
    // The closing pair of most tables: description and metadata, both X3D-only.
    void addDescriptionAndMetadata(SnFieldRegistration& registration);
};
