#pragma once
// Plain records the render state passes to and from OpenGL: an RGBA colour and a pixel rectangle.

#include <cstdint>

struct RGBAColor {
    float r = 0, g = 0, b = 0, a = 1;

    RGBAColor() = default;
    RGBAColor(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) { }
    const float* data() const { return &r; }
    float* data() { return &r; }
    friend bool operator==(const RGBAColor& x, const RGBAColor& y)
    {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
    friend bool operator!=(const RGBAColor& x, const RGBAColor& y) { return !(x == y); }
};

// x, y, width, height in pixels, in that order.
struct GRectInt {
    int32_t x = 0, y = 0, width = 0, height = 0;

    GRectInt() = default;
    GRectInt(int32_t x_, int32_t y_, int32_t w_, int32_t h_) : x(x_), y(y_), width(w_), height(h_)
    {
    }
    friend bool operator==(const GRectInt& a, const GRectInt& b)
    {
        return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
    }
};

// Handles a light or material node keeps for the render state. The OpenGL state caches no light
// or material objects, so it accepts them and leaves them alone.
struct GLightHandle {
    void* object = nullptr;
};
struct GMaterialHandle {
    void* object = nullptr;
};
