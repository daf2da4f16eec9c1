/*
 * Publishes the fields of an input event record. What happened, such as the key, button or
 * position, is registered as output, while cancelBubble, returnValue and metadata are exposed and
 * so can also be set from outside.
 */
#include "input/SnEvent.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnEvent, SnNodeMetadata)

SnEvent::SnEvent()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("type", type, SnFieldKindEventOut);
    r.field("cancelBubble", cancelBubble, SnFieldKindExposedField);
    r.field("altKey", altKey, SnFieldKindEventOut);
    r.field("ctrlKey", ctrlKey, SnFieldKindEventOut);
    r.field("shiftKey", shiftKey, SnFieldKindEventOut);
    r.field("button", button, SnFieldKindEventOut);
    r.field("keyCode", keyCode, SnFieldKindEventOut);
    r.field("character", character, SnFieldKindEventOut);
    r.field("client", client, SnFieldKindEventOut);
    r.field("screen", screen, SnFieldKindEventOut);
    r.field("position", position, SnFieldKindEventOut);
    r.field("translation", translation, SnFieldKindEventOut);
    r.field("rotation", rotation, SnFieldKindEventOut);
    r.field("target", target, SnFieldKindEventOut);
    r.field("data", data, SnFieldKindEventOut);
    r.field("dataType", dataType, SnFieldKindEventOut);
    // This has to stay exposed, since a listener answers by writing it; as a plain output it could
    // be read or routed from but not set by a route.
    r.field("returnValue", returnValue, SnFieldKindExposedField);
    r.field("metadata", metadata, SnFieldKindExposedField);
}
