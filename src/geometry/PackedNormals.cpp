/*
 * Converts whole arrays of normals to and from the 16-bit form, sizing the destination first and
 * then filling it entry by entry.
 */
#include "geometry/PackedNormals.h"

#include <algorithm>
#include <cmath>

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
