// CNavigation: the operations aimed at the point of the scene under the pointer. Each answers
// whether it found one; the picking itself is pointer-targeted navigation's.

#include "view/CNavigation.h"

#include "view/GCamera.h"

bool CNavigation::setExamineCenter(float, float)
{
    return false;
}

bool CNavigation::getExamineCenterScreenCoords(float& x, float& y)
{
    if (!camera)
        return false;
    Point3<float> ndc;
    camera->Project(examineCenter, ndc);
    x = ndc.x;
    y = ndc.y;
    return true;
}

bool CNavigation::setTranslationReferencepoint(float, float)
{
    return false;
}

void CNavigation::setTranslationReferencepoint(const Point3<float>& point)
{
    referencePoint = point;
    referencePointValid = true;
}

bool CNavigation::PickFollowObject(float, float, uint32_t)
{
    return false;
}

bool CNavigation::SetTargetDistanceTo(const Point3<float>&)
{
    return false;
}

bool CNavigation::beamTo(const Point3<float>&, bool)
{
    return false;
}
