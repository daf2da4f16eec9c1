/*
 * Maps a fraction event to two neighbouring value indices and a blend factor for the interpolator
 * nodes. set_fraction hands the number to the concrete class's OnEvaluate, which picks one of the
 * two findKey searches and sends a blended result through sendBlended.
 */
#include "nodes/animation/SnInterpolatorNode.h"

#include <cmath>

#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnSFNumber.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnInterpolatorNode, SnChildNode)

SnInterpolatorNode::SnInterpolatorNode()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    addMetadataField(registration);
    registration.field("key", key, SnFieldKindExposedField);
}

void SnInterpolatorNode::registerFields(SnFieldRegistration& registration, SnField& keyValue,
                                        SnField& value, SnFieldType valueKind)
{
    registration.eventIn("set_fraction", SN_FIELD_HANDLER(SnInterpolatorNode::set_fraction),
                         &SnSFFloat::info, SnSFFloatClass);
    registration.field("key", key, SnFieldKindExposedField);
    registration.field("keyValue", keyValue, SnFieldKindExposedField);
    registration.field("value", value, valueKind);
    addMetadataField(registration);
}

void SnInterpolatorNode::set_fraction(SnField* value)
{
    if (evaluationDepth > 0 || !value || value->getFieldType() != SnSFFloatClass)
        return;
    OnEvaluate(static_cast<SnSFFloat*>(value)->getValue());
}

// With keys 0, 0.25 and 1, a fraction of 0.5 gives lower 1, upper 2 and t = 0.25 / 0.75, about
// 0.33.
int SnInterpolatorNode::findKey(float fraction, int n, const float* k, int& lower, int& upper,
                                float& t)
{
    t = 0;
    if (fraction <= k[0]) {
        lower = upper = 0;
        return 0;
    }
    if (n == 1 || fraction >= k[n - 1]) {
        lower = upper = n - 1;
        return 2;
    }
    // next stays lo + 1, so the loop ends once lo and hi are neighbours, and mid lies strictly
    // between them until then.
    int lo = 0, hi = n - 1, next = 1;
    while (next < hi) {
        const int mid = (lo + hi) / 2;
        if (k[mid] > fraction) {
            hi = mid;
        } else if (fraction > k[mid]) {
            lo = mid;
            next = mid + 1;
        } else {
            // Equal, or a NaN fraction that compares neither way.
            lower = upper = mid;
            return 2;
        }
    }
    lower = lo;
    upper = lo + 1;
    const float span = k[lo + 1] - k[lo];
    if (span > 0)  // only a key list out of order gets here without a positive span
        t = (fraction - k[lo]) / span;
    return 1;
}

int SnInterpolatorNode::findKey(float fraction, int n, int& lower, int& upper, float& t)
{
    t = 0;
    if (std::isnan(fraction)) {
        // Without this test a NaN would fail both comparisons below and be clamped to the last
        // value; the index -1 makes the evaluators send nothing.
        lower = upper = -1;
        return 0;
    }
    // Five values and a fraction of 0.3 give s = 1.2, hence lower 1, upper 2 and t = 0.2; -0.3
    // gives the same.
    float s = float(n - 1) * fraction;
    if (s < 0)
        s = -s;
    if (s < float(n - 1)) {
        t = float(std::fmod(double(s), 1.0));
        lower = int(s);
        upper = lower + 1;
        return upper;
    }
    lower = upper = n - 1;
    return 0;
}

void SnInterpolatorNode::sendBlended(SnField& output)
{
    output.setFlags(SnField::changed);
    if (!output.getConnections() || !(output.getFlags() & SnField::mayNotify))
        return;
    // While the routes fire, the cleared flag makes a nested call for the same output stop at the
    // test above.
    output.clearFlags(SnField::mayNotify);
    output.OnTrigger();
    output.setFlags(SnField::mayNotify);
}
