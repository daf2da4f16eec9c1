/*
 * Hands a line type and width to the render state, or plain lines when applied is off, and records
 * this node in the traversal as the line properties in force.
 */
#include "nodes/shape/SnLineProperties.h"

#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnLineProperties, SnAttribute)

SnLineProperties::SnLineProperties()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    linetype.editValue() = 1;
    r.field("applied", applied, SnFieldKindExposedField, 0);
    r.field("linetype", linetype, SnFieldKindExposedField, 0);
    r.field("linewidthScaleFactor", linewidthScaleFactor, SnFieldKindExposedField, 0);
    addMetadataField(r);
}

int SnLineProperties::Apply(GglRenderTraversal& t, bool)
{
    if (GglRenderState* rs = t.renderState) {
        // The factor adds to the plain width: 0 draws lines one pixel wide.
        if (applied.getValue())
            rs->SetLineStyle(linetype.getValue(), 1 + linewidthScaleFactor.getValue());
        else
            rs->SetLineStyle(0, 1);
    }
    // Recorded even without a render state. SnMaterial's Apply compares this pointer with the
    // default node to see whether a style is left over.
    t.currentLineProperties = this;
    t.linePropertiesApplied = true;
    return 0;
}
