#pragma once
// CNavigation: the navigation controller of a player: the current navigation mode and whether
// a world may switch to any other mode. The motions themselves grow here with the viewing code.

#include <cstdint>

class GPlayer;

enum _NavigationMode : int32_t {
    NAV_NONE = 0,
    NAV_WALK = 1,
    NAV_FLY = 2,
    NAV_SLIDE = 3,
    NAV_PAN = 4,
    NAV_EXAMINE = 5,
    NAV_SLIDE2D = 17,
};

class CNavigation {
public:
    CNavigation() = default;
    virtual ~CNavigation() = default;
    CNavigation(const CNavigation&) = delete;
    CNavigation& operator=(const CNavigation&) = delete;

    // Binds the controller to its player.
    void Init(GPlayer* owner) { player = owner; }

    void setNavigationMode(_NavigationMode mode, bool announce);
    _NavigationMode getNavigationMode() const { return navigationMode; }
    void SetAllowAnyNavigation(bool allow) { allowAnyNavigation = allow; }
    bool GetAllowAnyNavigation() const { return allowAnyNavigation; }

    float speedFactor = 1.0f;
    bool collisionDetection = true;
    bool groundDetection = true;
    bool gravity = true;
    // How much of a blocked move slides along the obstacle (0: none), and the smallest angle
    // in degrees (0..90) between move and obstacle at which it slides.
    float collisionResponseFactor = 1.0f;
    float collisionResponseMinAngle = 0.0f;

private:
    GPlayer* player = nullptr;
    _NavigationMode navigationMode = NAV_NONE;
    bool allowAnyNavigation = true;
};
