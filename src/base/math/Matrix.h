#pragma once
// Matrix: 4x4 float transformation in the row-vector convention (a point is a row
// vector on the left, the translation sits in row 3, and A * B applies A first).
// The kind flags summarise what the matrix may contain so that callers can skip work.

#include <cstdint>

#include "base/Array.h"
#include "base/math/Point3.h"

enum MatrixKind : uint8_t {
    MK_IDENTITY = 0,
    MK_TRANSLATION = 0x01,
    MK_SCALE = 0x02,
    MK_NEGATIVE_SCALE = 0x04,
    MK_ROTATION = 0x08,
    MK_PERSPECTIVE = 0x10,
    MK_NONUNIFORM_SCALE = 0x20,
    MK_GENERAL = 0x3F,
};

class Matrix {
public:
    float m[4][4];
    uint8_t kind;

    // A new matrix is the identity.
    Matrix();
    Matrix(const Matrix&) = default;
    Matrix& operator=(const Matrix&) = default;

    static Matrix Identity();
    static Matrix TranslationMatrix(const Point3<float>& t);

    void SetIdentity();

    // this = a * b. The result may alias either factor.
    void Multiply(const Matrix& a, const Matrix& b);
    Matrix& operator*=(const Matrix& other);  // this = this * other
    void MultiplyRight(const Matrix& other) { *this *= other; }
    void MultiplyLeft(const Matrix& other);    // this = other * this
    void ScaleByLeft(const Point3<float>& s);  // this = diag(s, 1) * this
    Matrix& operator*=(float f);

    void Transpose();
    float ScaleFactor() const;

    // this = inverse of m (m may be this). A singular m gives the identity with kind 0.
    void SetToInverse(const Matrix& m);
    void Invert();

    // Splits into scale, shear, Euler rotation (radians, X then Y then Z) and translation.
    bool Decompose(Point3<float>& scale, Point3<float>& shear, Point3<float>& rotation,
                   Point3<float>& translation) const;
};

Matrix IdentityMatrix();
Matrix TranslationMatrix(const Point3<float>& t);
Matrix ScaleMatrix(float sx, float sy, float sz);
Matrix RotationZMatrix(double angle);
Matrix RotationAxisMatrix(const Point3<float>& axis, double angle);
Matrix RotationAxisMatrix(const Point3<float>& centre, const Point3<float>& axis, double angle);
Matrix RotationMatrix(const Point3<float>& angles);  // Rx * Ry * Rz
Matrix GenRotation(const Point3<float>& a, const Point3<float>& b, const Point3<float>& c);
Matrix ViewMatrix(const Point3<float>& target, const Point3<float>& eye, const Point3<float>& up,
                  bool rightHanded);

void Multiply(const Matrix& a, const Matrix& b, Matrix& out);
Matrix operator*(const Matrix& a, const Matrix& b);
Matrix Transpose(const Matrix& m);
double Determinant(const Matrix& m);
void Adjoint(const Matrix& m, Matrix& out);

// New array elements start as the identity.
template <> struct ArrayInitial<Matrix> {
    static void Fill(Matrix* first, int n)
    {
        for (int i = 0; i < n; ++i)
            first[i] = Matrix();
    }
};

// The point product: p * M with the homogeneous divide.
Point3<float> operator*(const Matrix& m, const Point3<float>& p);
// A direction: as the point product without the translation row.
Point3<float> RotateOnly(const Matrix& m, const Point3<float>& p);
