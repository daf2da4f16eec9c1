/*
 * Fills the field tables of two groups that add descriptive fields to the child events and
 * children field of SnGroup. Neither constructor computes anything from those fields, and no visit
 * is overridden here, so traversal stays with the base.
 */
#include "nodes/layers/SnLayout.h"

#include "base/GString.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnLayout, SnGroup)
SN_NODE_IMPLEMENT(SnForm, SnGroup)

SnLayout::SnLayout()
{
    // This default is appended here, while the other non-trivial defaults are initialisers in the
    // class.
    justify.editValues().Append(GString("BEGIN"));
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    // The inherited child events and children field go in first, then the node's own fields;
    // SnForm keeps the same order.
    registerChildEvents(r);
    registerChildrenField(r);
    r.field("wrap", wrap, SnFieldKindExposedField);
    r.field("size", size, SnFieldKindExposedField);
    r.field("horizontal", horizontal, SnFieldKindExposedField);
    r.field("justify", justify, SnFieldKindExposedField);
    r.field("leftToRight", leftToRight, SnFieldKindExposedField);
    r.field("topToBottom", topToBottom, SnFieldKindExposedField);
    r.field("spacing", spacing, SnFieldKindExposedField);
    r.field("smoothScroll", smoothScroll, SnFieldKindExposedField);
    r.field("loop", loop, SnFieldKindExposedField);
    r.field("scrollVertical", scrollVertical, SnFieldKindExposedField);
    r.field("scrollRate", scrollRate, SnFieldKindExposedField);
    setStandardNode(false);
}

SnForm::SnForm()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerChildEvents(r);
    registerChildrenField(r);
    r.field("size", size, SnFieldKindExposedField);
    r.field("groups", groups, SnFieldKindExposedField);
    r.field("constraints", constraints, SnFieldKindExposedField);
    r.field("groupsIndex", groupsIndex, SnFieldKindExposedField);
    setStandardNode(false);
}
