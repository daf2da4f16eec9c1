#include "geometry/PackedNormals.h"

#include <algorithm>
#include <cmath>

namespace {

int16_t PackComponent(float c)
{
    if (!(c == c))
        return 0;  // NaN
    return int16_t(std::lround(std::min(1.0f, std::max(-1.0f, c)) * PackedNormals::kScale));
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
