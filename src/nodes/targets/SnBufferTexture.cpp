/*
 * Creates an empty texture of a set size, format and level count through the render state and
 * binds it when an appearance is applied. Apply and Do both lead to Define, which works out the
 * format and usage bits, creates the texture and keeps its pixel layout for whoever writes the
 * content. A change of "parameter" only leaves a bit in pendingChanges, which the next Apply
 * answers with a new Define. bufferLock is held while the texture is created or released.
 */
#include "nodes/targets/SnBufferTexture.h"

#include "media/image/ImageRecord.h"
#include "render/GTexture.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnBufferTexture, SnTexture)

namespace {

constexpr int kBufferType2D = 3;  // the render state's type code of a 2D texture

}  // namespace

SnBufferTexture::SnBufferTexture()
{
    format.editValue() = "X8R8G8B8";
    repeatS.set("FALSE");
    repeatT.set("FALSE");
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("repeatS", repeatS, SnFieldKindExposedField);
    r.field("repeatT", repeatT, SnFieldKindExposedField);
    r.field("format", format, SnFieldKindExposedField);
    r.field("pixelWidth", pixelWidth, SnFieldKindExposedField);
    r.field("pixelHeight", pixelHeight, SnFieldKindExposedField);
    r.field("levels", levels, SnFieldKindExposedField);
    r.field("parameter", parameter, SnFieldKindExposedField);
    r.eventIn("set_unload", SN_FIELD_HANDLER(SnBufferTexture::set_unload), &SnSFBool::info,
              SnSFBoolClass);
    r.eventIn("set_lod", SN_FIELD_HANDLER(SnTexture::set_lod), &SnSFInt32::info, SnSFInt32Class);
    r.field("isLoaded", isLoaded, SnFieldKindEventOut);
    r.field("isFlipped", isFlipped, SnFieldKindEventOut);
    addMetadataField(r);
}

SnBufferTexture::~SnBufferTexture()
{
    std::lock_guard<std::recursive_mutex> lock(bufferLock);
    ReleaseTexture();
}

// Only whether GetParameter finds a word counts; the value it hands back is not read. Entries for
// nomipmap and managed give 0x100 | 0x40000 = 0x40100, and none of the words gives 0.
unsigned long SnBufferTexture::UsageFlags() const
{
    static const struct {
        const char* word;
        unsigned long bit;
    } words[] = {{"nomipmap", 0x100},      {"noautomipmap", 0x200000}, {"forcemipmap", 0x80000},
                 {"noalphablend", 0x8000}, {"subtexture", 0x400},      {"animated", 0x200},
                 {"managed", 0x40000},     {"preload", 0x10000},       {"colorkey", 0x20000},
                 {"compress", 0x400000}};
    unsigned long usage = 0;
    GString value;
    for (const auto& w : words)
        if (parameter.GetParameter(w.word, value))
            usage |= w.bit;
    return usage;
}

// An entry "format" in `parameter` wins over the field `format`, which starts as X8R8G8B8.
int SnBufferTexture::FormatCode() const
{
    GString value;
    if (parameter.getNum() > 0 && parameter.GetParameter("format", value))
        return LookupImageFormat(value.c_str());
    return LookupImageFormat(format.getValue().c_str());
}

int SnBufferTexture::Define(GglRenderTraversal& t)
{
    const int code = FormatCode();
    const unsigned long usage = parameter.getNum() > 0 ? UsageFlags() : 0;
    pendingChanges = 0;
    GglRenderState* rs = t.renderState;
    // Without an OpenGL render state the node counts as defined although no texture is created.
    // Apply tests the texture object and not that flag, so it comes back here as long as there is
    // none.
    if (!rs || rs->GetDeviceType() != GRenderState::kDeviceOpenGL) {
        statusFlags |= definedFlag;
        if (isLoaded.getValue())
            isLoaded.setValue(false);
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(bufferLock);
    const int answer =
        rs->CreateTexture(textureHandle, kBufferType2D, D3DFORMAT(code), pixelWidth.getValue(),
                          pixelHeight.getValue(), levels.getValue(), usage);
    TakeOver(answer);  // the defined and alpha flags, and "isFlipped" sent
    if (textureHandle.get()) {
        GLenum pixelFormat = 0, type = GL_UNSIGNED_BYTE;
        GLint internalFormat = 0;
        bool alpha = false;
        // The three layout fields change only when the format can be mapped; otherwise they keep
        // their former values.
        if (GglRenderState::MapSurfaceFormat(*rs, code, false, pixelFormat, internalFormat, type,
                                             alpha)) {
            glPixelFormat = pixelFormat;
            glInternalFormat = internalFormat;
            glDataType = type;
        }
    }
    if (isLoaded.getValue())
        isLoaded.setValue(false);
    return answer;
}

int SnBufferTexture::Apply(GglRenderTraversal& t)
{
    const GTexture* texture = textureHandle.get();
    if (texture && texture->Ok() && pendingChanges == 0) {
        pendingUpdates = 0;
        return Apply(t, repeatS.getValue(), repeatT.getValue(), statusFlags & alphaFlag,
                     t.blending);
    }
    // The added bit tells the caller that this call ran Define, whether or not a texture came of
    // it.
    Define(t);
    return Apply(t, repeatS.getValue(), repeatT.getValue(), statusFlags & alphaFlag, t.blending) |
        applyDefinedNow;
}

int SnBufferTexture::Do(GglRenderTraversal& t)
{
    const GTexture* texture = textureHandle.get();
    // While textures are on, Apply defines the texture itself when needed, so there is nothing to
    // prepare here.
    if (t.texturesOn || (isDefined() && texture && texture->Ok()))
        return 0;
    return Define(t);
}

void SnBufferTexture::Term()
{
    std::lock_guard<std::recursive_mutex> lock(bufferLock);
    statusFlags &= ~definedFlag;
    ReleaseTexture();
    pendingChanges = 0;
    pendingUpdates = 0;
}

int SnBufferTexture::OnFieldChanged(SnField* field)
{
    if (field == &isLoaded || field == &isFlipped || field == &pixelWidth ||
        field == &pixelHeight || field == &levels)
        return 0;
    if (field == &parameter) {
        pendingChanges |= kParameterChanged;
        return 0;
    }
    return SnTexture::OnFieldChanged(field);
}

int SnBufferTexture::OnTimeChange(double)
{
    // However many updates are pending, one redraw covers them: a count of 3 drops to 0, and later
    // calls return 0 until the count is raised again.
    if (pendingUpdates == 0)
        return 0;
    pendingUpdates = 0;
    setRedraw();
    return 1;
}

void SnBufferTexture::set_unload(SnField* value)
{
    // Only a TRUE event unloads; FALSE and other field types are ignored. The type is tested
    // before the cast relies on it.
    if (!value || value->getFieldType() != SnSFBoolClass ||
        !static_cast<SnSFBool*>(value)->getValue())
        return;
    statusFlags &= ~definedFlag;
    Term();
}
