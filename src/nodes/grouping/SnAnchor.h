#pragma once
// SnAnchor: the group that turns its children into a link to url, with parameter words and a
// description for the user. It also keeps the URL of the file it was read from, against which
// url resolves. Otherwise it is a Group. Base of the CAD part and assembly nodes.

#include "base/GString.h"
#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFString.h"

class SnAnchor : public SnGroup {
    SN_NODE_DECLARE(SnAnchor);

public:
    SnAnchor();

    // The text after prefix in the first parameter entry that begins with prefix (case
    // sensitive), or null. It points into the entry and is valid until parameter changes.
    const char* GetParameter(const char* prefix) const;

    // The URL of the file the node was read from; recorded once, then kept.
    const GString& getBaseUrl() const { return baseUrl; }
    bool hasBaseUrl() const { return baseUrlSet; }
    void recordBaseUrl(const char* url);

    SnSFString description;
    SnMFString parameter;  // name=value words, e.g. "target=..." or "title=..."
    SnMFUrl url;

private:
    GString baseUrl;
    bool baseUrlSet = false;
};
