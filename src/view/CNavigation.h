#pragma once
// CNavigation: the navigation controller of a player: the current navigation mode and whether
// a world may switch to any other mode. The motions themselves grow here with the viewing code.

#include "base/math/Point3.h"

#include <cstdint>

class GPlayer;

enum _NavigationMode : int32_t {
    NAV_NONE = 0,
    NAV_WALK = 1,
    NAV_FLY = 2,
    NAV_SLIDE = 3,
    NAV_ROTATE = 4,
    NAV_EXAMINE = 5,
    NAV_PAN = 6,
    NAV_GAME = 7,
    NAV_FOLLOW = 8,
    NAV_ROLL = 9,
    NAV_LOOKAT = 12,
    NAV_LENS = 15,
    NAV_ZOOM = 16,
    NAV_SLIDE2D = 17,
    NAV_GEO_EXAMINE = 18,
    NAV_GEO_FLY = 19,
    NAV_GEO_FLY_ALT = 20,
    NAV_GEO_WALK = 21,
    NAV_SELECT = 22,
    NAV_WALK_OR_GAME = 27,  // only in the name table: walk, or game while game walking is on
};

// One row of the navigation-mode name table.
struct MoveMode {
    int32_t mode;
    const char* name;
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
    // The mode of a name in any case; false for an unknown name, which changes nothing.
    bool setNavigationMode(const char* name, bool announce);
    // The first name of the current mode in the table; null for a mode without a name.
    const char* getNavigationModeString() const;
    // The mode a name selects, -1 for an unknown name.
    int LookupNavigationMode(const char* name) const;
    // Names to modes, searched from the first row; ended by a row without a name.
    static const MoveMode MoveModes[];
    _NavigationMode getNavigationMode() const { return navigationMode; }
    // The timed moves' step, once per tick.
    void OnTimer();
    void SetAllowAnyNavigation(bool allow) { allowAnyNavigation = allow; }
    bool GetAllowAnyNavigation() const { return allowAnyNavigation; }

    float speedFactor = 1.0f;
    bool collisionDetection = true;
    bool groundDetection = true;
    bool gravity = true;
    bool gameWalk = false;  // "walk" selects the game mode
    // How much of a blocked move slides along the obstacle (0: none), and the smallest angle
    // in degrees (0..90) between move and obstacle at which it slides.
    float collisionResponseFactor = 1.0f;
    float collisionResponseMinAngle = 0.0f;

    // What the world's NavigationInfo gives the motions: the walking speed (the fast speed is
    // it times fastFactor) and a fixed centre of rotation for examining, in camera coordinates.
    float walkSpeed = 1.0f;
    float fastFactor = 6.0f;
    float translationSpeed = 6.0f;
    bool cameraBound = false;  // a Camera node drives the navigation
    bool examineCenterFixed = false;
    bool examineCenterFromBox = false;
    Point3<float> examineCenter;
    void setExamineCenter(const Point3<float>* center);

private:
    GPlayer* player = nullptr;
    _NavigationMode navigationMode = NAV_NONE;
    bool allowAnyNavigation = true;
};
