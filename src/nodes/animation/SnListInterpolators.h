#pragma once
// The interpolators that send a list: CoordinateInterpolator, CoordinateInterpolator2D (also
// read as Coordinate2Interpolator) and NormalInterpolator (each output vector of unit length).

#include "nodes/animation/SnKeyValueInterpolator.h"
#include "scenegraph/SnMFVec.h"

SN_INTERPOLATOR_CLASS(SnCoordinateInterpolator, SnListInterpolator<SnMFVec3f, false>);
SN_INTERPOLATOR_CLASS(SnCoordinateInterpolator2D, SnListInterpolator<SnMFVec2f, false>);
SN_INTERPOLATOR_CLASS(SnNormalInterpolator, SnListInterpolator<SnMFVec3f, true>);
