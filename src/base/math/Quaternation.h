#pragma once
// Quaternation: the quaternion form of a rotation, in which rotations are combined,
// inverted, converted to and from matrices and interpolated. Angles are in radians.

#include "base/math/Matrix.h"
#include "base/math/Point3.h"

class Quaternation {
public:
    double x, y, z;  // vector part
    double w;        // scalar part

    // A new quaternion is the identity rotation.
    Quaternation() : x(0), y(0), z(0), w(1) { }
    Quaternation(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) { }

    void SetAxisRotation(double ax, double ay, double az, double angle);
    void SetAxisRotationCos(const Vector3t<float>& axis, double cosAngle);
    void GetAxisRotation(float& ax, float& ay, float& az, float& angle) const;
    void GetAxisRotation(Vector3t<float>& axis, double& angle) const;
    double GetRotation() const;
    // qZ(a) * qY(b) * qX(c).
    void SetFromEuler(double a, double b, double c);
    // The shortest rotation that turns direction `from` into direction `to`.
    void Set(const Vector3t<float>& from, const Vector3t<float>& to);
};

Quaternation operator*(const Quaternation& p, const Quaternation& q);
Quaternation Invert(const Quaternation& q);

// Writes the sixteen elements only; the caller sets the kind.
void QuaternationToMatrix(const Quaternation& q, Matrix& m);
void QuaternationFromMatrix(Quaternation& q, const Matrix& m);

// Spherical interpolation from p (t = 0) to q (t = 1) with `spin` extra half-turns,
// along the shorter arc. The result is not normalised.
void InterpolateSphereSpin(double t, const Quaternation& p, const Quaternation& q,
                           Quaternation& out, int spin);
