#pragma once
// Face lists built from, and read back as, plain runs of numbers.

#include "geometry/GFaceList.h"

#include <vector>

inline GFaceList FaceList(std::vector<int> const& runs)
{
    GFaceList l;
    l.Append(int(runs.size()), runs.data());
    return l;
}

inline std::vector<int> Entries(IntArray const& a)
{
    return std::vector<int>(a.getData(), a.getData() + a.getLength());
}
