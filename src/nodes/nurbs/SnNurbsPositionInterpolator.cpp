/*
 * Turns each incoming fraction into a point on a B-spline curve. OnEvaluate checks the fields if
 * they changed since the last check, maps the fraction into the usable knot range, has CurvePoint
 * store the point in value and sends it. The verified and invalid flags carry the outcome of the
 * check from one fraction to the next, so it is not repeated while the fields stay the same.
 */
#include "nodes/nurbs/SnNurbsPositionInterpolator.h"

#include <algorithm>

#include "base/GReporter.h"
#include "geometry/NurbsBasis.h"
#include "nodes/nurbs/NurbsChecks.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnNurbsPositionInterpolator, SnInterpolatorNode)

SnNurbsPositionInterpolator::SnNurbsPositionInterpolator()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    addMetadataField(r);
    r.field("dimension", dimension, SnFieldKindExposedField);
    r.field("knot", knot, SnFieldKindExposedField);
    r.field("order", order, SnFieldKindExposedField);
    r.field("fractionAbsolute", fractionAbsolute, SnFieldKindExposedField);
    r.field("keyWeight", keyWeight, SnFieldKindExposedField);
    r.field("keyValue", keyValue, SnFieldKindExposedField);
    r.eventIn("set_fraction", SN_FIELD_HANDLER(SnInterpolatorNode::set_fraction), &SnSFFloat::info,
              SnSFFloatClass);
    r.field("value", value, SnFieldKindEventOut);
}

bool SnNurbsPositionInterpolator::Verify(GReporter* reporter)
{
    // Both flags are set first, so each early return below leaves the node marked as checked and
    // invalid; only the end of the method clears invalid.
    verified = true;
    invalid = true;
    const int n = keyValue.getNum();
    const int k = order.getValue();
    if (!NurbsChecks::orderSupported(k)) {
        if (reporter)
            reporter->Error("NurbsPositionInterpolator: Unsupported order");
        return false;
    }
    // An empty keyValue fails without a message, while 2 values with order 3 are reported.
    if (n < 2 || n < k) {
        if (reporter && n > 0)
            reporter->Error("NurbsPositionInterpolator: %d key values are too few for order %d", n,
                            k);
        return false;
    }
    // A curve of 4 points and order 3 needs 4 + 3 = 7 knots. A list of another length is replaced
    // inside the field itself, and the check below then runs on the new list.
    if (knot.getNum() != n + k) {
        NurbsChecks::reportKnotLength(reporter, "NurbsPositionInterpolator", knot.getNum(), n + k,
                                      true);
        NurbsChecks::fillDefaultKnots(knot, n, k);
    }
    if (NurbsChecks::firstDecreasingKnot(knot.getValues(), knot.getNum()) >= 0) {
        if (reporter)
            reporter->Error("NurbsCurve: not increasing elements!");
        return false;
    }
    const int w = keyWeight.getNum();
    if (w != 0 && w != n) {
        if (reporter)
            reporter->Error("NurbsPositionInterpolator: Bad length of keyWeight");
        return false;
    }
    if (const int bad = NurbsChecks::firstBadWeight(keyWeight.getValues(), w); bad >= 0) {
        if (reporter)
            reporter->Error("NurbsPositionInterpolator: keyWeight[%i] is %g, weights must be "
                            "above 0",
                            bad, double(keyWeight[bad]));
        return false;
    }
    invalid = false;
    return true;
}

int SnNurbsPositionInterpolator::CurvePoint(int n, int p, const float* knots, const float* points,
                                            const float* weights, float u)
{
    // n counts the points; at the very end, where subtracting 1e-7 changes nothing, the last
    // span still applies.
    const int span = std::min(FindSpan(n - 1, p, u, knots), n - 1);
    float N[maxNurbsOrder];
    BasisFuns(span, u, p, knots, N);
    Point3<float> sum(0, 0, 0);
    // Without weights the divisor stays 1 and the sum passes unchanged.
    float weight = weights ? 0.0f : 1.0f;
    for (int j = 0; j <= p; ++j) {
        // Only p + 1 points act on a span: with p 2 and span 4 these are points 2, 3 and 4.
        const int i = span - p + j;
        sum += Point3<float>(points[3 * i], points[3 * i + 1], points[3 * i + 2]) * N[j];
        if (weights)
            weight += N[j] * weights[i];
    }
    value.editValue() = sum * (1.0f / weight);
    return 1;
}

int SnNurbsPositionInterpolator::OnEvaluate(float fraction)
{
    if (!verified)
        Verify(NurbsChecks::reporterOf(*this));
    if (invalid)
        return 0;
    Evaluation evaluation(*this);
    const int n = keyValue.getNum();
    const int p = order.getValue() - 1;
    const float* U = knot.getValues();
    // The curve is defined between knots p and n. For 4 points of order 3 and knots 0 0 0 1 2 2 2
    // that is U[2] = 0 to U[4] = 2, so a relative fraction of 0.25 gives u = 0.5.
    const float start = U[p], end = U[n];
    float u = fractionAbsolute.getValue() ? fraction : start + (end - start) * fraction;
    if (!(u >= start))  // NaN too
        u = start;
    if (u >= end)
        u = end - 1e-7f;
    CurvePoint(n, p, U, &keyValue.getValues()[0].x,
               keyWeight.getNum() > 0 ? keyWeight.getValues() : nullptr, u);
    sendBlended(value);
    return 1;
}

int SnNurbsPositionInterpolator::OnFieldChanged(SnField* field)
{
    // value is the output and has no part in the checks, so a change to it leaves their result
    // standing.
    if (field != &value)
        verified = false;
    return SnInterpolatorNode::OnFieldChanged(field);
}
