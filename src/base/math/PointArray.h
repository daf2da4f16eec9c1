#pragma once
// Arrays of points and planes: PointArray (Point3<float>) with its vector operations,
// Point2Array, Point4Array and PlaneArray. BasicPointArray is the point array's text form.

#include "base/Array.h"
#include "base/math/Matrix.h"
#include "base/math/Plane3.h"
#include "base/math/Point2d.h"
#include "base/math/Point3.h"
#include "base/math/Point4.h"

class AStream;

// A numeric array of vectors; Zero is common to every vector width.
template <class P> class VectorArray : public NumericArray<P> {
public:
    using NumericArray<P>::NumericArray;

    // Every component of every element becomes 0.
    void Zero()
    {
        for (int i = 0; i < this->getLength(); ++i)
            (*this)[i] = P();
    }
};

class BasicPointArray : public VectorArray<Point3<float>> {
public:
    using VectorArray<Point3<float>>::VectorArray;

    // Reads or writes the whole array as a list; answers the stream's status.
    int io(AStream& s);
};

class PointArray : public BasicPointArray {
public:
    using BasicPointArray::BasicPointArray;

    // Every point becomes m applied to it (the point product).
    void Mult(const Matrix& m);
    // Every vector divided by its length; zero vectors stay zero.
    void Normalize();
    // Index of the point nearest to p, with its squared distance; -1 for an empty array.
    // Ties go to the higher index; a point closer than 3e-3 answers at once.
    int FindNearest(const Point3<float>& p, float& distance2) const;
};

using Point2Array = VectorArray<Point2d<float>>;
using Point4Array = VectorArray<Point4<float>>;
using PlaneArray = NumericArray<Plane3<float>>;
