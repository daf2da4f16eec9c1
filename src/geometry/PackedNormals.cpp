#include "geometry/PackedNormals.h"

#include <algorithm>
#include <cmath>

namespace {

// Rounds half away from zero, as lround does, without the library call: the scaled value is at
// most 32767 in size, so the truncated whole part and the fraction left are both exact.
int16_t PackComponent(float c)
{
    if (!(c == c))
        return 0;  // NaN
    const float scaled = std::min(1.0f, std::max(-1.0f, c)) * PackedNormals::kScale;
    const int whole = int(scaled);
    const float fraction = scaled - float(whole);
    return int16_t(whole + (fraction >= 0.5f) - (fraction <= -0.5f));
}

}  // namespace

PackedNormal PackedNormals::Encode(Point3<float> const& n)
{
    return PackedNormal {PackComponent(n.x), PackComponent(n.y), PackComponent(n.z)};
}

void PackedNormals::Pack(PointArray const& normals)
{
    const int n = normals.getLength();
    Resize(n);
    for (int i = 0; i < n; ++i)
        Set(i, normals[i]);
}

void PackedNormals::Unpack(PointArray& out) const
{
    const int n = values.getLength();
    out.Resize(n, false, true);
    for (int i = 0; i < n; ++i)
        out[i] = Decode(values[i]);
}
