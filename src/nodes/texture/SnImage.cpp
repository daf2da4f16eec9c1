/*
 * Reads an image file into a pixel field and keeps a texture in step with it; a derived node fills
 * the same field by resampling another node's picture. Load runs a UrlLoad, whose UseFile calls
 * the Define that takes a path, and a later drawing uploads the pixels through the Define that
 * takes a picture. Two marks steer this: definedFlag says that content was obtained or at least
 * tried for, and imageChanged says that the pixels are newer than the texture. A new url clears
 * the first, new pixels set the second.
 */
#include "nodes/texture/SnImage.h"

#include <ctime>
#include <mutex>

#include <Poco/Timestamp.h>

#include "base/math/RangeCast.h"
#include "io/ReadImageFile.h"
#include "nodes/texture/SnPixelTexture.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "render/IBrowserContext.h"
#include "resources/GUrlLoad.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnImage, SnImageTexture)

namespace {

// The load flag of a request whose content is read as a stream.
constexpr int kImageStreamFlag = 0x80;

bool Usable(const Image& picture)
{
    return picture.pixels && picture.width > 0 && picture.height > 0 && picture.components > 0;
}

}  // namespace

SnImage::SnImage() : alpha(1.0f)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registerImageFields(registration);
    addMetadataField(registration);
    clearFlags(interfaceFixed);
}

void SnImage::registerImageFields(SnFieldRegistration& registration)
{
    // SnScaledImage's constructor calls this too, with its own registration, so the shared fields
    // are also entered for that class.
    registration.field("url", url, SnFieldKindExposedField);
    registration.field("repeatS", repeatS, SnFieldKindExposedField);
    registration.field("repeatT", repeatT, SnFieldKindExposedField);
    registration.field("image", image, SnFieldKindExposedField);
    registration.field("alpha", alpha, SnFieldKindExposedField);
    registration.field("alphaColor", alphaColor, SnFieldKindExposedField);
}

bool SnImage::mayLoad(const GTraversal& t) const
{
    return t.loadingAllowed;
}

void SnImage::ImageReplaced()
{
    // With equal sizes the texture and definedFlag stay, and this mark alone brings the new pixels
    // in at the next drawing. A 256 x 128 picture after a 256 x 256 one releases the texture.
    imageChanged = true;
    const GTexture* texture = textureHandle.get();
    std::lock_guard<std::recursive_mutex> lock(image.getMutex());
    const Image& picture = image.getValue();
    const bool sameSize = texture && picture.width > 0 && picture.height > 0 &&
        picture.width == texture->imageWidth && picture.height == texture->imageHeight;
    if (!sameSize) {
        statusFlags &= ~definedFlag;
        ReleaseTexture();
    }
}

void SnImage::SendImageEvent()
{
    image.setFlags(SnField::changed);
    // mayNotify is lowered while the event is out, so a route that leads back here finds it down
    // and does not send again.
    if (image.getConnections() && (image.getFlags() & SnField::mayNotify)) {
        image.clearFlags(SnField::mayNotify);
        image.OnTrigger();
        image.setFlags(SnField::mayNotify);
    }
}

bool SnImage::ApplyAlpha()
{
    // A default alpha leaves the pixels alone, and the false answer tells OnFieldChanged that no
    // event is due.
    if (alpha.isDefaultValue())
        return false;
    // Keeps the rewrite quiet; the callers send one event once everything is done.
    SnSilentAssignment quiet(image);
    if (alphaColor.isDefaultValue())
        return image.setAlpha(alpha.getValue());
    const Point3<float> key = alphaColor.getValue();
    const float keyColour[3] = {key.x, key.y, key.z};
    return image.setAlpha(keyColour, alpha.getValue());
}

int SnImage::OnFieldChanged(SnField* field)
{
    setRedraw();
    if (field == &isLoaded || field == &isFlipped)
        return 0;
    if (field == &alpha || field == &alphaColor) {
        // Before a load there are no pixels to rewrite; the Define that reads the file applies
        // alpha itself.
        if (isDefined() && ApplyAlpha()) {
            imageChanged = true;
            SendImageEvent();
        }
        return SnTexture::OnFieldChanged(field);
    }
    if (field == &image) {
        ImageReplaced();
        return SnTexture::OnFieldChanged(field);
    }
    if (field == &url || field == &parameter) {
        // The next Do then finds the node undefined and loads again; UseFile releases the old
        // texture when the new file is at hand.
        statusFlags &= ~definedFlag;
        ResetRequest();
    }
    return SnTexture::OnFieldChanged(field);
}

// ---- Definitions ----

int SnImage::Define(GglRenderTraversal& t, SnSFImage* picture)
{
    // Set whatever the upload answers. With imageChanged cleared as well, a failed upload is not
    // repeated at each drawing but waits for new pixels.
    statusFlags |= definedFlag;
    const int answer = SnTexture::Define(t, picture);
    imageChanged = false;
    return answer;
}

int SnImage::Define(GglRenderTraversal& t, const char* path, const char* url, GFileFormat format,
                    bool noShare)
{
    // The cast selects the overload that reads the file. Nothing is uploaded here: the read leaves
    // imageChanged set for a later drawing.
    return Define(static_cast<GTraversal&>(t), path, url, format, noShare, nullptr);
}

int SnImage::Define(GTraversal& t, const char* path, const char*, GFileFormat format, bool, GImage*)
{
    int status;
    {
        // One event for the read and the alpha rewrite together.
        SnSilentAssignment quiet(image);
        status = ReadImageFile(path, format, t, "Image", image);
    }
    if (status < 0) {
        // A failed read counts as defined too; otherwise each drawing would try the same file
        // again.
        statusFlags |= definedFlag;
        return status;
    }
    // Alpha is worked in before the event, so receivers see the final pixels.
    ApplyAlpha();
    ImageReplaced();
    SendImageEvent();
    // Must come after ImageReplaced, which clears the flag when the size is new. Left cleared, it
    // would make the next drawing load the file again.
    statusFlags |= definedFlag;
    return 1;
}

// ---- Loading ----

SnSFImage* SnImage::getImage(GglRenderTraversal& t)
{
    return getImage(static_cast<GTraversal&>(t));
}

SnSFImage* SnImage::getImage(GTraversal& t)
{
    // Loads on demand, so a picture can be asked for without its node ever being drawn. A failed
    // read also sets definedFlag, so a caller must still check the pixels, as
    // SnScaledImage::Source does.
    if (!isDefined() && mayLoad(t))
        Load(t);
    return isDefined() ? &image : nullptr;
}

// The Image's road: the file is read on the calling thread. A read that was made ends the run,
// failed or not (the node is loaded either way); a cancelled request stays as it is.
class SnImage::UrlLoad final : public GUrlLoad {
public:
    UrlLoad(SnImage& node, GTraversal& t)
        : GUrlLoad(node.fileRef, node.url.getNum(), t.requestsStarted, t.getReporter()), node(node),
          t(t)
    {
        kind = "Image";
        countedWaits = kCountLoading | kCountPending;
    }

private:
    int SetUp() override
    {
        TakeHomeUrl(ref, t);
        Poco::Timestamp stamp(0);
        const char* parentUrl = t.GetUrl(stamp);
        std::time_t modified = 0;
        // The node's own modification time, where it has one, replaces the stamp given to GetUrl.
        if (node.GetLastModified(modified))
            stamp = Poco::Timestamp::fromEpochTime(modified);
        int flags = node.RequestFlags(t);
        GString value;
        if (node.parameter.GetParameter("stream", value))
            flags |= kImageStreamFlag;
        // An index past the list, as with an empty url field, gives an empty entry instead of
        // reading beyond the end.
        const GString entry = index < urlCount ? node.url[index] : GString();
        return ref.Load(ref.baseUrl.c_str(), entry.c_str(), parentUrl, "ImageTexture", flags,
                        t.player, index, stamp, t.getReporter(), t.WorldFile());
    }
    int UseFile() override
    {
        // Cleared and released before the read, so a file that fails does not leave the previous
        // picture's texture in use.
        node.statusFlags &= ~definedFlag;
        node.ReleaseTexture();
        const GString fileUrl = ref.GetUrl();
        const GString localFile = ref.GetLocalFile();
        const int answer = node.Define(t, localFile.c_str(), fileUrl.c_str(), ref.GetLocalFileFmt(),
                                       NeverShared(fileUrl), nullptr);
        ref.Release(true);
        // Written after Release, so the state that remains is the outcome of the read.
        ref.state = answer > 0 ? kFileProcessed : kFileUnusable;
        // Failed definitions are counted as well; the argument is true for a failure.
        if (IBrowserContext* player = t.player)
            player->CountTextureDefinition(answer <= 0);
        Finish(1);
        return ref.state;
    }
    void Cancelled() override { Finish(0); }

    SnImage& node;
    GTraversal& t;
};

int SnImage::Load(GTraversal& t)
{
    // The loader lives for this one run only; what must last between calls is kept in the node's
    // fileRef.
    return UrlLoad(*this, t).Run();
}

// ---- Drawing ----

int SnImage::DefineWhenPending(GglRenderTraversal& t)
{
    if (!isDefined() && mayLoad(t))
        Load(t);
    // Pixels routed into "image" need no load to be drawn.
    if (!isDefined() && !imageChanged)
        return 0;
    if (imageChanged) {
        imageChanged = false;
        Define(t, &image);
    }
    // Says only that there was content or pixels to work with. An upload that failed shows in
    // textureHandle, which Apply tests for itself.
    return 1;
}

int SnImage::Do(GglRenderTraversal& t)
{
    return DefineWhenPending(t);
}

int SnImage::Apply(GglRenderTraversal& t)
{
    // Noted before Do, which may load and upload. Only a texture that was already good, with no
    // newer pixels waiting, goes without applyDefinedNow in the answer.
    const bool had = textureHandle && textureHandle->Ok() && !imageChanged;
    // Cheap once loaded; a scaled image follows the window size here.
    Do(t);
    if (!textureHandle || !textureHandle->Ok()) {
        // Keeps a texture bound for something else from showing on this shape.
        DisableTexturing(t);
        return 0;
    }
    const int answer = SnTexture::Apply(t, repeatS.getValue(), repeatT.getValue(),
                                        (statusFlags & alphaFlag) != 0, t.blending);
    return had ? answer : answer | applyDefinedNow;
}

// ---- ScaledImage ----

SN_NODE_IMPLEMENT(SnScaledImage, SnImage)

SnScaledImage::SnScaledImage() : scaleFactor(1, 1)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registerImageFields(registration);
    registration.field("srcImage", srcImage, SnFieldKindExposedField);
    // The mode names belong to the class's table; the field and its default both read them.
    if (registration.declares()) {
        static const char* const modes[] = {"NONE", "TO_WINDOW", "TO_SIZE", "BY_FACTOR"};
        // A mode's value is its place in the list, so TO_SIZE is stored as 2.
        for (int i = 0; i < 4; ++i)
            registration.data()->addEnumValue("scale", modes[i], i);
    }
    int count = 0;
    const int* values = nullptr;
    const GName* names = nullptr;
    // Read back from the class's table, so an instance that declares nothing gets the names too.
    if (registration.data()->getEnumData("scale", count, values, names))
        scale.setEnumData(count, values, names);
    registration.field("scale", scale, SnFieldKindExposedField);
    registration.field("scaleFactor", scaleFactor, SnFieldKindExposedField);
    registration.field("filter", filter, SnFieldKindExposedField);
    addMetadataField(registration);
    // Has to follow the registration of "scale", because the default value is reached through the
    // entry of that field.
    if (registration.declares()) {
        const int index = registration.data()->getFieldIndex("scale");
        SnFieldEntry* entry = index >= 0 ? registration.data()->getEntry(index) : nullptr;
        if (entry && entry->defaultValue)
            static_cast<SnSFEnum*>(entry->defaultValue)->setEnumData(count, values, names);
    }
    clearFlags(interfaceFixed);
}

int SnScaledImage::OnFieldChanged(SnField* field)
{
    // Only the flag is cleared; the resampling waits for the next Do, and ImageReplaced then
    // decides by size whether the texture can stay.
    if (isDefined() &&
        (field == &scale || field == &scaleFactor || field == &srcImage || field == &filter))
        statusFlags &= ~definedFlag;
    return SnImage::OnFieldChanged(field);
}

void SnScaledImage::ScaledSize(int w, int h, int windowWidth, int windowHeight, int& width,
                               int& height) const
{
    // The factor is a world value: every product is converted through a range check (the
    // picture's own size cap refuses what is still too large).
    const Point2d<float> f = scaleFactor.getValue();
    // In scaleToSize the factor is the size itself; otherwise it multiplies the source or the
    // window. With scaleFactor (64, 0) on a 200 x 100 source, scaleToSize gives 64 x 0, and the
    // last step turns that into 64 x 32; two zeros stay 0 x 0. That step divides by h or w, so
    // both must be above 0, which is why Source turns away a picture without a size.
    switch (scale.getValue()) {
    case scaleToSize:
        width = ClampToInt<int>(f.x);
        height = ClampToInt<int>(f.y);
        break;
    case scaleByFactor:
        width = ClampToInt<int>(float(w) * f.x);
        height = ClampToInt<int>(float(h) * f.y);
        break;
    case scaleToWindow:
        width = ClampToInt<int>(float(windowWidth) * f.x);
        height = ClampToInt<int>(float(windowHeight) * f.y);
        break;
    default:
        width = w;
        height = h;
        break;
    }
    // A zero side keeps the source's aspect ratio.
    if (width == 0)
        width = ClampToInt<int>(float(w) / float(h) * float(height));
    else if (height == 0)
        height = ClampToInt<int>(float(h) / float(w) * float(width));
}

template <class Traversal> SnSFImage* SnScaledImage::Source(Traversal& t)
{
    SnNode* node = srcImage.getValue();
    SnSFImage* picture = nullptr;
    // A node cannot scale its own picture into itself.
    if (!node || node == this)
        return nullptr;
    // An image node is loaded here if it has to be; a pixel texture already holds its pixels in a
    // field.
    if (node->IsA(SnImage::info))
        picture = static_cast<SnImage*>(node)->getImage(t);
    else if (node->IsA(SnPixelTexture::info))
        picture = &static_cast<SnPixelTexture*>(node)->image;
    if (!picture)
        return nullptr;
    // Covers this test only. Callers lock the returned field again before they read its size or
    // pixels.
    std::lock_guard<std::recursive_mutex> lock(picture->getMutex());
    return Usable(picture->getValue()) ? picture : nullptr;
}

void SnScaledImage::Resample(SnSFImage& source, int width, int height)
{
    bool changed;
    {
        // Held while setScaled reads, as from refers into the source. The block ends before the
        // event goes out, so routes do not run under this lock.
        std::lock_guard<std::recursive_mutex> lock(source.getMutex());
        const Image& from = source.getValue();
        SnSilentAssignment quiet(image);
        changed = image.setScaled(width, height, from.width, from.height, from.components,
                                  from.pixels, 0);
    }
    if (changed) {
        ApplyAlpha();
        ImageReplaced();
        SendImageEvent();
    }
    // Set even when setScaled changed nothing, and after ImageReplaced, which may have cleared it.
    statusFlags |= definedFlag;
}

int SnScaledImage::Do(GglRenderTraversal& t)
{
    const bool loaded = isDefined();
    // A defined node in a mode other than scaleToWindow keeps its picture until OnFieldChanged
    // clears the flag; scaleToWindow is worked out again at each Do.
    if (!(loaded && scale.getValue() != scaleToWindow) && srcImage.getValue()) {
        SnSFImage* source = Source(t);
        // The source may still be loading; the node stays as it is and the next Do asks again.
        if (!source)
            return 0;
        int w, h;
        {
            std::lock_guard<std::recursive_mutex> lock(source->getMutex());
            w = source->getValue().width;
            h = source->getValue().height;
        }
        const int windowWidth = t.renderState ? t.renderState->renderWidth : 0;
        const int windowHeight = t.renderState ? t.renderState->renderHeight : 0;
        int width, height;
        ScaledSize(w, h, windowWidth, windowHeight, width, height);
        bool sameSize;
        {
            std::lock_guard<std::recursive_mutex> lock(image.getMutex());
            sameSize = width == image.getValue().width && height == image.getValue().height;
        }
        // Spares the work while the window keeps its size: at 800 x 600 with factors of 0.5 the
        // picture stays 400 x 300 and is not resampled.
        if (!(loaded && sameSize))
            Resample(*source, width, height);
    }
    // After a resampling definedFlag is set, so this only uploads. Without a srcImage it loads url
    // as a plain Image does.
    return DefineWhenPending(t);
}

int SnScaledImage::ApplyScale(GTraversal& t)
{
    if (isDefined() && scale.getValue() != scaleToWindow)
        return 1;
    if (!srcImage.getValue())
        return 1;
    SnSFImage* source = Source(t);
    if (!source)
        return 0;
    // No window size is at hand here, so this mode is left to Do; -1 sets it apart from a source
    // that is not ready, which gives 0.
    if (scale.getValue() == scaleToWindow)
        return -1;
    int w, h;
    {
        std::lock_guard<std::recursive_mutex> lock(source->getMutex());
        w = source->getValue().width;
        h = source->getValue().height;
    }
    int width, height;
    ScaledSize(w, h, 0, 0, width, height);
    Resample(*source, width, height);
    return 1;
}

int SnScaledImage::Define(GglRenderTraversal& t, SnSFImage* picture)
{
    const int answer = SnImage::Define(t, picture);
    ApplyScale(t);
    return answer;
}

int SnScaledImage::Define(GglRenderTraversal& t, const char* path, const char* url,
                          GFileFormat format, bool noShare)
{
    const int answer =
        SnImage::Define(static_cast<GTraversal&>(t), path, url, format, noShare, nullptr);
    ApplyScale(t);
    return answer;
}

int SnScaledImage::Define(GTraversal& t, const char* path, const char* url, GFileFormat format,
                          bool noShare)
{
    // As in the other two versions, the answer is the base class's own; what ApplyScale returns is
    // not passed on.
    const int answer = SnImage::Define(t, path, url, format, noShare, nullptr);
    ApplyScale(t);
    return answer;
}
