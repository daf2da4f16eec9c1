/*
 * Publishes the node's fields by name and access kind during construction, and lets go of the
 * focused object before the base class terminates.
 */
#include "input/SnBrowserControl.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnBrowserControl, SnNodeMetadata)

SnBrowserControl::SnBrowserControl()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("metadata", metadata, SnFieldKindExposedField);
    r.field("focusObject", focusObject, SnFieldKindExposedField);
    r.field("lockTextureUpdate", lockTextureUpdate, SnFieldKindExposedField);
    r.field("enableMouse", enableMouse, SnFieldKindExposedField);
    r.field("enableMouseWheel", enableMouseWheel, SnFieldKindExposedField);
    r.field("enableKeyboard", enableKeyboard, SnFieldKindExposedField);
    r.field("createBrowserObject", createBrowserObject, SnFieldKindExposedField);
    r.field("enableStatusText", enableStatusText, SnFieldKindExposedField);
    // From here on the fields are event outputs: routes can take values from them but cannot write
    // them, unlike the exposed fields above.
    r.field("isDownloading", isDownloading, SnFieldKindEventOut);
    r.field("progress", progress, SnFieldKindEventOut);
    r.field("statusText", statusText, SnFieldKindEventOut);
    r.field("browserCreated", browserCreated, SnFieldKindEventOut);
}

void SnBrowserControl::Term()
{
    // Held until the base Term returns, so a second thread terminating the node waits for the
    // whole sequence.
    std::lock_guard<std::recursive_mutex> hold(termLock);
    focusObject.set(nullptr, true);
    SnNodeMetadata::Term();
}
