#pragma once
// TextureToNode: how a picture or movie file becomes nodes, so that it can be shown as a scene
// or inside an Inline: a texture node alone, a textured quad, or a background of the file.

#include "base/Ref.h"
#include "base/math/Point2d.h"
#include "resources/GFileFormat.h"

class SnNode;

// Flag bits above the mode (bits 0-15).
enum TextureToNodeFlags : int {
    kTextureToNodeModeMask = 0xFFFF,
    kTextureToNodeBitmap = 0x10000,      // mode 4: Bitmap geometry, the picture is not decoded
    kTextureToNodeRectangle = 0x20000,   // mode 4 without the Bitmap bit: Rectangle of the size
    kTextureToNodeMovie = 0x40000,       // a movie: MovieTexture, never decoded
    kTextureToNodeUseHandle = 0x80000,   // mode 4: the handle's node is the quad's texture
    kTextureToNodePixelSize = 0x100000,  // mode 4: the size in pixels, not the aspect
};

// Modes: 0 and 3 ImageTexture, 1 MovieTexture, 2 PixelTexture of the decoded picture, 4 textured
// quad Shape, 5 Background (four sides), 6 Background2D; 7 and above nothing. The handle takes
// the texture or background made (mode 4: the texture); size is in and out (mode 4). The answer
// holds no reference of its own.
SnNode* TextureToNode(GFileFormat format, const char* path, int flags, Ref<SnNode>& handle,
                      Point2d<float>& size);

// File formats that open as a picture, and those that play as a movie (an animated GIF too).
bool IsPictureFileFormat(int format);
bool IsMovieFileFormat(int format);
