/*
 * Fills a shell with its positions and one run through them, marking the faces edited so that
 * UpdateActions counts and classifies them anew.
 */
#include "geometry/GPolygon.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(GPolygon, GShell)

GPolygon::GPolygon(int n, Point3<float> const* points)
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    if (n < 0 || !points)
        n = 0;
    GShell::SetV(n, points);
    FacesToChange().SetPolygon(n);
    edit_flags = EditFaces;
    flags &= ~(TrianglesFlag | HolesFlag);
    faceCount = 0;
}

GPolygon::~GPolygon() = default;
