/*
 * Builds volume textures from a list of slice nodes or from one list of numbers, and binds them
 * with a third wrap direction. Each Define checks its input and gathers all pixels as RGBA, slice
 * after slice, then DefineVolume hands them to the render state. Input that does not fit goes to
 * Refuse, which warns and leaves the node defined but without a texture. The content pointer, set
 * in a subclass constructor, names the field whose change makes OnFieldChanged drop the texture so
 * that it is built again.
 */
#include "nodes/texture/SnTexture3DNode.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <vector>

#include "base/GReporter.h"
#include "nodes/texture/TexturePictures.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/Image.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMetadata.h"
#include "scenegraph/SnSFImage.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnTexture3DNode, SnTexture)
SN_NODE_IMPLEMENT(SnComposedTexture3D, SnTexture3DNode)
SN_NODE_IMPLEMENT(SnImageTexture3D, SnTexture3DNode)
SN_NODE_IMPLEMENT(SnPixelTexture3D, SnTexture3DNode)

SnTexture3DNode::SnTexture3DNode() : repeatS3D(false), repeatT3D(false), repeatR(false)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    RegisterWrapFields(registration);
    clearFlags(interfaceFixed);
}

// Each constructor here calls this with its own registration. The names lead to repeatS3D and
// repeatT3D, which start false, and not to the base's repeatS and repeatT, which start true.
void SnTexture3DNode::RegisterWrapFields(SnFieldRegistration& registration)
{
    addMetadataField(registration);
    registration.field("repeatS", repeatS3D, SnFieldKindExposedField);
    registration.field("repeatT", repeatT3D, SnFieldKindExposedField);
    registration.field("repeatR", repeatR, SnFieldKindExposedField);
}

int SnTexture3DNode::OnFieldChanged(SnField* field)
{
    setRedraw();
    // Only new content needs a new volume. The wrap fields are read at every Apply, so a redraw is
    // enough for them.
    if (content && field == content) {
        statusFlags &= ~definedFlag;
        ReleaseTexture();
    }
    return SnTexture::OnFieldChanged(field);
}

int SnTexture3DNode::Refuse(GglRenderTraversal& t, const char* format, ...)
{
    if (GReporter* reporter = t.getReporter()) {
        char text[512];
        va_list args;
        va_start(args, format);
        // Longer messages are cut to fit the buffer, with the closing zero included.
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        // The node type name is the class name without its "Sn".
        reporter->Warning("%s: %s; drawn untextured", ClassName() + 2, text);
    }
    ReleaseTexture();
    // Marking the node defined keeps the warning from coming back at every draw; it can appear
    // again once the content field changes.
    statusFlags = (statusFlags | definedFlag) & ~(alphaFlag | alphaTestFlag | greyFlag);
    return 0;
}

int SnTexture3DNode::DefineVolume(GglRenderTraversal& t, int width, int height, int depth,
                                  const std::vector<unsigned char>& rgba)
{
    int answer = 0;
    if (t.renderState)
        answer =
            t.renderState->SetVolumeTexture(textureHandle, width, height, depth, rgba.data(), 0);
    // A missing render state ends here too, since the answer is then still 0.
    if (answer <= 0)
        return Refuse(t, "a volume of %d x %d x %d pixels could not be made", width, height, depth);
    return TakeOver(answer);
}

int SnTexture3DNode::Apply(GglRenderTraversal& t)
{
    // A refused or unusable volume stops here, so the base's attempt to reload and bind it is not
    // reached.
    if (!textureHandle || !textureHandle->Ok())
        return 0;
    const int answer = SnTexture::Apply(t, repeatS3D.getValue(), repeatT3D.getValue(),
                                        (statusFlags & alphaFlag) != 0, t.blending);
    // The third direction is set after the base has bound the texture, and only if it did, so it
    // does not touch another texture's state.
    if (answer > 0 && t.renderState)
        t.renderState->SetTextureWrapR(repeatR.getValue());
    return answer;
}

// ---- ComposedTexture3D ----

SnComposedTexture3D::SnComposedTexture3D()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    RegisterWrapFields(registration);
    registration.field("texture", texture, SnFieldKindExposedField);
    content = &texture;
}

int SnComposedTexture3D::addChild(SnNode* child)
{
    // Metadata goes to the node base. Any other node becomes a slice without a type check here;
    // Define refuses those that hold no picture.
    if (!child || child->IsA(SnMetadataObject::info))
        return SnTexture3DNode::addChild(child);
    texture.append(child);
    texture.setDefault(false);
    texture.OnChanged();
    return 1;
}

int SnComposedTexture3D::Define(GglRenderTraversal& t)
{
    // The number of entries is the depth, and their order is the order of the slices.
    const int depth = texture.getNum();
    if (depth == 0)
        return Refuse(t, "no slices in texture");
    std::vector<unsigned char> rgba;
    // -1 means that no slice has been read yet; the first one sets the size that all later ones
    // must match.
    int width = -1, height = -1;
    for (int i = 0; i < depth; ++i) {
        SnSFImage* field = TexturePictures::PictureField(t, texture.get1(i));
        if (!field)
            return Refuse(t, "slice %d is not a PixelTexture or Image node", i);
        // Held for one turn of the loop only, since the slice's pixels are appended to rgba before
        // the next one is read.
        std::lock_guard<std::recursive_mutex> lock(field->getMutex());
        const Image& picture = field->getValue();
        if (!picture.pixels || picture.width <= 0 || picture.height <= 0)
            return Refuse(t, "slice %d has no picture", i);
        if (width >= 0 && (picture.width != width || picture.height != height))
            return Refuse(t, "slice %d is %d x %d but slice 0 is %d x %d", i, picture.width,
                          picture.height, width, height);
        width = picture.width;
        height = picture.height;
        // Checks the whole volume at four bytes per pixel before anything is appended, so a size
        // that is too large is refused at the first slice. Four slices of 64 x 64 need 64 * 64 *
        // 16 = 65536 bytes.
        if (Image::ByteCount(width, height, int64_t(depth) * 4) < 0)
            return Refuse(t, "%d slices of %d x %d are too large", depth, width, height);
        if (!TexturePictures::AppendRgba(picture, rgba))
            return Refuse(t, "slice %d has no picture", i);
    }
    return DefineVolume(t, width, height, depth, rgba);
}

// ---- ImageTexture3D ----

SnImageTexture3D::SnImageTexture3D()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    RegisterWrapFields(registration);
    registration.field("url", url, SnFieldKindExposedField);
}

// ---- PixelTexture3D ----

SnPixelTexture3D::SnPixelTexture3D()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    RegisterWrapFields(registration);
    registration.field("image", image, SnFieldKindExposedField);
    content = &image;
}

int SnPixelTexture3D::Define(GglRenderTraversal& t)
{
    const int n = image.getNum();
    // An empty list is allowed: it defines the node without a texture and without a warning, and
    // answers 1.
    if (n == 0) {
        ReleaseTexture();
        statusFlags = (statusFlags | definedFlag) & ~(alphaFlag | alphaTestFlag | greyFlag);
        return 1;
    }
    // The first four numbers are the header and must exist before they are read below.
    if (n < 4)
        return Refuse(t, "image needs components, width, height and depth before its pixels");
    const int components = image[0], width = image[1], height = image[2], depth = image[3];
    if (components < 1 || components > 4)
        return Refuse(t, "%d components (1 to 4 are allowed)", components);
    if (width <= 0 || height <= 0 || depth <= 0)
        return Refuse(t, "size %d x %d x %d", width, height, depth);
    const int64_t pixels = Image::ByteCount(width, height, depth);
    // The second test covers the RGBA buffer, which needs four bytes for each pixel whatever the
    // component count is.
    if (pixels < 0 || Image::ByteCount(width, height, int64_t(depth) * 4) < 0)
        return Refuse(t, "size %d x %d x %d is too large", width, height, depth);
    // One number holds one whole pixel. The header 3 2 2 2 asks for 2 * 2 * 2 = 8 values, so the
    // list must have exactly 12 entries.
    if (pixels != int64_t(n) - 4)
        return Refuse(t,
                      "depth %d does not match the data: %d x %d x %d needs %lld pixel values, "
                      "image has %d",
                      depth, width, height, depth, (long long)pixels, n - 4);
    std::vector<unsigned char> rgba;
    rgba.reserve(size_t(pixels) * 4);
    unsigned char px[4];
    for (int64_t i = 0; i < pixels; ++i) {
        // The index skips the header. The cast to int cannot overflow, because the pixel count was
        // just shown to equal n - 4.
        Image::Unpack(uint32_t(image[int(i) + 4]), px, components);
        // Widens the pixel to four bytes, so the buffer ends up with the size that DefineVolume
        // expects for the three dimensions.
        TexturePictures::AppendRgbaPixel(px, components, rgba);
    }
    return DefineVolume(t, width, height, depth, rgba);
}
