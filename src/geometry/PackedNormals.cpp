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

void PackedNormals::Pack(PointArray const& normals)
{
    const int n = normals.getLength();
    values.Resize(n, false, true);
    for (int i = 0; i < n; ++i) {
        Point3<float> const& f = normals[i];
        values[i] = PackedNormal {PackComponent(f.x), PackComponent(f.y), PackComponent(f.z)};
    }
}

void PackedNormals::Unpack(PointArray& out) const
{
    const int n = values.getLength();
    out.Resize(n, false, true);
    for (int i = 0; i < n; ++i)
        out[i] = Decode(values[i]);
}
