// GPlayer: picking under the pointer, as the player offers it; GPicking does the work.

#include "player/GPlayer.h"

// Hands each pointer query on to the picking member with its arguments unchanged and returns what
// that answers, adding no checks or state of the player's own. ComputeWorldRay answers through its
// ray reference, and DoHitElement can also fill the hit, text and handler references it is given.
GCamera* GPlayer::GetPointerCamera() const
{
    return picking.GetPointerCamera();
}

void GPlayer::ComputeWorldRay(const Point3<float>& point, RayRange3<float>& ray)
{
    picking.ComputeWorldRay(point, ray);
}

GMultiSensorHandler* GPlayer::GetSensorHandler()
{
    return picking.GetSensorHandler();
}

int GPlayer::CheckForSensors(float x, float y, int mouseFlags, int action, bool flag)
{
    return picking.CheckForSensors(x, y, mouseFlags, action, flag);
}

int GPlayer::DoHitElement(int action, float x, float y, int mouseFlags, GHitInfo& hit,
                          SnNode* element, GStringT<char>& statusText, GStringT<char>& tooltip,
                          GMultiSensorHandler*& sensorHandler)
{
    return picking.DoHitElement(action, x, y, mouseFlags, hit, element, statusText, tooltip,
                                sensorHandler);
}
