#include "view/CNavigation.h"

#include <cctype>
#include <cstring>
#include <string>

const MoveMode CNavigation::MoveModes[] = {
    {NAV_SELECT, "select"},
    {NAV_NONE, "none"},
    {NAV_EXAMINE, "examine"},
    {NAV_EXAMINE, "orbit"},
    {NAV_ROTATE, "rotate"},
    {NAV_PAN, "pan"},
    {NAV_GAME, "game"},
    {NAV_ZOOM, "zoom"},
    {NAV_ROLL, "roll"},
    {NAV_WALK, "walk_classic"},
    {NAV_WALK_OR_GAME, "walk"},
    {NAV_WALK, "plane"},
    {NAV_SLIDE, "slide"},
    {NAV_SLIDE2D, "slide2d"},
    {NAV_FLY, "fly"},
    {NAV_FLY, "fly_plane"},
    {NAV_FOLLOW, "follow"},
    {NAV_LENS, "lens"},
    {NAV_LOOKAT, "lookat"},
    {NAV_LOOKAT, "jump"},
    {NAV_GEO_EXAMINE, "geo_examine"},
    {NAV_GEO_FLY, "geo_fly"},
    {NAV_GEO_FLY_ALT, "geo_fly_alt"},
    {NAV_GEO_WALK, "geo_walk"},
    {NAV_NONE, "<Invalid>"},
    {-1, nullptr},
};

int CNavigation::LookupNavigationMode(const char* name) const
{
    if (!name)
        return -1;
    std::string lower(name);
    for (char& c : lower)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    for (const MoveMode* row = MoveModes; row->name; ++row)
        if (lower == row->name)
            return row->mode == NAV_WALK_OR_GAME ? (gameWalk ? NAV_GAME : NAV_WALK) : row->mode;
    return -1;
}

bool CNavigation::setNavigationMode(const char* name, bool announce)
{
    const int mode = LookupNavigationMode(name);
    if (mode < 0)
        return false;
    setNavigationMode(_NavigationMode(mode), announce);
    return true;
}

const char* CNavigation::getNavigationModeString() const
{
    for (const MoveMode* row = MoveModes; row->name; ++row)
        if (row->mode == navigationMode)
            return row->name;
    return nullptr;
}

void CNavigation::setNavigationMode(_NavigationMode mode, bool)
{
    navigationMode = mode;
}

void CNavigation::OnTimer() { }

void CNavigation::setExamineCenter(const Point3<float>* center)
{
    if (!center)
        return;
    examineCenter = *center;
    examineCenterFromBox = true;
}
