#include "base/math/PointArray.h"

void PointArray::Mult(const Matrix& m) {
  if (m.kind == MK_IDENTITY) return;
  for (int i = 0; i < getLength(); ++i) (*this)[i] = m * (*this)[i];
}

void PointArray::Normalize() {
  for (int i = 0; i < getLength(); ++i) (*this)[i].Normalize();
}

int PointArray::FindNearest(const Point3<float>& p, float& distance2) const {
  float best = 1e30f;
  int index = -1;
  for (int i = getLength() - 1; i >= 0; --i) {
    const float d = ((*this)[i] - p).Length2();
    if (d < 9e-6f) {
      distance2 = d;
      return i;
    }
    if (d < best) {
      best = d;
      index = i;
    }
  }
  distance2 = best;
  return index;
}
