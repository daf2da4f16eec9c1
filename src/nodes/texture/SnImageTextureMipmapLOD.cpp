#include "nodes/texture/SnImageTextureMipmapLOD.h"

#include <algorithm>
#include <cmath>

#include "base/GReporter.h"
#include "base/GString.h"
#include "render/GCamera.h"
#include "render/GMatrixStack.h"
#include "render/GglRenderTraversal.h"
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
        for (int i = 0; i + 1 < r; ++i)
            if (range[i] > d && d >= range[i + 1]) {
                level = i + 1;
                break;
            }
        if (d < range[r - 1])
            level = n - 1;
        return std::min(level, n - 1);
    }
    const Point3<float> world = placed ? placed->transformation * c : c;
    float d = (world - *viewer).Length();
    if (scaled)
        d = d / t.distanceScale;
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
    rangeChecked = true;
    const int r = range.getNum();
    int i = 0;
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
    if (level != loadedLevel) {
        if (level < loadedLevel) {
            levelStep = 2;
        } else if (level == 0) {
            levelStep = 0;
        } else {
            // Finer levels are fetched one at a time.
            level = std::min(level, loadedLevel + 1);
            levelStep = 1;
        }
        if (!textureHandle || !textureHandle->Ok()) {
            level = 0;
            levelStep = 0;
        }
        switch (state) {
        case kFileSetUp:
            requestedLevel = level;
            break;
        case kFileNothing:
        case kFileGivenUp:
            return 0;
        case kFileProcessed:
            if (level != requestedLevel || !isDefined()) {
                requestedLevel = level;
                ResetRequest();
            }
            break;
        default:
            break;  // the running request finishes first
        }
    }
    if (fileRef.state == kFileSetUp)
        fileRef.urlIndex = std::clamp(requestedLevel, 0, n - 1);
    const int answer = Load(t);
    if (fileRef.state == kFileProcessed || fileRef.state == kFileUnusable ||
        fileRef.state == kFileFailed)
        loadedLevel = requestedLevel;
    return answer;
}

int SnImageTextureMipmapLOD::Apply(GglRenderTraversal& t)
{
    int defined = 0;
    if (!textureHandle || !textureHandle->Ok()) {
        ++unloadedApplyCount;
        defined = applyDefinedNow;
    }
    Define(t);
    return SnTexture::Apply(t, repeatS.getValue(), repeatT.getValue(),
                            (statusFlags & alphaFlag) != 0, t.blending) |
        defined;
}
