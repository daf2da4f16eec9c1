/*
 * Keeps one texture whose picture is replaced as the wanted level changes. Each Apply runs Define,
 * which compares the answer of ChooseLevel with loadedLevel, writes requestedLevel and lets
 * UrlLoad advance the single request held in fileRef. UrlLoad::UseFile then makes the texture and
 * copies requestedLevel to loadedLevel, which the next drawing compares again. The order matters:
 * requestedLevel becomes the request's urlIndex only while the state is kFileSetUp, so a new level
 * has to wait for that state or reset the request.
 */
#include "nodes/texture/SnImageTextureMipmapLOD.h"

#include <algorithm>
#include <cmath>

#include "base/GReporter.h"
#include "base/GString.h"
#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GglRenderTraversal.h"
#include "resources/GUrlLoad.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnImageTextureMipmapLOD, SnImageTexture)

SnImageTextureMipmapLOD::SnImageTextureMipmapLOD() : maxSize(-1, -1)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("repeatS", repeatS, SnFieldKindExposedField);
    registration.field("repeatT", repeatT, SnFieldKindExposedField);
    registration.field("url", url, SnFieldKindExposedField);
    registration.field("center", center, SnFieldKindExposedField);
    registration.field("range", range, SnFieldKindExposedField);
    registration.field("maxSize", maxSize, SnFieldKindExposedField);
    registration.eventIn("set_lod", SN_FIELD_HANDLER(SnTexture::set_lod), &SnSFInt32::info,
                         SnSFInt32Class);
    registration.eventIn("set_priority", SN_FIELD_HANDLER(SnTexture::set_priority),
                         &SnSFFloat::info, SnSFFloatClass);
    registration.eventIn("set_unload", SN_FIELD_HANDLER(SnImageTexture::set_unload),
                         &SnSFBool::info, SnSFBoolClass);
    registration.field("isLoaded", isLoaded, SnFieldKindEventOut);
    registration.field("isFlipped", isFlipped, SnFieldKindEventOut);
    registration.field("size", size, SnFieldKindEventOut);
    registration.field("aspect", aspect, SnFieldKindEventOut);
    addMetadataField(registration);
    clearFlags(interfaceFixed);
}

int SnImageTextureMipmapLOD::ChooseLevel(GglRenderTraversal& t, int n) const
{
    const GCamera* camera = t.camera;
    // A separate viewpoint in t.lodViewer goes before the camera's position; with neither there is
    // no distance and level 0 is chosen.
    const Point3<float>* viewer = t.lodViewer ? t.lodViewer : camera ? &camera->position : nullptr;
    if (!viewer || n <= 0)
        return 0;
    GMatrixStack* placed = GMatrixStack::Current(t);
    const bool scaled = t.distanceScaled && t.distanceScale > 0;
    const Point3<float> c = center.getValue();
    const int r = range.getNum();
    if (r > 0) {
        float d;
        if (placed) {
            // The viewer is brought into the node's own coordinates, where "center" is given.
            const Matrix& inverse = placed->GetInverse();
            d = (c - inverse * *viewer).Length();
            if (scaled)
                d = d * inverse.ScaleFactor() / t.distanceScale;
        } else {
            d = (c - *viewer).Length();
            if (scaled)
                d = d / t.distanceScale;
        }
        // Thresholds are decreasing distances: d >= range[0] is level 0.
        int level = 0;
        // With range 50 20 5 and d = 30 the first pair matches (50 > 30 and 30 >= 20), so the
        // level is 1; d = 10 matches the second pair and gives 2.
        for (int i = 0; i + 1 < r; ++i)
            if (range[i] > d && d >= range[i + 1]) {
                level = i + 1;
                break;
            }
        // Nearer than the last threshold means the last "url" entry, however many thresholds there
        // are: range 50 20 5 with four entries gives level 3 at d = 3.
        if (d < range[r - 1])
            level = n - 1;
        // More thresholds than "url" entries could give a level past the end of the list.
        return std::min(level, n - 1);
    }
    const Point3<float> world = placed ? placed->transformation * c : c;
    float d = (world - *viewer).Length();
    if (scaled)
        d = d / t.distanceScale;
    // Without a camera, or with a far distance of 0, the spread is 0 and level 0 is chosen.
    const double far = camera ? camera->zFar : 0;
    const double spread = far > 0 ? double(d) / far * (n - 1) : 0;
    // Clamped before the conversion: a huge, NaN or infinite spread has no int value.
    if (!(spread >= 0) || !std::isfinite(spread))
        return 0;
    return spread >= n - 1 ? n - 1 : int(spread);
}

int SnImageTextureMipmapLOD::OnFieldChanged(SnField* field)
{
    if (field == &range)
        rangeChecked = false;
    return SnImageTexture::OnFieldChanged(field);
}

void SnImageTextureMipmapLOD::CheckRange(GglRenderTraversal& t)
{
    if (rangeChecked)
        return;
    // Set before the scan, so a value is examined once, whether it passes, is reported or finds no
    // reporter.
    rangeChecked = true;
    const int r = range.getNum();
    int i = 0;
    // Stops at the first pair that does not strictly decrease. For 50 50 10 that is i = 0, so
    // entries 0 and 1 are named; an empty list or a single threshold passes.
    while (i + 1 < r && range[i] > range[i + 1])
        ++i;
    if (i + 1 >= r)
        return;
    GReporter* reporter = t.getReporter();
    if (!reporter)
        return;
    GString values;
    range.get(values);
    reporter->Warning("ImageTextureMipmapLOD: range %s does not decrease (entry %d is %g, entry "
                      "%d is %g); the levels between are never chosen",
                      values.c_str(), i, double(range[i]), i + 1, double(range[i + 1]));
}

int SnImageTextureMipmapLOD::Define(GglRenderTraversal& t)
{
    CheckRange(t);
    RefreshState();
    const int state = fileRef.state;
    const int n = url.getNum();
    if (n == 0)
        return 0;
    int level = ChooseLevel(t, n);
    // loadedLevel starts at -1, so the first drawing with a "url" always enters here.
    if (level != loadedLevel) {
        // With level 3 loaded and 1 wanted, 1 is requested directly; with level 0 loaded and 3
        // wanted, the request is for 1. Level 0 can exceed loadedLevel only while that is still
        // -1.
        if (level < loadedLevel) {
            levelStep = 2;
        } else if (level == 0) {
            levelStep = 0;
        } else {
            // Finer levels are fetched one at a time.
            level = std::min(level, loadedLevel + 1);
            levelStep = 1;
        }
        // Until there is a usable texture the request is for level 0, whatever the distance asks
        // for.
        if (!textureHandle || !textureHandle->Ok()) {
            level = 0;
            levelStep = 0;
        }
        // A running request finishes first.
        if (state == kFileNothing || state == kFileGivenUp)
            return 0;
        // A request in this state has its urlIndex set below, so changing the number is enough. A
        // processed one must be reset first, and only for another level or an undefined texture;
        // otherwise the same level would be requested again at every drawing.
        if (state == kFileSetUp) {
            requestedLevel = level;
        } else if (state == kFileProcessed && (level != requestedLevel || !isDefined())) {
            requestedLevel = level;
            ResetRequest();
        }
    }
    // The state is read afresh because ResetRequest may have changed it. The clamp covers a "url"
    // that has become shorter since requestedLevel was chosen.
    if (fileRef.state == kFileSetUp)
        fileRef.urlIndex = std::clamp(requestedLevel, 0, n - 1);
    return Load(t);
}

// The levels' road: one request per level, never shared by URL. A failed level other than the
// first stays failed (the texture keeps what it shows); a failed first level gives up.
class SnImageTextureMipmapLOD::UrlLoad final : public GUrlLoad {
public:
    UrlLoad(SnImageTextureMipmapLOD& node, GglRenderTraversal& t)
        : GUrlLoad(node.fileRef, node.url.getNum(), t.requestsStarted, t.getReporter()), node(node),
          t(t)
    {
        kind = "ImageTextureMipmapLOD";
    }

private:
    int SetUp() override
    {
        Request r;
        const int state = node.SetUpRequest(t, r);
        // An answer within these states is already the request's state and is handed on; only
        // otherwise is r used to start the load.
        if (state >= kFileNothing && state <= kFileLocal)
            return state;
        const GFile* file = ref.GetFile();
        // The resource manager takes files with a URL whose priority is below kUrgentPriority; the
        // rest are loaded by LoadHere.
        if (r.manager && t.loadingAllowed && node.UseResourceManager() && file &&
            !file->url.isEmpty() && node.priority.getValue() < kUrgentPriority)
            return r.manager->Add(&ref, node.priority.getValue());
        // A coarser level loads here too: left waiting, a local file would never load and the
        // texture would never step down.
        return node.LoadHere(t, r);
    }
    void Failed() override
    {
        if (index != 0)
            Finish(0);
        else
            GiveUp(true);
    }
    int UseFile() override
    {
        // The answer stays kFileLocal, so the texture is left for a later drawing to make.
        if (BudgetSpent(t)) {
            ref.ReleaseResoureManager(true);
            return kFileLocal;
        }
        const GString fileUrl = ref.GetUrl();
        auto* file = dynamic_cast<GImageFile*>(ref.GetFile());
        // The reference keeps the file alive while DefineFromRequest and Settle work with the
        // plain pointer.
        Ref<GFile> hold(file);
        const int answer = node.DefineFromRequest(t, file, fileUrl, NeverShared(fileUrl), false);
        node.Settle(t, answer, file, fileUrl);
        // Define measures the next step from this number.
        node.loadedLevel = node.requestedLevel;
        return ref.state;
    }
    int Processed() override
    {
        // The request is done but the node is no longer defined, so its texture is made again,
        // from the decoded pixels if the file still holds them and otherwise with a null image and
        // the local file's name.
        if (!node.isDefined()) {
            auto* file = dynamic_cast<GImageFile*>(ref.GetFile());
            GImage* picture = file && file->pictureProcessed && file->picture.image.pixels
                ? &file->picture
                : nullptr;
            if (node.SnTexture::Define(t, ref.GetLocalFile().c_str(), ref.GetUrl().c_str(),
                                       ref.GetLocalFileFmt(), false, picture) > 0)
                node.SendLoaded(true);
        }
        return kFileProcessed;
    }
    void GaveUp(bool, int) override
    {
        node.statusFlags |= definedFlag;
        node.SendLoaded(false);
    }

    SnImageTextureMipmapLOD& node;
    GglRenderTraversal& t;
};

int SnImageTextureMipmapLOD::Load(GglRenderTraversal& t)
{
    // The machine lives for this one call; what must last between drawings is kept in the node.
    return UrlLoad(*this, t).Run();
}

int SnImageTextureMipmapLOD::Apply(GglRenderTraversal& t)
{
    int defined = 0;
    // Tested before Define, which may make the texture usable, so that the answer can still say it
    // was defined in this call.
    if (!textureHandle || !textureHandle->Ok()) {
        ++unloadedApplyCount;
        defined = applyDefinedNow;
    }
    // Runs even when the node is defined, because the viewer may have moved to another level's
    // distance.
    Define(t);
    return SnTexture::Apply(t, repeatS.getValue(), repeatT.getValue(),
                            (statusFlags & alphaFlag) != 0, t.blending) |
        defined;
}
