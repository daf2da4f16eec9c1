/*
 * Builds a small node tree around one file path, with the low bits of flags choosing its shape.
 * TextureToNode settles first whether the picture has to be decoded, then a switch makes the nodes
 * by type name and fills their fields by field name, mostly as text. The setters skip a null node
 * or a missing field, so a class that is not there yields a smaller tree or null instead of a
 * crash. Ownership differs by mode: some results are held by handle, others are returned with no
 * reference at all. Two predicates at the end sort file formats into pictures and movies.
 */
#include "nodes/grouping/TextureToNode.h"

#include "base/GLocale.h"
#include "base/GString.h"
#include "media/image/ImageReaders.h"
#include "scenegraph/SnDB.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFImage.h"
#include "scenegraph/SnSFNode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kQuadMode = 4;
constexpr int kDecodeSizing = 8;
constexpr int kPixelTextureOptions = 0x2504;
constexpr int kQuadOptions = 0x2514;

// Nodes are made by type name: the movie and background classes live above the scene core.
Ref<SnNode> Make(const char* type)
{
    return Ref<SnNode>(SnDB::newBuiltInNode(type));
}

void SetText(SnNode* node, const char* field, const char* text)
{
    if (SnField* f = node ? node->getField(field) : nullptr)
        f->set(text);
}

void SetUrl(SnNode* node, const char* field, const GString& url)
{
    // A null node or a field of another kind is passed over, so the result of Make can be given
    // unchecked.
    if (auto* f = node ? dynamic_cast<SnMFString*>(node->getField(field)) : nullptr) {
        f->makeRoom(1, true);
        f->set1(0, url);
    }
}

void SetNode(SnNode* node, const char* field, SnNode* value)
{
    // The condition groups as (node && value), so a null value leaves the field as it is and does
    // not clear it.
    if (auto* f = node && value ? dynamic_cast<SnSFNode*>(node->getField(field)) : nullptr)
        f->set(value, true);
}

Ref<SnNode> ImageTexture(const GString& url)
{
    Ref<SnNode> texture = Make("ImageTexture");
    SetUrl(texture.get(), "url", url);
    SetText(texture.get(), "repeatS", "FALSE");
    SetText(texture.get(), "repeatT", "FALSE");
    return texture;
}

Ref<SnNode> MovieTexture(const GString& url)
{
    Ref<SnNode> texture = Make("MovieTexture");
    SetUrl(texture.get(), "url", url);
    SetText(texture.get(), "repeatS", "FALSE");
    SetText(texture.get(), "repeatT", "FALSE");
    SetText(texture.get(), "loop", "TRUE");
    SetText(texture.get(), "stopTime", "-1");
    return texture;
}

int ComponentsOf(const image_& picture)
{
    // Zero stands for no usable picture; mode 2 then makes no texture.
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0)
        return 0;
    return image_sfimage_components(picture.format);
}

// The quad of the corners (-0.5, -0.5) .. (0.5, 0.5) scaled by size, texture corners 0..1.
SnNode* QuadFaces(const Point2d<float>& size)
{
    // Handed out unreferenced: the shape takes the first reference.
    SnNode* faces = SnDB::newBuiltInNode("IndexedFaceSet");
    Ref<SnNode> coord = Make("Coordinate");
    Ref<SnNode> texCoord = Make("TextureCoordinate");
    if (!faces || !coord || !texCoord) {
        // Taking a reference and letting it go frees a node that nobody holds yet; a bare return
        // would leak it.
        Ref<SnNode> drop(faces);
        return nullptr;
    }
    const float x = 0.5f * size.x, y = 0.5f * size.y;
    char points[256];
    {
        // The numbers are parsed back as field text, so they need a decimal point whatever the
        // user's locale; a decimal comma would split one number in two. Size (1.5, 1) gives
        // corners from -0.75 -0.5 to 0.75 0.5.
        GCLocaleScope numbers;
        std::snprintf(points, sizeof points, "[%.9g %.9g 0, %.9g %.9g 0, %.9g %.9g 0, %.9g %.9g 0]",
                      -x, -y, x, -y, x, y, -x, y);
    }
    SetText(coord.get(), "point", points);
    SetText(texCoord.get(), "point", "[0 0, 1 0, 1 1, 0 1]");
    // The corners run counter-clockwise seen from +z, so the quad faces that way; the texture
    // corners are listed in the same order because these indexes serve both.
    SetText(faces, "coordIndex", "[0 1 2 3 -1]");
    SetNode(faces, "coord", coord.get());
    SetNode(faces, "texCoord", texCoord.get());
    return faces;
}

SnNode* TexturedQuad(const GString& url, int flags, const image_& picture, Ref<SnNode>& handle,
                     Point2d<float>& size)
{
    const bool bitmap = (flags & kTextureToNodeBitmap) != 0;
    // A 640 x 480 picture gives (640, 480) with the pixel size flag and about (1.333, 1) without
    // it. With no decoded picture, as for a movie, the caller's size stays in force.
    if (!bitmap && picture.pixels && picture.height > 0)
        size = (flags & kTextureToNodePixelSize)
            ? Point2d<float>(float(picture.width), float(picture.height))
            : Point2d<float>(float(picture.width) / float(picture.height), 1.0f);

    SnNode* shape = SnDB::newBuiltInNode("Shape");
    Ref<SnNode> appearance = Make("Appearance");
    if (!shape || !appearance) {
        Ref<SnNode> drop(shape);
        return nullptr;
    }
    // The caller's texture is reused only when the flag is set and handle is not null; otherwise
    // handle is replaced by a new texture, which the caller can then share.
    if (!(flags & kTextureToNodeUseHandle) || !handle)
        handle = (flags & kTextureToNodeMovie) ? MovieTexture(url) : ImageTexture(url);
    SetNode(appearance.get(), "texture", handle.get());
    SetNode(shape, "appearance", appearance.get());

    SnNode* geometry = nullptr;
    if (bitmap) {
        geometry = SnDB::newBuiltInNode("Bitmap");
        SetText(geometry, "pixelMetric", "FALSE");
    } else if (flags & kTextureToNodeRectangle) {
        geometry = SnDB::newBuiltInNode("Rectangle");
        if (geometry) {
            char text[64];
            GCLocaleScope numbers;
            std::snprintf(text, sizeof text, "%.9g %.9g", size.x, size.y);
            SetText(geometry, "size", text);
        }
    }
    // Reached without a Rectangle flag, and also when the Bitmap or Rectangle node could not be
    // made, so the plain quad is the fallback for both.
    if (!geometry)
        geometry = QuadFaces(size);
    SetNode(shape, "geometry", geometry);
    return shape;
}

}  // namespace

SnNode* TextureToNode(GFileFormat format, const char* path, int flags, Ref<SnNode>& handle,
                      Point2d<float>& size)
{
    const GString url(path ? path : "");
    const int mode = flags & kTextureToNodeModeMask;
    // Leaves before handle and size are touched, so the caller's values survive an unknown mode.
    if (mode > 6)
        return nullptr;

    // The Bitmap geometry sizes itself by its picture; where that class is missing the quad
    // needs the picture's proportions, so the picture is decoded after all.
    const bool movie = (flags & kTextureToNodeMovie) != 0;
    // Only the pixel texture and a quad that needs the picture's size read the file here; the
    // other modes just pass the path on as a url.
    bool decode = !movie && (mode == 2 || (mode == kQuadMode && !(flags & kTextureToNodeBitmap)));
    // The node made here is only a probe and is released at once. Clearing the bit in flags also
    // steers TexturedQuad away from its Bitmap branch, so both functions agree on the fallback.
    if (mode == kQuadMode && (flags & kTextureToNodeBitmap) && !Make("Bitmap")) {
        flags &= ~kTextureToNodeBitmap;
        decode = !movie;
    }
    image_ picture;
    // Zeroed because the checks on pixels and the release at the end also run when nothing was
    // decoded.
    image_zero(&picture);
    if (decode && path &&
        ReadTextureImageOpt(format, path, &picture, 1, 1, 1024, 1024,
                            mode == 2 ? kPixelTextureOptions : kQuadOptions, kDecodeSizing) < 0)
        image_free_all(&picture);

    SnNode* result = nullptr;
    switch (mode) {
    case 0:
    case 3:
        handle = ImageTexture(url);
        // Here handle owns the node and the result is a plain pointer to it, so the caller must
        // keep handle or take its own reference before resetting it.
        result = handle.get();
        break;
    case 1:
        handle = MovieTexture(url);
        result = handle.get();
        break;
    case 2: {
        const int components = ComponentsOf(picture);
        SnNode* texture = components > 0 ? SnDB::newBuiltInNode("PixelTexture") : nullptr;
        auto* image = texture ? dynamic_cast<SnSFImage*>(texture->getField("image")) : nullptr;
        if (image &&
            image->setScaled(picture.width, picture.height, picture.width, picture.height,
                             components, picture.pixels, picture.pitch)) {
            SetText(texture, "repeatS", "FALSE");
            SetText(texture, "repeatT", "FALSE");
            // Returned unreferenced and without setting handle, unlike the other texture modes;
            // the caller takes the first reference.
            result = texture;
        } else {
            Ref<SnNode> drop(texture);
        }
        break;
    }
    case kQuadMode:
        result = TexturedQuad(url, flags, picture, handle, size);
        break;
    case 5:
        handle = Make("Background");
        // Only the four sides get the picture; the top and bottom urls are left at their defaults.
        for (const char* side : {"backUrl", "frontUrl", "leftUrl", "rightUrl"})
            SetUrl(handle.get(), side, url);
        result = handle.get();
        break;
    case 6:
        handle = Make("Background2D");
        SetUrl(handle.get(), "url", url);
        result = handle.get();
        break;
    default:
        break;
    }
    image_free_all(&picture);
    return result;
}

// The ranges include both ends and rest on the order of the GFileFormat values: a format inserted
// between two ends joins the group without a change here.
bool IsPictureFileFormat(int format)
{
    auto in = [format](GFileFormat first, GFileFormat last) {
        return format >= first && format <= last;
    };
    return in(kFormatBmp, kFormatCursor) || format == kFormatSgiRgb || format == kFormatJpeg ||
        in(kFormatJpeg2000, kFormatJpeg2000Stream) || in(kFormatTarga, kFormatTiff);
}

bool IsMovieFileFormat(int format)
{
    auto in = [format](GFileFormat first, GFileFormat last) {
        return format >= first && format <= last;
    };
    return format == kFormatGif || in(kFormatAvi, kFormatFlashVideo) ||
        in(kFormatMpegAudio, kFormatAsf) || format == kFormatM3u || format == kFormatPls ||
        in(kFormatXtl, kFormatRealMedia);
}
