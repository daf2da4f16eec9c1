/*
 * Registers the fields of the cube-map texture nodes and builds the cube map of the composed one.
 * Its Define copies each face out as RGBA, checks that the faces are square and of one size, and
 * hands the six buffers to the render state; the first unusable face ends the attempt. A refused
 * attempt sets definedFlag as well, to mark it as made, and OnFieldChanged clears the flag when a
 * face changes. The other two concrete nodes only set up their fields here.
 */
#include "nodes/texture/SnEnvironmentTextureNode.h"

#include <mutex>
#include <vector>

#include "base/GReporter.h"
#include "nodes/texture/TexturePictures.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/Image.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnSFImage.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnEnvironmentTextureNode, SnTexture)
SN_NODE_IMPLEMENT(SnComposedCubeMapTexture, SnEnvironmentTextureNode)
SN_NODE_IMPLEMENT(SnGeneratedCubeMapTexture, SnEnvironmentTextureNode)
SN_NODE_IMPLEMENT(SnImageCubeMapTexture, SnEnvironmentTextureNode)

SnEnvironmentTextureNode::SnEnvironmentTextureNode()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    addMetadataField(registration);
    clearFlags(interfaceFixed);
}

SnComposedCubeMapTexture::SnComposedCubeMapTexture()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    addMetadataField(registration);
    registration.field("back", back, SnFieldKindExposedField);
    registration.field("bottom", bottom, SnFieldKindExposedField);
    registration.field("front", front, SnFieldKindExposedField);
    registration.field("left", left, SnFieldKindExposedField);
    registration.field("right", right, SnFieldKindExposedField);
    registration.field("top", top, SnFieldKindExposedField);
    setFlags(interfaceFixed);
}

int SnComposedCubeMapTexture::OnFieldChanged(SnField* field)
{
    setRedraw();
    // Only a face makes the cube map stale; a change of another field passes on to the base class
    // without releasing it here.
    if (field == &back || field == &bottom || field == &front || field == &left ||
        field == &right || field == &top) {
        statusFlags &= ~definedFlag;
        ReleaseTexture();
    }
    return SnTexture::OnFieldChanged(field);
}

int SnComposedCubeMapTexture::Define(GglRenderTraversal& t)
{
    // Dropped first, so a refusal below leaves no older cube map for Apply to bind.
    ReleaseTexture();
    // In the order of the cube-map targets: +x, -x, +y, -y, +z, -z.
    const struct {
        const char* name;
        SnSFNode* node;
    } faces[6] = {{"right", &right},   {"left", &left}, {"top", &top},
                  {"bottom", &bottom}, {"back", &back}, {"front", &front}};
    // Each face gets its own copy, made under that face's lock. The locks taken in the loop are
    // therefore never held together, and the upload needs none of them.
    std::vector<unsigned char> pixels[6];
    int size = -1;
    const char* sizedBy = nullptr;
    GReporter* reporter = t.getReporter();
    auto refuse = [&]() {
        // Counts as defined but without a texture. The alpha and grey flags are cleared so that
        // those of an earlier cube map do not outlive it.
        statusFlags = (statusFlags | definedFlag) & ~(alphaFlag | alphaTestFlag | greyFlag);
        return 0;
    };
    for (int i = 0; i < 6; ++i) {
        SnSFImage* field = TexturePictures::PictureField(t, faces[i].node->getValue());
        if (!field) {
            if (reporter)
                reporter->Warning("ComposedCubeMapTexture: the %s face is missing (it needs a "
                                  "PixelTexture or Image node); drawn untextured",
                                  faces[i].name);
            return refuse();
        }
        // Held to the end of this pass, because picture refers into the field and its pixels must
        // stay put until AppendRgba has copied them.
        std::lock_guard<std::recursive_mutex> lock(field->getMutex());
        const Image& picture = field->getValue();
        if (!picture.pixels || picture.width <= 0 || picture.height <= 0) {
            if (reporter)
                reporter->Warning("ComposedCubeMapTexture: the %s face has no picture; drawn "
                                  "untextured",
                                  faces[i].name);
            return refuse();
        }
        if (picture.width != picture.height) {
            if (reporter)
                reporter->Warning("ComposedCubeMapTexture: the %s face is %d x %d, not square; "
                                  "drawn untextured",
                                  faces[i].name, picture.width, picture.height);
            return refuse();
        }
        // Comparing with the previous face is enough, since each accepted face has the size of the
        // one before it. With right at 256 and left at 128, the warning names left as 128 x 128
        // against right as 256 x 256.
        if (size >= 0 && picture.width != size) {
            if (reporter)
                reporter->Warning("ComposedCubeMapTexture: the %s face is %d x %d but the %s face "
                                  "is %d x %d; drawn untextured",
                                  faces[i].name, picture.width, picture.height, sizedBy, size,
                                  size);
            return refuse();
        }
        size = picture.width;
        sizedBy = faces[i].name;
        if (!TexturePictures::AppendRgba(picture, pixels[i]))
            return refuse();
    }
    // The table's order carries over to the upload, so data[4] is back for +z and data[5] is front
    // for -z. The pointers stay valid because pixels lives until Define returns.
    const unsigned char* data[6];
    for (int i = 0; i < 6; ++i)
        data[i] = pixels[i].data();
    // Without a render state the answer stays 0 and takes the same road as a failed upload,
    // warning included.
    int answer = 0;
    if (t.renderState)
        answer = t.renderState->SetCubeMapTexture(textureHandle, data, size, 0);
    if (answer <= 0 && reporter)
        reporter->Warning("ComposedCubeMapTexture: a cube map of %d x %d faces could not be "
                          "made; drawn untextured",
                          size, size);
    return TakeOver(answer);
}

int SnComposedCubeMapTexture::Apply(GglRenderTraversal& t)
{
    if (!textureHandle || !textureHandle->Ok())
        return 0;
    // The false arguments stand where other texture nodes pass repeatS, repeatT and their alpha
    // flag, so both directions are clamped and no alpha is asked for.
    return SnTexture::Apply(t, false, false, false, t.blending);
}

SnGeneratedCubeMapTexture::SnGeneratedCubeMapTexture() : size(128)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    addMetadataField(registration);
    registration.field("update", update, SnFieldKindExposedField);
    registration.field("size", size, SnFieldKindExposedField);
    registration.field("parameter", parameter, SnFieldKindExposedField);
    setFlags(interfaceFixed);
}

SnImageCubeMapTexture::SnImageCubeMapTexture()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    addMetadataField(registration);
    registration.field("url", url, SnFieldKindExposedField);
    registration.field("parameter", parameter, SnFieldKindExposedField);
    setFlags(interfaceFixed);
}
