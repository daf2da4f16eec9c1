#pragma once
// GZoneRole: what the player asks of an Occlusion or Inclusion zone in its activeZones list after
// a frame. The zone classes live in a library above the player.

class GZoneRole {
public:
    virtual bool ZoneActive() const = 0;
    // Whether the zone drew its children since the last call; clears that mark.
    virtual bool TakeRendered() = 0;
    // Sends exitTime = time, then isActive FALSE.
    virtual void LeaveZone(double time) = 0;

protected:
    ~GZoneRole() = default;
};
