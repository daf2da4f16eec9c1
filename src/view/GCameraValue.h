#pragma once
// GCameraValue: a camera state that animations capture, blend and write back (eye, centre of
// rotation, orientation, field of view and the projection values). GCameraInterpolator: one
// camera animation between two such values with its world times. Also the conversion of an eye,
// a target and an up vector into a VRML orientation, and the camera operations named by text.

#include "base/math/Matrix.h"
#include "base/math/Point3.h"
#include "base/math/Quaternation.h"

class CInterpolatorAsVrmlScript;
class GCamera;
class GCameraInterpolator;
class SnNode;

class GCameraValue {
public:
    // Captures a camera; with m the value is carried into m's frame.
    void Set(const GCamera& camera, const Matrix* m);
    // Captures a Viewpoint node (or a class derived from it); 0 for any other node.
    int Set(GCameraInterpolator& interpolator, SnNode* node, const Matrix* m);
    // This = the blend of a (f = 0) and b (f = 1): orientation spherically, the rest linearly.
    void Interpolate(const GCameraValue& a, const GCameraValue& b, float f);
    // This = the blend about a centre: the viewpoint-animation script moves the camera so that
    // the centre crosses the screen on a straight line while the view turns. The plain blend
    // serves without a ready script or when b asks for it (linear); center is left as it was.
    void InterpolateTarget(const GCameraValue& a, const GCameraValue& b,
                           const Point3<float>& centre, float f, CInterpolatorAsVrmlScript* script);

    Point3<float> position {0, 0, 0};
    Point3<float> center {0, 0, 0};
    float width = 2, height = 2;
    Quaternation orientation;  // the identity looks along -Z with +Y up
    float fieldOfView = 0;
    float perspective = 1;  // 1 perspective, 0 orthographic, between while blending
    bool linear = false;

private:
    // Moves the value into m's frame: points transformed, directions rotated.
    void Carry(const Matrix& m);
};

class GCameraInterpolator {
public:
    explicit GCameraInterpolator(CInterpolatorAsVrmlScript* script = nullptr) : script(script) { }

    GCameraValue from;
    GCameraValue to;
    Point3<float> center {0, 0, 0};
    float fraction = 0;
    GCameraValue current;
    double startTime = 0;
    double endTime = 0;
    CInterpolatorAsVrmlScript* script;  // the player's, not owned
};

// The VRML orientation that turns the default view (along -Z, up +Y) into the camera's.
void ConvertCameraToOrientation(const Point3<float>& position, const Point3<float>& target,
                                const Point3<float>& up, Vector3t<float>& axis, float& angle);
Quaternation CameraOrientation(const Point3<float>& position, const Point3<float>& target,
                               const Point3<float>& up);
// Writes a value into a camera, keeping its target distance and width-to-height ratio; with m
// the value is carried into m's frame first.
void SetCamera(GCamera* camera, const GCameraValue& value, const Matrix* m);
// Applies the camera operation named op (exact, case-sensitive) with the argument v: 0 when the
// name is known, -1 otherwise (nothing changes).
int ApplyCameraOp(GCamera* camera, const char* op, const Point3<float>& v);
