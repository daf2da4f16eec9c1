/*
 * Gives input events a default answer of 0, meaning not consumed, so that a derived handler
 * overrides just the events it acts on and the dispatcher goes on to offer the others to the next
 * handler.
 */
#include "input/GEventHandler.h"

RT_IMPLEMENT_TYPE(GEventHandler, RTRoot)

int GEventHandler::OnMouseMove(uint32_t, const Point3<float>&, const Point3<float>&)
{
    return 0;
}
int GEventHandler::OnMouseWheel(uint32_t, int16_t, const Point3<float>&, const Point3<float>&)
{
    return 0;
}
int GEventHandler::OnKeyDown(uint32_t, int)
{
    return 0;
}
int GEventHandler::OnKeyUp(uint32_t, int)
{
    return 0;
}
int GEventHandler::OnChar(uint32_t, int8_t)
{
    return 0;
}
// The dispatcher's timer call reaches every handler, so unlike the mouse and key answers this 0
// does not decide who comes next.
int GEventHandler::OnTimer()
{
    return 0;
}
int GEventHandler::OnButtonDown(uint32_t, int, const Point3<float>&, const Point3<float>&, bool)
{
    return 0;
}
int GEventHandler::OnButtonDblClk(uint32_t, int, const Point3<float>&, const Point3<float>&)
{
    return 0;
}
int GEventHandler::OnButtonUp(uint32_t, int, const Point3<float>&, const Point3<float>&)
{
    return 0;
}
int GEventHandler::OnDrop(uint32_t, const char*, const char*, const Point3<float>&,
                          const Point3<float>&)
{
    return 0;
}
int GEventHandler::OnCaptureChanged()
{
    return 0;
}
int GEventHandler::OnSpaceWareEvent(const SiSpwEvent_*)
{
    return 0;
}
int GEventHandler::OnUpdateRayHit(const Point3<float>&, const Point3<float>&, int)
{
    return 0;
}
int GEventHandler::OnFocusChanged(bool)
{
    return 0;
}
