#pragma once
// Component-wise arithmetic shared by Point2d, Point3 and Point4.
// A derived class lists its components as member pointers in kComponents, so the
// operations are written once and the point types stay plain, trivially copyable values.

#include <cmath>

template <class D, class T, int N> struct VectorOps {
    using value_type = T;
    static constexpr int kSize = N;

    T& operator[](int i) { return self().*D::kComponents[i]; }
    const T& operator[](int i) const { return self().*D::kComponents[i]; }

    D& operator+=(const D& o)
    {
        for (int i = 0; i < N; ++i)
            (*this)[i] += o[i];
        return self();
    }
    D& operator-=(const D& o)
    {
        for (int i = 0; i < N; ++i)
            (*this)[i] -= o[i];
        return self();
    }
    D& operator*=(T f)
    {
        for (int i = 0; i < N; ++i)
            (*this)[i] *= f;
        return self();
    }
    D& operator/=(T f)
    {
        for (int i = 0; i < N; ++i)
            (*this)[i] /= f;
        return self();
    }

    friend D operator+(D a, const D& b) { return a += b; }
    friend D operator-(D a, const D& b) { return a -= b; }
    friend D operator*(D a, T f) { return a *= f; }
    friend D operator*(T f, D a) { return a *= f; }
    friend D operator/(D a, T f) { return a /= f; }
    friend D operator-(D a)
    {
        for (int i = 0; i < N; ++i)
            a[i] = -a[i];
        return a;
    }

    friend bool operator==(const D& a, const D& b)
    {
        for (int i = 0; i < N; ++i)
            if (!(a[i] == b[i]))
                return false;
        return true;
    }
    friend bool operator!=(const D& a, const D& b) { return !(a == b); }

    T Dot(const D& o) const
    {
        T s = 0;
        for (int i = 0; i < N; ++i)
            s += (*this)[i] * o[i];
        return s;
    }
    T Length2() const { return Dot(self()); }
    T Length() const { return static_cast<T>(std::sqrt(Length2())); }

    // Divides by the length; a zero vector has no direction and stays zero.
    D& Normalize()
    {
        T len = Length();
        if (len != 0)
            *this /= len;
        return self();
    }
    D Normalized() const
    {
        D r = self();
        return r.Normalize();
    }

private:
    D& self() { return static_cast<D&>(*this); }
    const D& self() const { return static_cast<const D&>(*this); }
};
