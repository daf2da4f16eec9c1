#pragma once
// The part writers of mesh export as VRML text: one property node each (coordinates, normals,
// colours, texture coordinates) in the VRML97 form (as the value of a field of a face set) or in
// the VRML 1.0 form (a property node of a Separator). Each answers the stream's last result.

#include "base/Array.h"
#include "base/math/Point3.h"
#include "base/math/PointArray.h"

class AStream;

int WriteVrmlCoordinate3(AStream& stream, PointArray& points, bool vrml2);
int WriteVrmlNormal3(AStream& stream, PointArray& normals, bool vrml2);
int WriteVrmlDiffuseColor(AStream& stream, PointArray& colors, int vrml2);
int WriteVrmlTextureCoordinate2(AStream& stream, Array<Point3<float>>& coords, int vrml2);
