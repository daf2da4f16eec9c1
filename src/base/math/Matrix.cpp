/*
 * Builds, combines, inverts and takes apart 4x4 transformations and applies them to points. The
 * kind byte travels with the elements: builders set it, products unite the flags of both factors,
 * and an inverse takes over those of its source. Kind 0 is a promise, because products, inversion
 * and the point functions then ignore the elements; code that writes m directly must set kind as
 * well. Inversion runs through Determinant and Adjoint, which both rest on Minor.
 */
#include "base/math/Matrix.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/math/ScaleShear.h"

namespace {

const float kIdentity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

// Plain 4x4 product without looking at kinds; out may alias a or b.
void MultiplyElements(const float a[4][4], const float b[4][4], float out[4][4])
{
    // Gathered apart, because writing straight into out would overwrite elements that later sums
    // still read when it aliases a factor.
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    std::memcpy(out, r, sizeof r);
}

// Determinant of the 3x3 minor of m without row `row` and column `col`.
double Minor(const Matrix& m, int row, int col)
{
    // The kept indices stay in ascending order, so leaving out row 1 gives rows 0, 2 and 3; the
    // sign of the cofactor is left to the caller. Doubles limit the loss when nearly equal
    // products cancel.
    int r[3], c[3];
    for (int i = 0, k = 0; i < 4; ++i)
        if (i != row)
            r[k++] = i;
    for (int j = 0, k = 0; j < 4; ++j)
        if (j != col)
            c[k++] = j;
    auto e = [&](int i, int j) { return static_cast<double>(m.m[r[i]][c[j]]); };
    return e(0, 0) * (e(1, 1) * e(2, 2) - e(1, 2) * e(2, 1)) -
        e(0, 1) * (e(1, 0) * e(2, 2) - e(1, 2) * e(2, 0)) +
        e(0, 2) * (e(1, 0) * e(2, 1) - e(1, 1) * e(2, 0));
}

// The homogeneous divide of the point product: w of exactly 0 or 1 leaves the point.
Point3<float> Divide(float x, float y, float z, float w)
{
    // A w of 0 marks a point at infinity; dividing would only give infinities or NaN, so the
    // undivided direction is returned.
    if (w != 0 && w != 1) {
        float inv = 1 / w;
        x *= inv;
        y *= inv;
        z *= inv;
    }
    return Point3<float>(x, y, z);
}

}  // namespace

Matrix::Matrix()
{
    SetIdentity();
}

void Matrix::SetIdentity()
{
    std::memcpy(m, kIdentity, sizeof m);
    kind = MK_IDENTITY;
}

Matrix Matrix::Identity()
{
    return Matrix();
}

Matrix Matrix::TranslationMatrix(const Point3<float>& t)
{
    Matrix r;
    // Keeping kind 0 for a zero shift lets later products take the copying path.
    if (t.x == 0 && t.y == 0 && t.z == 0)
        return r;
    r.m[3][0] = t.x;
    r.m[3][1] = t.y;
    r.m[3][2] = t.z;
    r.kind = MK_TRANSLATION;
    return r;
}

void Matrix::Multiply(const Matrix& a, const Matrix& b)
{
    // Flags only accumulate: a shift by t times a shift by -t has identity elements but keeps
    // MK_TRANSLATION. That costs some work, never a wrong result.
    uint8_t k = a.kind | b.kind;
    // memmove rather than memcpy, since the factor copied may be this matrix itself.
    if (a.kind == MK_IDENTITY)
        std::memmove(m, b.m, sizeof m);
    else if (b.kind == MK_IDENTITY)
        std::memmove(m, a.m, sizeof m);
    else
        MultiplyElements(a.m, b.m, m);
    kind = k;
}

Matrix& Matrix::operator*=(const Matrix& other)
{
    Multiply(*this, other);
    return *this;
}

void Matrix::MultiplyLeft(const Matrix& other)
{
    Multiply(other, *this);
}

void Matrix::ScaleByLeft(const Point3<float>& s)
{
    // Row 3 is left alone, so the translation keeps its length: the scale applies before it.
    const float f[3] = {s.x, s.y, s.z};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            m[i][j] *= f[i];
    if (s.x < 0 || s.y < 0 || s.z < 0)
        kind |= MK_SCALE | MK_NEGATIVE_SCALE;
    // Written as a negated equality so that a NaN factor also counts as non-uniform. A factor of
    // (1, 1, 2) sets both flags, (2, 2, 2) only MK_SCALE, and (1, 1, 1) none.
    if (!(s.x == s.y && s.y == s.z))
        kind |= MK_SCALE | MK_NONUNIFORM_SCALE;
    else if (s.x != 1)
        kind |= MK_SCALE;
}

Matrix& Matrix::operator*=(float f)
{
    // All sixteen elements are scaled, m[3][3] included, so the homogeneous divide takes a nonzero
    // factor out again for points: twice the identity sends x to 2x / 2. The flags must still be
    // set, or the changed elements would be ignored as an identity.
    for (auto& row : m)
        for (float& e : row)
            e *= f;
    kind |= MK_SCALE | MK_NEGATIVE_SCALE | MK_NONUNIFORM_SCALE;
    return *this;
}

void Matrix::Transpose()
{
    // Starting at i + 1 swaps each pair once; a full inner loop would swap every pair back.
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            std::swap(m[i][j], m[j][i]);
}

float Matrix::ScaleFactor() const
{
    // Measures how the direction (1, 1, 1) is stretched. A uniform scale of 2 gives exactly that
    // ratio, while scales of 1, 2 and 3 give the root of 14 / 3, about 2.16, and not their
    // average.
    float w = m[0][3] + m[1][3] + m[2][3] + m[3][3];
    Point3<float> v(m[0][0] + m[1][0] + m[2][0], m[0][1] + m[1][1] + m[2][1],
                    m[0][2] + m[1][2] + m[2][2]);
    if (w != 0 && w != 1)
        v /= w;
    return v.Length() / std::sqrt(3.0f);
}

void Matrix::SetToInverse(const Matrix& src)
{
    if (src.kind == MK_IDENTITY) {
        SetIdentity();
        return;
    }
    double det = Determinant(src);
    if (det == 0 || !std::isfinite(det)) {
        // No inverse exists; the identity keeps later products free of infinities.
        SetIdentity();
        return;
    }
    // The inverse is the adjoint over the determinant: a uniform scale of 2 has determinant 8 and
    // adjoint diagonal 4, 4, 4, 8, which becomes 0.5, 0.5, 0.5, 1. The determinant has to be taken
    // first, because src may be this matrix and is overwritten here.
    Adjoint(src, *this);
    float inv = static_cast<float>(1 / det);
    if (inv != 1)
        for (auto& row : m)
            for (float& e : row)
                e *= inv;
}

void Matrix::Invert()
{
    if (kind == MK_IDENTITY)
        return;
    SetToInverse(*this);
}

bool Matrix::Decompose(Point3<float>& scale, Point3<float>& shear, Point3<float>& rotation,
                       Point3<float>& translation) const
{
    // Row 3 is taken as it stands, without a divide by m[3][3] as in DecomposeMatrix.
    translation = Point3<float>(m[3][0], m[3][1], m[3][2]);
    Point3<float> r[3];
    for (int i = 0; i < 3; ++i)
        r[i] = Point3<float>(m[i][0], m[i][1], m[i][2]);
    SplitScaleShear(r, scale, shear);

    // Rows of Rx * Ry * Rz: row 0 is (cy cz, cy sz, -sy); the z column of rows 1 and 2 is (sx cy, cx cy).
    rotation.y = std::asin(std::clamp(-r[0].z, -1.0f, 1.0f));
    if (std::cos(rotation.y) != 0) {
        // Within the range of asin the cosine of y is positive, so this common factor drops out of
        // both quotients without changing the quadrant.
        rotation.x = std::atan2(r[1].z, r[2].z);
        rotation.z = std::atan2(r[0].y, r[0].x);
    } else {
        rotation.x = std::atan2(r[1].x, r[1].y);
        rotation.z = 0;
    }
    return true;
}

Matrix IdentityMatrix()
{
    return Matrix();
}

Matrix TranslationMatrix(const Point3<float>& t)
{
    return Matrix::TranslationMatrix(t);
}

Matrix ScaleMatrix(float sx, float sy, float sz)
{
    Matrix r;
    r.m[0][0] = sx;
    r.m[1][1] = sy;
    r.m[2][2] = sz;
    // MK_SCALE is set even for factors of 1, so the result is never treated as an identity.
    r.kind = MK_SCALE;
    if (sx < 0 || sy < 0 || sz < 0)
        r.kind |= MK_NEGATIVE_SCALE;
    if (!(sx == sy && sy == sz))
        r.kind |= MK_NONUNIFORM_SCALE;
    return r;
}

Matrix RotationZMatrix(double angle)
{
    Matrix r;
    float c = static_cast<float>(std::cos(angle)), s = static_cast<float>(std::sin(angle));
    // Row 0 is the image of the x axis: a quarter turn sends (1, 0, 0) to (0, 1, 0).
    r.m[0][0] = c;
    r.m[0][1] = s;
    r.m[1][0] = -s;
    r.m[1][1] = c;
    r.kind = MK_ROTATION;
    return r;
}

Matrix RotationAxisMatrix(const Point3<float>& axis, double angle)
{
    Matrix r;
    if (angle == 0)
        return r;
    Point3<double> a(axis);
    // A zero axis has no direction to turn about: the identity, not c times it.
    if (a.Length2() == 0)
        return r;
    a.Normalize();
    const double x = a.x, y = a.y, z = a.z;
    const double c = std::cos(angle), s = std::sin(angle), t = 1 - c;
    // Worked out in double and rounded once at the end. For the axis (0, 0, 1) the rows become (c,
    // s, 0), (-s, c, 0) and (0, 0, 1), the same as RotationZMatrix.
    const double e[3][3] = {
        {x * x + (1 - x * x) * c, x * y * t + z * s, x * z * t - y * s},
        {x * y * t - z * s, y * y + (1 - y * y) * c, y * z * t + x * s},
        {x * z * t + y * s, y * z * t - x * s, z * z + (1 - z * z) * c},
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            r.m[i][j] = static_cast<float>(e[i][j]);
    r.kind = MK_ROTATION;
    return r;
}

Matrix RotationAxisMatrix(const Point3<float>& centre, const Point3<float>& axis, double angle)
{
    // Read from left to right: the centre moves to the origin, the turn happens there, and the
    // centre moves back.
    return TranslationMatrix(-centre) * RotationAxisMatrix(axis, angle) * TranslationMatrix(centre);
}

Matrix RotationMatrix(const Point3<float>& angles)
{
    Matrix r;
    float c = std::cos(angles.x), s = std::sin(angles.x);
    r.m[1][1] = c;
    r.m[1][2] = s;
    r.m[2][1] = -s;
    r.m[2][2] = c;
    r.kind = MK_ROTATION;
    // Multiplying on the right appends the turn, so y acts after x and z last, the order Decompose
    // assumes. A zero angle skips a product that would change nothing.
    if (angles.y != 0) {
        Matrix ry;
        c = std::cos(angles.y);
        s = std::sin(angles.y);
        ry.m[0][0] = c;
        ry.m[0][2] = -s;
        ry.m[2][0] = s;
        ry.m[2][2] = c;
        ry.kind = MK_ROTATION;
        r *= ry;
    }
    if (angles.z != 0) {
        Matrix rz;
        c = std::cos(angles.z);
        s = std::sin(angles.z);
        rz.m[0][0] = c;
        rz.m[0][1] = s;
        rz.m[1][0] = -s;
        rz.m[1][1] = c;
        rz.kind = MK_ROTATION;
        r *= rz;
    }
    return r;
}

Matrix GenRotation(const Point3<float>& a, const Point3<float>& b, const Point3<float>& c)
{
    Matrix r;
    // The vectors become columns, so a point p maps to its dot products with a, b and c. They must
    // be perpendicular unit vectors for the MK_ROTATION flag to hold.
    for (int i = 0; i < 3; ++i) {
        r.m[i][0] = a[i];
        r.m[i][1] = b[i];
        r.m[i][2] = c[i];
    }
    r.kind = MK_ROTATION;
    return r;
}

Matrix ViewMatrix(const Point3<float>& target, const Point3<float>& eye, const Point3<float>& up,
                  bool rightHanded)
{
    Point3<float> u = up.Normalized();
    Point3<float> f = (target - eye).Normalized();
    // Removes the part of up along the view direction, so up need not be perpendicular to it but
    // must not be parallel, which would leave no direction.
    u -= f * u.Dot(f);
    u.Normalize();
    Point3<float> s = u.Cross(f).Normalize();
    // Turning two axes round keeps the frame a rotation and makes the view look along -z: with the
    // eye at (0, 0, 5) and the target at the origin, the target lands at z = -5 instead of 5.
    if (rightHanded) {
        s = -s;
        f = -f;
    }
    Matrix r;
    for (int i = 0; i < 3; ++i) {
        r.m[i][0] = s[i];
        r.m[i][1] = u[i];
        r.m[i][2] = f[i];
    }
    // These dot products move the eye to the origin; they must use the axes after the sign change
    // above.
    r.m[3][0] = -s.Dot(eye);
    r.m[3][1] = -u.Dot(eye);
    r.m[3][2] = -f.Dot(eye);
    r.kind = MK_TRANSLATION | MK_ROTATION;
    return r;
}

void Multiply(const Matrix& a, const Matrix& b, Matrix& out)
{
    out.Multiply(a, b);
}

Matrix operator*(const Matrix& a, const Matrix& b)
{
    Matrix r;
    r.Multiply(a, b);
    return r;
}

Matrix Transpose(const Matrix& m)
{
    Matrix r = m;
    r.Transpose();
    return r;
}

double Determinant(const Matrix& m)
{
    double det = 0;
    for (int j = 0; j < 4; ++j) {
        // Most transformations have zeros in row 0, and each one saves a minor.
        if (m.m[0][j] == 0)
            continue;
        double term = m.m[0][j] * Minor(m, 0, j);
        det += (j % 2 == 0) ? term : -term;
    }
    return det;
}

void Adjoint(const Matrix& m, Matrix& out)
{
    float r[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Row and column are swapped on purpose: the adjoint is the transpose of the cofactor
            // matrix. Collecting in r lets out be m itself, as Invert needs.
            double cof = Minor(m, j, i);
            r[i][j] = static_cast<float>(((i + j) % 2 == 0) ? cof : -cof);
        }
    std::memcpy(out.m, r, sizeof r);
    out.kind = m.kind;
}

Point3<float> operator*(const Matrix& M, const Point3<float>& p)
{
    if (M.kind == MK_IDENTITY)
        return p;
    const auto& m = M.m;
    return Divide(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0] + m[3][0],
                  p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1] + m[3][1],
                  p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2] + m[3][2],
                  p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3]);
}

Point3<float> RotateOnly(const Matrix& M, const Point3<float>& p)
{
    if (M.kind == MK_IDENTITY)
        return p;
    const auto& m = M.m;
    // Only the shift is dropped; m[3][3] stays in w, so a uniform homogeneous factor is still
    // divided out.
    return Divide(p.x * m[0][0] + p.y * m[1][0] + p.z * m[2][0],
                  p.x * m[0][1] + p.y * m[1][1] + p.z * m[2][1],
                  p.x * m[0][2] + p.y * m[1][2] + p.z * m[2][2],
                  p.x * m[0][3] + p.y * m[1][3] + p.z * m[2][3] + m[3][3]);
}
