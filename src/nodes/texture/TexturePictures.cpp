/*
 * Finds the picture behind a node and widens pixels to four bytes each, so that pictures with
 * different component counts can share one buffer. AppendRgba checks the whole picture before it
 * hands each pixel to AppendRgbaPixel, and both add at the end of out and keep what it holds.
 */
#include "nodes/texture/TexturePictures.h"

#include "nodes/texture/SnImage.h"
#include "nodes/texture/SnPixelTexture.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/Image.h"
#include "scenegraph/SnSFImage.h"

namespace TexturePictures {

SnSFImage* PictureField(GglRenderTraversal& t, SnNode* node)
{
    // The type tests below must see the node that Eval answers, which may be null.
    node = node ? node->Eval(t) : nullptr;
    if (!node)
        return nullptr;
    if (node->IsA(SnImage::info))
        return static_cast<SnImage*>(node)->getImage(t);
    if (node->IsA(SnPixelTexture::info))
        return &static_cast<SnPixelTexture*>(node)->image;
    return nullptr;
}

void AppendRgbaPixel(const unsigned char* p, int components, std::vector<unsigned char>& out)
{
    switch (components) {
    case 1:
        out.insert(out.end(), {p[0], p[0], p[0], 255});
        break;
    case 2:
        out.insert(out.end(), {p[0], p[0], p[0], p[1]});
        break;
    case 3:
        out.insert(out.end(), {p[0], p[1], p[2], 255});
        break;
    // Reads four bytes for every count outside 1 to 3; AppendRgba lets only 4 come this far.
    default:
        out.insert(out.end(), {p[0], p[1], p[2], p[3]});
        break;
    }
}

bool AppendRgba(const Image& picture, std::vector<unsigned char>& out)
{
    const int c = picture.components;
    const int64_t bytes = Image::ByteCount(picture.width, picture.height, c);
    if (!picture.pixels || c < 1 || c > 4 || bytes <= 0)
        return false;
    // For example, 12 bytes of 3 components are 4 pixels, which add 16 bytes to out.
    const int64_t count = bytes / c;
    out.reserve(out.size() + size_t(count) * 4);
    const unsigned char* p = picture.pixels;
    for (int64_t i = 0; i < count; ++i, p += c)
        AppendRgbaPixel(p, c, out);
    return true;
}

}  // namespace TexturePictures
