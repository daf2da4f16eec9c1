/*
 * Places a flat layer as a fraction of its parent's rectangle and gives it a camera volume in
 * pixels or in layer units; drawing and picking are left to the base class.
 */
#include "nodes/layers/SnLayer2D.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnLayer2D, SnLayerGroup)

SnLayer2D::SnLayer2D()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerChildEvents(r);
    registerChildrenField(r);
    r.field("size", size, SnFieldKindExposedField);
    r.field("background", background, SnFieldKindExposedField);
    r.field("viewport", viewport, SnFieldKindExposedField);
    r.field("translation", translation, SnFieldKindExposedField);
    r.field("pixelMetric", pixelMetric, SnFieldKindExposedField);
    r.field("aspectMode", aspectMode, SnFieldKindExposedField);
    aspectMode.setValue(GString("FITX"));
    setStandardNode(false);
}

GRectInt SnLayer2D::layerRect(const GRectInt& parent, bool)
{
    // Translation and size stay fractions of the parent, in pixels or not.
    return getViewportRect(parent, translation.getValue(), size.getValue(), false);
}

void SnLayer2D::setUpCamera(GGeometryTraversal&, const GRectInt& r, bool pixels, bool)
{
    // Either the caller's flag or the node's own field selects pixels. This affects the camera's
    // units only, as layerRect ignores both.
    setUpVolume(r, pixels || pixelMetric.getValue(), true);
}
