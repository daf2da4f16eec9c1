#pragma once
// GPolygon: a shell of one polygon through all its positions.

#include "geometry/GShell.h"

class GPolygon : public GShell {
    SN_NODE_DECLARE(GPolygon);

public:
    GPolygon() : GPolygon(0, nullptr) { }
    GPolygon(int n, Point3<float> const* points);
    ~GPolygon() override;
};
