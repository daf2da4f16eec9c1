#pragma once
// SnSensor: the base of every sensor node (time, pointing-device, proximity, visibility, menu,
// ray-hit, device, mouse, key, string, trigger and load sensors) with the two fields every
// sensor has. Every PROTO instance gets its own copy of each sensor of the body, even one
// without IS links, because a sensor's events belong to its instance. Each sensor is filed with
// the player once, by the scene information or by the first walk that meets it.

#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"

class SnSensor : public SnNodeMetadata {
    SN_NODE_DECLARE(SnSensor);

public:
    SnSensor();

    using SnNodeMetadata::Do;
    // A sensor no scene-information pass has filed yet (one a script made at run time) is filed
    // with the walk's player by its kind, once; answers 1.
    int Do(GTraversal& t) override;
    // Marks the sensor for copying per instance, then decides as every node does.
    bool computeCopyOnInstance(SnCopyContext& ctx) override;

    SnSFBool enabled {true};
    SnSFBool isActive;

protected:
    // "metadata" as a plain exposed field, for the tables that do not mark it X3D-only.
    void addPlainMetadataField(SnFieldRegistration& registration);
};
