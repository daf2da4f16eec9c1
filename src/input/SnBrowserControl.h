#pragma once
// SnBrowserControl: the "BrowserControl" node. Its switches, request and outputs are fields for
// routes and scripts only: nothing registers it with the event dispatcher, and as an input
// handler it consumes nothing. Terminating it drops its focus object.

#include <mutex>

#include "input/IEventHandler.h"
#include "scenegraph/SnNodeMetadata.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFString.h"

struct SiSpwEvent_;  // a 3D-mouse event record

class SnBrowserControl : public SnNodeMetadata, public IEventHandler {
    SN_NODE_DECLARE(SnBrowserControl);

public:
    SnBrowserControl();

    // Sets focusObject to NULL with notification, under the node's lock.
    void Term() override;

    // Handler operations of this class only; like the rest, they consume nothing.
    virtual int OnSetCursor(unsigned int cursor) { return 0; }
    virtual int OnSpaceWareEvent(const SiSpwEvent_* event) { return 0; }

    SnSFNode focusObject;
    SnSFBool lockTextureUpdate;
    SnSFBool enableMouse {true};
    SnSFBool enableMouseWheel {true};
    SnSFBool enableKeyboard {true};
    SnSFString createBrowserObject;
    SnSFBool enableStatusText {true};
    SnSFBool isDownloading;
    SnSFFloat progress;
    SnSFString statusText;
    SnSFNode browserCreated;

private:
    // Recursive: what hears focusObject drop may terminate the node again on the same thread.
    std::recursive_mutex termLock;
};
