/*
 * Builds rotations as quaternions from axis and angle, Euler angles, direction pairs and matrices,
 * and combines, inverts and interpolates them. SetAxisRotationCos and Set work out an angle and
 * finish in SetAxisRotation, which applies the half-angle formula. Lengths are not forced to 1 on
 * the way: Invert and QuaternationToMatrix divide by the squared length, while
 * QuaternationFromMatrix and InterpolateSphereSpin rely on unit input.
 */
#include "base/math/Quaternation.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kTiny = 1e-10;
}  // namespace

void Quaternation::SetAxisRotation(double ax, double ay, double az, double angle)
{
    double len = std::sqrt(ax * ax + ay * ay + az * az);
    if (len >= kTiny) {
        // Dividing by len here lets the axis have any length: axis (0, 0, 2) with angle pi gives s
        // = 0.5, so z = 1 and w = 0.
        double s = std::sin(angle / 2) / len;
        x = ax * s;
        y = ay * s;
        z = az * s;
    } else {
        x = y = z = 0;
    }
    w = std::cos(angle / 2);
}

void Quaternation::SetAxisRotationCos(const Vector3t<float>& axis, double cosAngle)
{
    // Rounding can push a computed cosine just past 1, where acos would give NaN.
    SetAxisRotation(axis.x, axis.y, axis.z, std::acos(std::clamp(cosAngle, -1.0, 1.0)));
}

void Quaternation::GetAxisRotation(Vector3t<float>& axis, double& angle) const
{
    double len = std::sqrt(x * x + y * y + z * z);
    // atan2 needs only the ratio of len to w, so the quaternion's own length cancels out; as len
    // is not negative, the angle lies in 0 to 2 pi.
    angle = 2 * std::atan2(len, w);
    if (len >= kTiny)
        axis = Vector3t<float>(static_cast<float>(x / len), static_cast<float>(y / len),
                               static_cast<float>(z / len));
    else
        axis = Vector3t<float>(0, 0, 1);
}

void Quaternation::GetAxisRotation(float& ax, float& ay, float& az, float& angle) const
{
    Vector3t<float> axis;
    double a;
    GetAxisRotation(axis, a);
    ax = axis.x;
    ay = axis.y;
    az = axis.z;
    angle = static_cast<float>(a);
}

double Quaternation::GetRotation() const
{
    return 2 * std::atan2(std::sqrt(x * x + y * y + z * z), w);
}

void Quaternation::SetFromEuler(double a, double b, double c)
{
    const double cA = std::cos(a / 2), sA = std::sin(a / 2);
    const double cB = std::cos(b / 2), sB = std::sin(b / 2);
    const double cC = std::cos(c / 2), sC = std::sin(c / 2);
    x = cA * cB * sC - sA * sB * cC;
    y = cA * sB * cC + sA * cB * sC;
    z = sA * cB * cC - cA * sB * sC;
    w = cA * cB * cC + sA * sB * sC;
}

void Quaternation::Set(const Vector3t<float>& fromIn, const Vector3t<float>& toIn)
{
    // Zero directions stay zero and give the identity below rather than NaN.
    Point3<double> from = Point3<double>(fromIn).Normalize();
    Point3<double> to = Point3<double>(toIn).Normalize();
    Point3<double> c = from.Cross(to);
    // asin yields at most pi/2, so the sign of the dot product chooses between u and its
    // supplement: directions 135 degrees apart first give u = 45 degrees, and the swap makes it
    // 135.
    double u = std::asin(std::min(1.0, c.Length()));
    double v = kPi - u;
    if (from.Dot(to) < 0)
        std::swap(u, v);

    if (u < kTiny) {
        x = y = z = 0;
        w = 1;
        return;
    }
    Point3<double> axis = c;
    if (v < kTiny) {
        // Opposite directions: any axis perpendicular to `from` will do.
        axis = Point3<double>(0, from.z, -from.y);
        // A `from` along the x axis makes the candidate above vanish; z is perpendicular to it.
        if (from.y * from.y + from.z * from.z < kTiny)
            axis = Point3<double>(0, 0, 1);
    }
    SetAxisRotation(axis.x, axis.y, axis.z, u);
}

Quaternation operator*(const Quaternation& p, const Quaternation& q)
{
    return Quaternation(p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y,
                        p.w * q.y + p.y * q.w + p.z * q.x - p.x * q.z,
                        p.w * q.z + p.z * q.w + p.x * q.y - p.y * q.x,
                        p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
}

Quaternation Invert(const Quaternation& q)
{
    double n = q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w;
    if (n == 0)
        return Quaternation(0, 0, 0, 0);  // no inverse; stays the null quaternion
    return Quaternation(-q.x / n, -q.y / n, -q.z / n, q.w / n);
}

void QuaternationToMatrix(const Quaternation& q, Matrix& m)
{
    const double x = q.x, y = q.y, z = q.z, w = q.w;
    const double n = x * x + y * y + z * z + w * w;
    // Scaling by 2 / n gives every non-zero multiple of q the same matrix, and s = 0 turns the
    // null quaternion into the identity.
    const double s = n > 0 ? 2 / n : 0;
    const double e[4][4] = {
        {1 - s * (y * y + z * z), s * (w * z + x * y), s * (x * z - w * y), 0},
        {s * (x * y - w * z), 1 - s * (z * z + x * x), s * (w * x + y * z), 0},
        {s * (w * y + x * z), s * (y * z - w * x), 1 - s * (x * x + y * y), 0},
        {0, 0, 0, 1},
    };
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            m.m[i][j] = static_cast<float>(e[i][j]);
}

void QuaternationFromMatrix(Quaternation& q, const Matrix& mat)
{
    auto m = [&](int i, int j) { return static_cast<double>(mat.m[i][j]); };
    const double trace = m(0, 0) + m(1, 1) + m(2, 2);
    if (trace > 0) {
        double r = std::sqrt(trace + 1);
        double f = 0.5 / r;
        q.w = r / 2;
        q.x = (m(1, 2) - m(2, 1)) * f;
        q.y = (m(2, 0) - m(0, 2)) * f;
        q.z = (m(0, 1) - m(1, 0)) * f;
        return;
    }
    static const int next[3] = {1, 2, 0};
    // With w small, the largest diagonal element picks the largest vector component, which keeps r
    // away from 0. A half-turn about z has the diagonal -1, -1, 1: i = 2, r = 2, z = 1 and w = 0.
    int i = 0;
    if (m(1, 1) > m(0, 0))
        i = 1;
    if (m(2, 2) > m(i, i))
        i = 2;
    const int j = next[i], k = next[j];
    double r = std::sqrt(m(i, i) - (m(j, j) + m(k, k)) + 1);
    double f = 0.5 / r;
    double v[3];
    v[i] = r / 2;
    v[j] = (m(i, j) + m(j, i)) * f;
    v[k] = (m(i, k) + m(k, i)) * f;
    q.x = v[0];
    q.y = v[1];
    q.z = v[2];
    q.w = (m(j, k) - m(k, j)) * f;
}

void InterpolateSphereSpin(double t, const Quaternation& p, const Quaternation& q,
                           Quaternation& out, int spin)
{
    const double cosom = p.x * q.x + p.y * q.y + p.z * q.z + p.w * q.w;
    const double ax = std::fabs(cosom);
    double s0, s1;
    // Nearly equal rotations make sin(omega) vanish, so they are blended linearly, and spin has no
    // effect on them.
    if (1 - ax >= 9e-6) {
        double omega = std::acos(ax);
        double phi = (spin * kPi + omega) * t;
        double sinom = std::sin(omega);
        s0 = std::sin(omega - phi) / sinom;
        s1 = std::sin(phi) / sinom;
    } else {
        s0 = 1 - t;
        s1 = t;
    }
    // q and -q are the same rotation; negating q's weight keeps to the shorter arc that ax
    // measured.
    if (cosom < 0)
        s1 = -s1;
    out = Quaternation(s0 * p.x + s1 * q.x, s0 * p.y + s1 * q.y, s0 * p.z + s1 * q.z,
                       s0 * p.w + s1 * q.w);
}
