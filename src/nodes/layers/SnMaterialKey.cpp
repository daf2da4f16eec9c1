/*
 * Registers the colour key's fields as exposed fields; the constructor does nothing else, and the
 * starting values come from the initialisers in the class.
 */
#include "nodes/layers/SnMaterialKey.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnMaterialKey, SnAttribute)

SnMaterialKey::SnMaterialKey()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("isKeyed", isKeyed, SnFieldKindExposedField);
    r.field("isRGB", isRGB, SnFieldKindExposedField);
    r.field("keyColor", keyColor, SnFieldKindExposedField);
    r.field("lowThreshold", lowThreshold, SnFieldKindExposedField);
    r.field("highThreshold", highThreshold, SnFieldKindExposedField);
    r.field("transparency", transparency, SnFieldKindExposedField);
}
