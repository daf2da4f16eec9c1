/*
 * Turns pictures from raw pixels, image records, SFImage fields or files into a texture object
 * held by a counted handle, and binds that object for drawing. The Define overloads narrow down to
 * a SetTexture call of the render state, and TakeOver then copies the object's alpha, grey and
 * flipped state into the node's status flags. BindForAppearance is the way in while drawing: it
 * defines an undefined node, calls the virtual Apply and records the result in the traversal. The
 * longer Apply does the binding and keeps the render state's texturing and alpha test switches in
 * step. Definition has to come before binding, and a failed definition normally still counts as
 * defined, so it is not repeated at every draw.
 */
#include "nodes/texture/SnTexture.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <Poco/DateTime.h>
#include <Poco/DateTimeParser.h>

#include "base/GReporter.h"
#include "base/GString.h"
#include "base/TextUtil.h"
#include "media/image/GImage.h"
#include "media/image/ImageBumpMap.h"
#include "media/image/ImageReaders.h"
#include "media/image/ImageRecord.h"
#include "nodes/texture/SnPixelTexture.h"
#include "render/GShaderParameters.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "resources/ComCompat.h"
#include "resources/GFileRef.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnSFImage.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnTexture, SnAttribute)

namespace {

// Pixel formats of the image library used by SFImage pictures.
constexpr int kOpenGLDevice = 2;

// A temporary image record with its own lock, freed on every way out.
struct ScopedRecord {
    // The record is zeroed before any use, so the destructor can free it even when an allocation
    // failed or was never tried.
    ScopedRecord() { image_zero(&record); }
    ~ScopedRecord()
    {
        // The mutex is not recursive: a lock that a caller takes on it must end before the record
        // is destroyed, or this line would wait for its own thread.
        std::lock_guard<std::mutex> lock(mutex);
        image_free_all(&record);
    }
    image_ record;
    std::mutex mutex;
};

// The format an SFImage with "format" and its component count is uploaded in.
int SfImageFormat(int components, int requested, const GString& value, bool hasValue)
{
    // A name matches only when the "format" word was present; the comparison is exact, so "bgr"
    // does not select BGR.
    auto is = [&](const char* name) { return hasValue && std::strcmp(value.c_str(), name) == 0; };
    // The component count decides which codes are accepted. With 2, 4 or the default case an
    // unsuitable code falls back to a plain format, while with 3, 8 or 16 the requested code
    // passes through and the caller's check of bytes per pixel has to catch a mismatch.
    switch (components) {
    case 2:
        if (is("DSDT") || requested == 60)
            return 60;
        for (int code : {23, 24, 61, 25, 26, 80, 81, 51, 117, 111})
            if (requested == code)
                return code;
        return kFmtGrayA;
    case 3:
        if (is("BGR"))
            return kFmtBGR;
        return requested != 0 ? requested : kFmtRGB;
    case 4:
        for (int code : {21, 22, 31, 67, 34, 64, 63, 71, 75, 77, 79, 82, 83, 112, 114})
            if (requested == code)
                return code;
        if (is("BGRA"))
            return kFmtBGRA;
        if (is("X8L8V8U8") || is("DSDTL"))
            return 62;
        return kFmtRGBA;
    case 8:
    case 16:
        // Without a "format" word this is 0; there is no plain format to fall back to for these
        // counts.
        return requested;
    default:
        if (is("A"))
            return kFmtA8;
        for (int code : {27, 28, 41, 52})
            if (requested == code)
                return code;
        return kFmtGray;
    }
}

// The format an SFImage of these components has without options; none beyond four.
int OwnSfImageFormat(int components)
{
    // The component count is the index: 1 gives grey, 3 gives RGB. Entry 0 only keeps the
    // positions aligned, since the range test below lets in 1 to 4.
    static const int byComponents[] = {kFmtNone, kFmtGray, kFmtGrayA, kFmtRGB, kFmtRGBA};
    return components >= 1 && components <= 4 ? byComponents[components] : kFmtNone;
}

}  // namespace

SnTexture::SnTexture() : repeatS(true), repeatT(true)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    // repeatS and repeatT are not registered here, they only get their owner below. This leaves
    // the field names free for subclasses, as SnTexture3DNode does with members of its own.
    registration.field("isFlipped", isFlipped, SnFieldKindEventOut);
    registration.field("parameter", parameter, SnFieldKindExposedField);
    registration.field("priority", priority, SnFieldKindExposedField,
                       SN_FIELD_HANDLER(SnTexture::set_priority));
    addMetadataField(registration);
    repeatS.setOwner(this);
    repeatT.setOwner(this);
    statusFlags &= ~(definedFlag | alphaFlag | alphaTestFlag | greyFlag | subclassFlag);
    clearFlags(interfaceFixed);
}

SnTexture::~SnTexture() = default;

void SnTexture::ReleaseTexture()
{
    textureHandle.Release();
}

void SnTexture::Term()
{
    // With the flag cleared, a later Do or BindForAppearance defines the node again instead of
    // drawing with an empty handle.
    statusFlags &= ~definedFlag;
    ReleaseTexture();
}

bool SnTexture::computeCopyOnInstance(SnCopyContext& ctx)
{
    setFlags(copyOnInstance);
    return SnAttribute::computeCopyOnInstance(ctx);
}

void SnTexture::set_priority(SnField* value)
{
    // A null value or one of another field type is ignored, which also makes the cast below valid.
    if (!value || value->getFieldType() != SnSFFloatClass)
        return;
    const float p = static_cast<SnSFFloat*>(value)->getValue();
    // An existing texture object gets the new priority at once; without one only the field
    // changes.
    if (GTexture* texture = textureHandle.get())
        texture->priority = p;
    priority.setValue(p);
}

void SnTexture::set_lod(SnField* value)
{
    if (!value || value->getFieldType() != SnSFInt32Class)
        return;
    if (GTexture* texture = textureHandle.get())
        texture->SetLOD(static_cast<unsigned long>(static_cast<SnSFInt32*>(value)->getValue()));
}

bool SnTexture::GetLastModified(std::time_t& stamp) const
{
    GString value;
    if (!parameter.GetParameter("lastModified", value))
        return false;
    // The parser is lenient about missing fields: the date and time must all be there.
    int fields[6];
    // All six conversions must succeed: a value that stops after the minutes gives five and is
    // rejected before the parser sees it.
    if (std::sscanf(value.c_str(), "%4d-%2d-%2dT%2d:%2d:%2d", &fields[0], &fields[1], &fields[2],
                    &fields[3], &fields[4], &fields[5]) != 6)
        return false;
    Poco::DateTime when;
    int zone = 0;
    if (!Poco::DateTimeParser::tryParse("%Y-%m-%dT%H:%M:%S%z", value.c_str(), when, zone))
        return false;
    // Written only after both checks have passed, so a caller's default survives a false answer.
    stamp = when.timestamp().epochTime();
    return true;
}

int SnTexture::getOptionBits(bool withFlip) const
{
    static const struct {
        const char* word;
        int bit;
    } words[] = {{"nomipmap", optionNoMipmap},         {"forcemipmap", optionForceMipmap},
                 {"noalphablend", optionNoAlphaBlend}, {"subtexture", optionSubTexture},
                 {"animated", optionAnimated},         {"preload", optionPreload},
                 {"colorkey", optionColorKey},         {"flip", optionFlip},
                 {"compress", optionCompress}};
    // Only the presence of a word counts, its value is not looked at. For example "nomipmap"
    // together with "flip" gives 0x110 when withFlip is true and 0x100 when it is false.
    int bits = 0;
    GString value;
    for (const auto& w : words) {
        if (w.bit == optionFlip && !withFlip)
            continue;
        if (parameter.GetParameter(w.word, value))
            bits |= w.bit;
    }
    return bits;
}

int SnTexture::Do(GglRenderTraversal& t)
{
    if (t.texturesOn || isDefined())
        return 0;
    // This is the virtual overload without picture arguments, so a subclass's own definition step
    // runs here.
    return Define(t);
}

int SnTexture::TakeOver(int answer)
{
    const GTexture* texture = textureHandle.get();
    // The old picture's flags are cleared first, because a node can be defined again with a
    // picture that has no alpha or is not grey.
    statusFlags &= ~(alphaFlag | alphaTestFlag | greyFlag);
    if (texture) {
        if (texture->has(GTexture::hasAlpha))
            statusFlags |= alphaFlag;
        if (texture->has(GTexture::alphaTestOnly))
            statusFlags |= alphaTestFlag;
        if (texture->has(GTexture::gray))
            statusFlags |= greyFlag;
    }
    isFlipped.setValue(texture && texture->has(GTexture::flipped));
    // Set whatever the answer is, even without a texture object: a failed definition is then not
    // tried again at each draw.
    statusFlags |= definedFlag;
    return answer;
}

// ---- Definitions ----

int SnTexture::Define(GglRenderTraversal& t, int format, int width, int height, int components,
                      const unsigned char* pixels, int optionBits)
{
    int answer = 0;
    // Without a render state the answer stays 0, yet TakeOver still marks the node defined. The
    // cast is there because SetTexture takes a non-const pointer.
    if (t.renderState)
        answer =
            t.renderState->SetTexture(textureHandle, D3DFORMAT(format), width, height, components,
                                      const_cast<unsigned char*>(pixels), optionBits);
    return TakeOver(answer);
}

int SnTexture::Define(GglRenderTraversal& t, image_* image, int optionBits)
{
    int answer = 0;
    if (t.renderState)
        answer = t.renderState->SetTexture(textureHandle, image, optionBits);
    return TakeOver(answer);
}

int SnTexture::Define(GglRenderTraversal& t, SnSFImage* field)
{
    // A missing field is a valid state, not an error: the node lets go of its texture, counts as
    // defined and answers 1. The test for an empty picture below ends the same way.
    if (!field) {
        ReleaseTexture();
        statusFlags = (statusFlags | definedFlag) & ~(alphaFlag | alphaTestFlag);
        return 1;
    }
    // Held until the method returns, because the records made below may point straight at the
    // field's pixels while SetTexture reads them.
    std::lock_guard<std::recursive_mutex> lock(field->getMutex());
    const Image& picture = field->getValue();
    if (!picture.pixels || picture.width <= 0 || picture.height <= 0 || picture.components <= 0) {
        ReleaseTexture();
        statusFlags = (statusFlags | definedFlag) & ~(alphaFlag | alphaTestFlag);
        return 1;
    }
    // Without option words the pixels go up as they are, in the plain format of their component
    // count; a 3-component picture is sent as RGB with option bits 0.
    if (parameter.getNum() == 0) {
        if (picture.components > 4)
            return -1;
        return Define(t, OwnSfImageFormat(picture.components), picture.width, picture.height,
                      picture.components, picture.pixels, 0);
    }
    GString value;
    const bool hasFormat = parameter.GetParameter("format", value);
    // 0 stands for no requested format, and SfImageFormat relies on that.
    const int requested = hasFormat ? LookupImageFormat(value.c_str()) : 0;
    const int bits = getOptionBits(true);
    const bool bump = requested >= 60 && requested <= 64;
    const int c = picture.components;
    // Bump formats are computed from a one-component picture here; pictures with 2, 3, 4, 8 or 16
    // components skip this and are uploaded in a format that SfImageFormat picks.
    if (bump && c != 2 && c != 3 && c != 4 && c != 8 && c != 16) {
        int format = requested;
        // On an OpenGL device these two codes are replaced by the float bump format; the file
        // definition makes the same swap, so both must change together.
        if (t.renderState && t.renderState->GetDeviceType() == kOpenGLDevice &&
            (format == 60 || format == 64))
            format = kFmtFloatBump;
        ScopedRecord bumpMap;
        if (image_alloc(&bumpMap.record, format, picture.width, picture.height) < 0)
            return TakeOver(0);
        // For a one-component picture a source row is as many bytes as the picture is wide, while
        // the target rows use the pitch that the allocated record reports.
        CreateBumpMap(picture.pixels, (unsigned long)picture.width, (unsigned long)picture.width,
                      (unsigned long)picture.height, 1, format, bumpMap.record.pixels,
                      (unsigned long)bumpMap.record.pitch);
        return Define(t, &bumpMap.record, bits);
    }
    int format = SfImageFormat(c, requested, value, hasFormat);
    // The pixels are read in the chosen format: a format wider or narrower than the picture's
    // components would read past (or short of) the field's buffer.
    const bool refused = image_bytes_per_pixel(ImageFormat(format)) != c;
    if (refused) {
        if (GReporter* reporter = t.getReporter())
            reporter->Warning("PixelTexture format \"%s\" needs %d bytes per pixel but the image "
                              "has %d components; the image keeps its own format",
                              hasFormat ? value.c_str() : "",
                              image_bytes_per_pixel(ImageFormat(format)), c);
        // Falls back to the format that fits the data. A 3-component picture asked for in a 4-byte
        // format fails the test with 4 against 3 and is uploaded as RGB. With 8 components there
        // is no such format, so the node is marked defined without an upload and the warning is
        // not repeated at each draw.
        format = OwnSfImageFormat(c);
        if (format == kFmtNone)
            return TakeOver(0);
    }
    ScopedRecord view;
    // Declared after the record so that it is released first; the record's destructor locks the
    // same mutex.
    std::lock_guard<std::mutex> viewLock(view.mutex);
    if (image_set_fmt_by_ref(&view.record, format, picture.width, picture.height, picture.pixels) <
        0)
        return TakeOver(0);
    // Conversion is skipped after a refusal, because the record then has the picture's own format
    // and not the requested one.
    if (!refused && hasFormat && value == "RGB")
        image_convert_to_rgb(&view.record);
    else if (!refused && hasFormat && value == "RGBA")
        image_convert_to_rgba(&view.record);
    // "flip" reverses rows in place: never on the field's own pixels.
    if ((bits & optionFlip) && view.record.borrowed) {
        // The copy has the same format and size and owns its pixels. It lives until the Define
        // call in the return statement is over, so SetTexture must take what it needs before it
        // returns.
        ScopedRecord copy;
        if (image_alloc(&copy.record, view.record.format, view.record.width, view.record.height) <
            0)
            return TakeOver(0);
        std::memcpy(copy.record.pixels, view.record.pixels, size_t(copy.record.byteSize));
        return Define(t, &copy.record, bits);
    }
    return Define(t, &view.record, bits);
}

int SnTexture::Define(GglRenderTraversal& t, const char* path, const char* url, GFileFormat format,
                      bool noShare, GImage* image)
{
    // The old texture goes before the new one is tried, so a failed load cannot leave the previous
    // picture on the shape.
    statusFlags &= ~definedFlag;
    ReleaseTexture();
    int bits = StartOptionBits();
    int target = 0;
    if (parameter.getNum() > 0) {
        GString value;
        if (parameter.GetParameter("format", value)) {
            target = LookupImageFormat(value.c_str());
            if (t.renderState && t.renderState->GetDeviceType() == kOpenGLDevice &&
                (target == 60 || target == 64))
                target = kFmtFloatBump;
        }
        bits |= getOptionBits(false);
    }
    // A requested format means that the picture is decoded and converted here and sent as an image
    // record. Otherwise the render state gets the path and URL and does the loading itself.
    if (target > 0) {
        if (image) {
            // The conversion works on the caller's image, so a picture passed in has changed its
            // format when this returns.
            ConvertImage(&image->image, target);
            return Define(t, &image->image, bits);
        }
        auto read = std::make_unique<GImage>();
        // Declared after the image, so the lock is released before the image that holds the mutex
        // is deleted.
        std::lock_guard<std::recursive_mutex> lock(read->mutex);
        // A null path or a failed read still marks the node defined, with answer 0.
        if (!path || ReadImage(format, path, nullptr, &read->image, false) < 0)
            return TakeOver(0);
        ConvertImage(&read->image, target);
        return Define(t, &read->image, bits);
    }
    int answer = 0;
    if (t.renderState)
        answer =
            t.renderState->SetTexture(textureHandle, path, url, int(format), noShare, image, bits);
    return TakeOver(answer);
}

void SnTexture::TakeHomeUrl(GFileRef& request, GTraversal& t)
{
    // A base URL already set is kept. Otherwise the traversal's home wins over the player's, and
    // with neither the base becomes an empty string.
    if (!request.baseUrl.isEmpty())
        return;
    const char* home = t.GetHomeUrl();
    if (!home && t.player)
        home = t.player->GetHomeUrl();
    request.baseUrl = home ? home : "";
}

int SnTexture::TryDefineByUrl(GglRenderTraversal& t, const char* url, bool)
{
    int bits = 0;
    if (parameter.getNum() > 0) {
        GString value;
        // A picture converted to a requested format is handed to the render state without its URL,
        // so a search by URL is not tried for it.
        if (parameter.GetParameter("format", value))
            return 0;
        bits = getOptionBits(true);
    }
    // A miss answers 0 and leaves the status flags as they were, so the caller can go on to load
    // the picture.
    if (!t.renderState || !t.renderState->FindTextureByUrl(textureHandle, url, bits))
        return 0;
    return TakeOver(1);
}

int SnTexture::GetPixelTexture(SnPixelTexture*& out, const char* options)
{
    IBrowserContext* player = getBrowser();
    if (!player || !player->GetRenderState())
        return 0;
    if (!out) {
        // The new node carries one reference for the caller and stays in out even when the read
        // below fails and the answer is 0.
        out = new SnPixelTexture;
        out->AddRef();
    }
    int width = -1, height = -1, format = 0;
    const char* cursor = options ? options : "";
    GString key, value;
    // Each call takes one pair and moves the cursor on. "width=64,height=32" gives 64, 32 and
    // format 0; a size that is not named stays -1, and unknown keys are skipped.
    while (SplitKeyValue(cursor, key, value)) {
        if (key == "width")
            width = std::atoi(value.c_str());
        else if (key == "height")
            height = std::atoi(value.c_str());
        else if (key == "format")
            format = LookupImageFormat(value.c_str());
    }
    return GetPixelTexture(*player->GetRenderState(), D3DFORMAT(format), width, height, out) >= 0
        ? 1
        : 0;
}

int SnTexture::GetPixelTexture(GRenderState& rs, D3DFORMAT, int, int, SnPixelTexture*)
{
    rs.GetDeviceType();
    // E_FAIL is negative, so the overload above turns it into 0 unless a subclass overrides this
    // one.
    return E_FAIL;
}

int SnTexture::Define(GglRenderTraversal&)
{
    // The flag alone is enough to stop further calls; BindForAppearance does not look at the
    // answer but at what Apply returns.
    statusFlags |= definedFlag;
    return 0;
}

bool SnTexture::CantLoad()
{
    const GTexture* texture = textureHandle.get();
    // No texture object means "not failed": Apply may then still try to reload it.
    return texture && texture->has(GTexture::failed);
}

int SnTexture::Apply(GglRenderTraversal&)
{
    return 0;
}

// ---- Binding ----

int SnTexture::Apply(GglRenderTraversal& t, bool wrapS, bool wrapT, bool hasAlpha, bool blending)
{
    // Two ways lead on from here: a shader sampler gets the texture on its own unit and returns
    // early, while fixed-function drawing uses the current unit and also sets wrap, alpha test and
    // blending.
    GglRenderState* rs = t.renderState;
    if (!rs)
        return 0;
    if (GShaderParameters* program = t.shaderTextureParameters) {
        // Bound for a shader's sampler: the unit the sampler reads, no fixed-function state.
        const GTexture* texture = textureHandle.get();
        // Brings back an object that is missing or not usable. One whose definition failed is left
        // out, or it would be reloaded at every draw.
        if (isDefined() && (!texture || (!texture->Ok() && !texture->has(GTexture::failed))))
            rs->ReloadTexture(textureHandle);
        const unsigned long unit = t.shaderTextureUnit;
        program->SetTexture(*rs, unit, textureHandle);
        program->SetTextureOptions(*rs, unit, wrapS, wrapT);
        program->SetParameter(t.shaderTextureHandle, int(unit));
        // Read again, because the reload may have put another object into the handle.
        texture = textureHandle.get();
        if (texture && (texture->has(GTexture::subTexture) || texture->has(GTexture::flipped))) {
            t.textureBaseMatrix.SetIdentity();
            texture->GetTextureMatrix(t.textureBaseMatrix);
            // The matrix is always left in the traversal, but the shader gets it only if it has a
            // parameter for it.
            if (t.shaderTextureMatrixHandle != GShaderParameters::kNoParameter)
                program->SetParameter(t.shaderTextureMatrixHandle, t.textureBaseMatrix);
            return applyBound | applyMatrix;
        }
        return 0;
    }
    const unsigned unit = rs->CurrentUnit();
    if (!rs->SetTexture(textureHandle)) {
        bool bound = false;
        // A first failure may only mean that the object was lost, so it is reloaded once and bound
        // again.
        if (isDefined() && !CantLoad()) {
            rs->ReloadTexture(textureHandle);
            bound = textureHandle && rs->SetTexture(textureHandle);
        }
        if (!bound) {
            // CantLoad is asked a second time because the reload itself may have failed. If it did
            // not, the node becomes undefined and the next BindForAppearance starts afresh; a
            // failed object stays defined and is not tried again.
            if (isDefined() && !CantLoad()) {
                statusFlags &= ~definedFlag;
                ReleaseTexture();
            }
            // The array mirrors the switch of each unit: the entry is changed first, then
            // SetTexturing is called, and only when the value differs.
            if (rs->texturing[unit]) {
                rs->texturing[unit] = false;
                rs->SetTexturing();
            }
            return 0;
        }
    }
    if (!rs->texturing[unit]) {
        rs->texturing[unit] = true;
        rs->SetTexturing();
    }
    int answer = applyBound;
    const GTexture* texture = textureHandle.get();
    if (texture->has(GTexture::subTexture) || texture->has(GTexture::flipped)) {
        t.textureBaseMatrix.SetIdentity();
        texture->GetTextureMatrix(t.textureBaseMatrix);
        answer |= applyMatrix;
    }
    rs->SetTextureWrap(wrapS, wrapT);
    const bool alphaTest = (statusFlags & alphaTestFlag) != 0;
    // Three cases follow: no alpha at all turns the test off, on-or-off alpha without blending is
    // cut out by the test, and everything else is blended.
    if (!hasAlpha && !alphaTest) {
        if (rs->alphaTest) {
            rs->alphaTest = false;
            rs->SetAlphaTest();
        }
    } else if (alphaTest && !blending) {
        if (unit == 0) {
            // The threshold makes a hard edge: a pixel with alpha 0.5 is dropped and one with 0.7
            // is drawn. This is done on unit 0 only; further units switch blending on instead.
            rs->SetAlphaFunc(GCMP_GREATER, 0.6f);
            if (!rs->alphaTest) {
                rs->alphaTest = true;
                rs->SetAlphaTest();
            }
        } else {
            rs->SetBlendFromMaterial(true);
        }
        answer |= applyAlphaTested;
    } else {
        // Here the test only drops fully transparent pixels, since any alpha above 0 passes, and
        // blending handles the rest.
        rs->SetAlphaFunc(GCMP_GREATER, 0.0f);
        if (!rs->alphaTest) {
            rs->alphaTest = true;
            rs->SetAlphaTest();
        }
        rs->SetBlendFromMaterial(true);
        // On-or-off alpha is reported as tested even when blending is on. A caller that passes
        // hasAlpha for a picture without the alpha flag gets neither bit.
        if (alphaTest)
            answer |= applyAlphaTested;
        else if (statusFlags & alphaFlag)
            answer |= applyBlended;
    }
    if (statusFlags & greyFlag)
        answer |= applyGrey;
    return answer;
}

int SnTexture::BindForAppearance(GglRenderTraversal& t, SnTexture* x)
{
    GglRenderState* rs = t.renderState;
    // No texture also resets the traversal's record, so the next shape does not take over flags
    // from this one.
    if (!x) {
        DisableTexturing(t);
        t.currentTexture = nullptr;
        t.textureFlags = 0;
        return 0;
    }
    bool definedNow = false;
    if (!x->isDefined()) {
        x->Define(t);
        definedNow = true;
    }
    // Kept before the traversal's flags are overwritten at the end; it tells whether the last
    // texture used stages of its own that need a reset.
    const int previous = t.textureFlags;
    int flags;
    const uint32_t own = x->getStatusFlags();
    // Only real blending is deferred. Alpha that is just on or off goes through Apply at once, as
    // it needs no drawing order.
    if ((own & alphaFlag) && !(own & alphaTestFlag) && t.transparencyDeferral > 0) {
        // The shape will be deferred; the texture is bound when it is drawn.
        flags = applyBlended;
    } else {
        flags = x->Apply(t);
        if (flags > 0) {
            if (definedNow)
                flags |= applyDefinedNow;
            // A texture that does not manage its own stages needs one unit, so extra units and
            // stage settings left by the previous texture are removed.
            if (!(flags & applyOwnStages) && rs) {
                if (rs->texUnitsInUse > 1)
                    rs->SetMaxTexUnit(1);
                if (previous & applyOwnStages)
                    rs->ResetTextureStage();
            }
        } else if (rs && rs->texturing[rs->CurrentUnit()]) {
            // Nothing was bound but the unit is still switched on: the same cleanup is done and
            // texturing is turned off, or the shape would show the previous texture.
            if (rs->texUnitsInUse > 1)
                rs->SetMaxTexUnit(1);
            if (previous & applyOwnStages)
                rs->ResetTextureStage();
            rs->texturing[rs->CurrentUnit()] = false;
            rs->SetTexturing();
        }
    }
    t.currentTexture = x;
    t.textureFlags = flags;
    return flags;
}
