#pragma once
// GRenderer2D: what the 2D contour and curve nodes draw through. The OpenGL render state
// implements it; GRenderState::getRenderer2D answers the state seen this way.

#include "base/math/Point3.h"
#include "render/GRenderTypes.h"

class GRenderer2D {
public:
    virtual ~GRenderer2D() = default;
    virtual int DrawPolyline(int count, const Point3<float>* points) = 0;
    virtual int DrawPolygon(int count, const Point3<float>* points) = 0;
    virtual int DrawPoint(int count, const Point3<float>* points) = 0;
    virtual int DrawGrid(const Point3<float>& min, const Point3<float>& max, int columns, int rows,
                         bool lines) = 0;
    virtual int BeginContour() = 0;
    virtual int EndContour() = 0;
    virtual int BeginPolygon() = 0;
    virtual int EndPolygon() = 0;
    virtual int SetEdgeColor(const RGBAColor& color) = 0;
    virtual int SetColor(const RGBAColor& color) = 0;
    virtual int SetDrawStyle(int style) = 0;
    virtual int SetPointSize(float size) = 0;
};
