/*
 * Fills a node path from a parsed node list and prints it as a chain of type names, such as
 * [Transform{} -> Shape{}].
 */
#include "scenegraph/SnSFPath.h"

#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"

RT_IMPLEMENT_TYPE(SnSFPath, SnSField)
RT_IMPLEMENT_TYPE(SnEventOutSFPath, SnSFPath)

bool SnSFPath::readValue(SnTextParser* parser)
{
    SnMFNode nodes;
    const bool ok = nodes.readValue(parser);
    // The path is replaced even when the read failed, by whatever the list then holds.
    path.Set(nodes);
    return ok;
}

bool SnSFPath::get(GString& text) const
{
    if (path.getLength() == 0) {
        text = "[]";
        return true;
    }
    GString result("[");
    for (int i = 0; i < path.getLength(); i++) {
        if (i > 0)
            result += " -> ";
        const SnNode* node = path[i]->node;
        result += node ? node->GetType() : "undefined";
        result += "{}";
    }
    result += "]";
    text = result;
    return false;
}

SnField& SnSFPath::operator=(const SnField& other)
{
    if (&other != this)
        path = static_cast<const SnSFPath&>(other).path;
    return *this;
}

int SnSFPath::InterpolateFrom(SnField*, SnField*, float)
{
    // Neither source is looked at: the path stays as it was and nothing is notified.
    return 1;
}
