#pragma once
// SnAnchor: the group that turns its children into a link to url, with parameter words and a
// description for the user. It also keeps the URL of the file it was read from, against which
// url resolves. Otherwise it is a Group. Base of the CAD part and assembly nodes.

#include <optional>

#include "base/GString.h"
#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFString.h"

class SnAnchor : public SnGroup {
    SN_NODE_DECLARE(SnAnchor);

public:
    SnAnchor();

    // A copy of the text after prefix in the first parameter entry that begins with prefix
    // (case sensitive); none without such an entry. A copy, because a later change of
    // parameter frees the entries.
    std::optional<GString> GetParameter(const char* prefix) const;

    using SnGroup::Do;
    // The children with an anchor element pushed, so that what lies below finds this node. The
    // player's load walk records the base URL.
    int Do(GTraversal& t) override;
    // As above, also recording the path through children.
    int Do(GPathTraversal& t) override;
    // Culled by the declared box; in a sensor pick the Anchor applies to everything below it
    // together with its sensors, and learns the base its url resolves against.
    int Do(GRaySelectTraversal& t) override;
    // As a Group: drawing pushes no anchor element. The first walk of a player records the
    // base URL: the home URL of the scene or Inline being walked.
    int Do(GglRenderTraversal& t) override;

    // The URL of the file the node was read from; recorded once, then kept.
    const GString& getBaseUrl() const { return baseUrl; }
    bool hasBaseUrl() const { return baseUrlSet; }
    void recordBaseUrl(const char* url);

    SnSFString description;
    SnMFString parameter;  // name=value words, e.g. "target=..." or "title=..."
    SnMFUrl url;

private:
    // Pushes the anchor element at the current level when t carries anchor elements.
    void pushAnchorElement(GTraversal& t);

    GString baseUrl;
    bool baseUrlSet = false;
};
