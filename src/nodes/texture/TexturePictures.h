#pragma once
// The pictures that cube maps and volume textures build from: the SFImage of a PixelTexture or of
// an Image node (which loads its file on the calling thread), and their pixels widened to RGBA.

#include <vector>

class GglRenderTraversal;
class SnNode;
class SnSFImage;
struct Image;

namespace TexturePictures {

// The picture field of node after evaluation: a PixelTexture's or an Image node's; null for
// any other node.
SnSFImage* PictureField(GglRenderTraversal& t, SnNode* node);

// Appends one pixel of 1 to 4 components as RGBA (grey fills r, g and b; no alpha gives 255).
void AppendRgbaPixel(const unsigned char* pixel, int components, std::vector<unsigned char>& out);

// Appends the picture's pixels as RGBA (grey fills r, g and b; no alpha gives 255). False,
// nothing appended, for a picture without pixels or with other than 1 to 4 components.
bool AppendRgba(const Image& picture, std::vector<unsigned char>& out);

}  // namespace TexturePictures
