#pragma once
// INavigationEvents: what the navigation tells the input side when the user starts to navigate
// or changes the mode: the pointing-device sensors end and the input handlers hear the new mode.
// The event dispatcher implements it; the navigation reaches it through INavigationContext, so
// the view does not depend on the input library above it.

#include <cstdint>

enum _NavigationMode : int32_t;

class INavigationEvents {
public:
    // Ends every sensor interaction (cancel: without the release events).
    virtual int EndSensors(bool cancel) = 0;
    virtual void OnNavigationModeChanged(_NavigationMode effective, _NavigationMode selected) = 0;

protected:
    ~INavigationEvents() = default;
};
