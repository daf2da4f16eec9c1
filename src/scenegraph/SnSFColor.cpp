/*
 * Mixes two colours by converting both to hue, saturation and value, weighting the three numbers
 * separately and converting the result back.
 */
#include "scenegraph/SnSFColor.h"

#include <algorithm>
#include <cmath>

void Rgb2Hsv(const float* rgb, float& h, float& s, float& v)
{
    const float r = rgb[0], g = rgb[1], b = rgb[2];
    const float max = std::max({r, g, b}), min = std::min({r, g, b});
    v = max;
    // Black has max 0; it gets saturation 0 here, which avoids the division and takes the grey
    // path below.
    s = max != 0 ? (max - min) / max : 0;
    if (s == 0) {
        h = 0;
        return;
    }
    const float d = max - min;
    // Counts in sixths of the circle from red at 0. Magenta (1, 0, 1) gives (0 - 1) / 1 = -1, is
    // moved up to 5 and ends as 5/6.
    if (r == max)
        h = (g - b) / d;
    else if (g == max)
        h = 2 + (b - r) / d;
    else
        h = 4 + (r - g) / d;
    if (h < 0)
        h += 6;
    h /= 6;
}

void Hsv2Rgb(float h, float s, float v, float* rgb)
{
    h = h == 1 ? 0 : h * 6;
    const float i = std::floor(h);
    const float f = h - i, p = v * (1 - s), q = v * (1 - s * f), u = v * (1 - s * (1 - f));
    // Written as a negated range so that a NaN hue also leaves before it can index the table.
    if (!(i >= 0 && i <= 5))
        return;
    const float table[6][3] = {{v, u, p}, {q, v, p}, {p, v, u}, {p, q, v}, {u, p, v}, {v, p, q}};
    std::copy(table[int(i)], table[int(i)] + 3, rgb);
}

void SnInterpolateHsv(float* out, const float* a, float wa, const float* b, float wb)
{
    float ha, sa, va, hb, sb, vb;
    Rgb2Hsv(a, ha, sa, va);
    Rgb2Hsv(b, hb, sb, vb);
    // Weights outside 0 to 1 could take the hue off the colour circle; it is kept on it.
    const float h = std::clamp(wa * ha + wb * hb, 0.0f, 1.0f);
    Hsv2Rgb(h, wa * sa + wb * sb, wa * va + wb * vb, out);
}

void SnSFColor::Interpolate(Point3<float>& out, const Point3<float>& from, const Point3<float>& to,
                            float t)
{
    const float a[3] = {from.x, from.y, from.z}, b[3] = {to.x, to.y, to.z};
    // Starts from out because Hsv2Rgb may return without writing.
    float rgb[3] = {out.x, out.y, out.z};
    SnInterpolateHsv(rgb, a, 1 - t, b, t);
    out = Point3<float>(rgb[0], rgb[1], rgb[2]);
}
