#pragma once
// The interpolators that send one value: ScalarInterpolator, ColorInterpolator (blended in HSV),
// PositionInterpolator, PositionInterpolator2D and OrientationInterpolator (spherical, along the
// shorter arc).

#include "nodes/animation/SnKeyValueInterpolator.h"
#include "scenegraph/SnMFColor.h"
#include "scenegraph/SnMFRotation.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"

SN_INTERPOLATOR_CLASS(SnScalarInterpolator, SnValueInterpolator<SnMFFloat, SnSFFloat>);
SN_INTERPOLATOR_CLASS(SnColorInterpolator, SnValueInterpolator<SnMFColor, SnSFColor>);
SN_INTERPOLATOR_CLASS(SnPositionInterpolator, SnValueInterpolator<SnMFVec3f, SnSFVec3f>);
SN_INTERPOLATOR_CLASS(SnPositionInterpolator2D, SnValueInterpolator<SnMFVec2f, SnSFVec2f>);
SN_INTERPOLATOR_CLASS(SnOrientationInterpolator, SnValueInterpolator<SnMFRotation, SnSFRotation>);
