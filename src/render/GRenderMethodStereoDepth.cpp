// GRenderMethodStereo: the image-and-depth mode. The image is drawn into the left half of the
// window; End reads its depth buffer, turns it into the display's grey levels in the right half
// and writes the header row that tells the display how to read the picture.

#include "render/GRenderMethodStereo.h"

#include "render/GglRenderState.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace {

// Header bytes; bit 7 - (i mod 8) of byte i div 8 lights even pixel 2i.
constexpr uint8_t kHeaderBits[24] = {0xF0, 0x14, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00,
                                     0x00, 0x80, 0x40, 0xF0, 0x00, 0x00, 0x00, 0x00,
                                     0x00, 0x00, 0x00, 0x00, 0x16, 0x6C, 0xA1, 0xA8};

// The odd pixels 1, 3, ..., 383 as runs of value and count.
struct Run {
    uint8_t value;
    uint8_t count;
};
constexpr Run kHeaderRuns[] = {
    {255, 40}, {254, 1},  {244, 1}, {250, 1}, {245, 1}, {246, 1}, {240, 1}, {242, 1}, {232, 1},
    {217, 1},  {215, 3},  {216, 1}, {215, 4}, {216, 9}, {217, 8}, {218, 1}, {217, 1}, {218, 6},
    {219, 1},  {218, 1},  {219, 7}, {220, 2}, {219, 1}, {220, 5}, {221, 3}, {220, 1}, {221, 7},
    {222, 7},  {223, 1},  {222, 2}, {223, 6}, {224, 1}, {223, 1}, {224, 5}, {225, 1}, {224, 1},
    {225, 7},  {226, 10}, {227, 1}, {226, 2}, {227, 6}, {228, 8}, {229, 1}, {228, 1}, {229, 9},
    {230, 1},  {229, 1},  {230, 1}, {229, 2}, {230, 7}};

}  // namespace

float GRenderMethodStereo::DepthToDisplay(float depth)
{
    return 0.5f - 7.687725544f * (1.0f - 7.655191898f / ((depth - 0.467480987f) + 7.655191898f));
}

void GRenderMethodStereo::ImageDepthHeader(uint8_t blue[kDepthHeaderWidth])
{
    for (int i = 0; i < kDepthHeaderWidth / 2; ++i)
        blue[2 * i] = (kHeaderBits[i / 8] >> (7 - i % 8)) & 1 ? 255 : 0;
    int odd = 1;
    for (const Run& run : kHeaderRuns)
        for (int c = 0; c < run.count && odd < kDepthHeaderWidth; ++c, odd += 2)
            blue[odd] = run.value;
}

void GRenderMethodStereo::AnaylzeZBuffer(const float* depths, size_t count)
{
    float lowest = 1.0f, highest = 0.0f;
    for (size_t i = 0; i < count; ++i)
        if (depths[i] < 1.0f) {
            lowest = std::min(lowest, depths[i]);
            highest = std::max(highest, depths[i]);
        }
    minDepth = lowest;
    maxDepth = highest;
    depthRangeValid = lowest < highest;
}

void GRenderMethodStereo::SelectBackBuffer(GglRenderState& rs)
{
    GLint framebuffer = 0;
    rs.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    if (framebuffer != 0)
        return;
    GLboolean doubleBuffered = GL_TRUE;
    rs.glGetBooleanv(GL_DOUBLEBUFFER, &doubleBuffered);
    const GLenum buffer = doubleBuffered ? GL_BACK : GL_FRONT;
    rs.glReadBuffer(buffer);
    rs.glDrawBuffer(buffer);
}

void GRenderMethodStereo::DrawDepthMap(GglRenderState& rs)
{
    const int width = windowRect.width, height = windowRect.height, half = width / 2;
    if (half <= 0 || height <= 0)
        return;
    SelectBackBuffer(rs);
    std::vector<float> depths(size_t(half) * size_t(height));
    rs.glPixelStorei(GL_PACK_ALIGNMENT, 4);
    rs.glReadPixels(windowRect.x, windowRect.y, half, height, GL_DEPTH_COMPONENT, GL_FLOAT,
                    depths.data());
    if (analyseDepth)
        AnaylzeZBuffer(depths.data(), depths.size());
    for (float& d : depths)
        d = DepthToDisplay(d);

    BeginPixelPass(rs, width, height);
    rs.glDisable(GL_DITHER);
    rs.glPixelZoom(1, 1);
    rs.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    rs.glRasterPos2i(half, 0);
    rs.glDrawPixels(half, height, GL_LUMINANCE, GL_FLOAT, depths.data());
    // The header row on the window's top row, written into the blue channel only.
    uint8_t blue[kDepthHeaderWidth];
    ImageDepthHeader(blue);
    std::vector<uint8_t> header(size_t(kDepthHeaderWidth) * 3, 0);
    for (int i = 0; i < kDepthHeaderWidth; ++i)
        header[size_t(i) * 3 + 2] = blue[i];
    rs.glColorMask(GL_FALSE, GL_FALSE, GL_TRUE, GL_FALSE);
    rs.glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    rs.glRasterPos2i(0, height - 1);
    rs.glDrawPixels(kDepthHeaderWidth, 1, GL_RGB, GL_UNSIGNED_BYTE, header.data());
    rs.glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    EndPixelPass(rs);
}
