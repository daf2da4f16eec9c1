/*
 * Registers info and title as plain fields, not exposed ones, so no events reach them.
 */
#include "view/SnWorldInfo.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnWorldInfo, SnInfoNode)

SnWorldInfo::SnWorldInfo()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("info", info_, SnFieldKindField);
    r.field("title", title, SnFieldKindField);
    addMetadataField(r);
}
