#pragma once
// GLeftOutParts: what still runs in the parts of a world its walks leave out (the uses of shared
// nodes that would take them past the walk bound). The frames never reach those parts, so after
// a frame this walk finds what is in them, entering each node once and going where a frame would
// go (the shown choices): the Inlines there load as a frame would load them, and the proximity
// sensors there are evaluated for the frame's viewer along the path the walk met them on. The
// walk runs again once the world was counted again, and while Inlines it started still load.

#include <cstdint>
#include <vector>

#include "base/Ref.h"
#include "scenegraph/SnPath.h"

class GCamera;
class GPlayer;
class GSnglRenderTraversal;
class SnInline;
class SnProximitySensor;

class GLeftOutParts {
public:
    explicit GLeftOutParts(GPlayer& player);
    ~GLeftOutParts();
    GLeftOutParts(const GLeftOutParts&) = delete;
    GLeftOutParts& operator=(const GLeftOutParts&) = delete;

    // After a frame's passes, before the sensors it did not find leave: finds the left-out
    // parts again when the world changed, starts and takes in their Inlines' loads (counted in
    // frame's requestsStarted while they run) and evaluates their proximity sensors.
    void AfterFrame(GSnglRenderTraversal& frame);
    // Lets the world's nodes go (a new world).
    void Clear();

    // What the last walk found: the sensors, each with its path, and the Inlines.
    struct Sensor {
        Ref<SnProximitySensor> sensor;
        SnPath path;
    };
    const std::vector<Sensor>& getSensors() const { return sensors; }
    const std::vector<Ref<SnInline>>& getInlines() const { return inlines; }

private:
    void find(GSnglRenderTraversal& frame);

    GPlayer& player;
    int32_t foundAtCount = -1;  // the player's walk count the parts were found at
    int32_t loadsRunning = 0;   // requests the last walk left running
    std::vector<Sensor> sensors;
    std::vector<Ref<SnInline>> inlines;
};
