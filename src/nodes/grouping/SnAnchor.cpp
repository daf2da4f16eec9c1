#include "nodes/grouping/SnAnchor.h"

#include <cstring>

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnAnchor, SnGroup)

SnAnchor::SnAnchor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerChildEvents(r);
    registerChildrenField(r);
    r.field("description", description, SnFieldKindExposedField);
    r.field("parameter", parameter, SnFieldKindExposedField);
    r.field("url", url, SnFieldKindExposedField);
    r.field("bboxCenter", bboxCenter, SnFieldKindExposedField);
    r.field("bboxSize", bboxSize, SnFieldKindExposedField);
    addMetadataField(r);
    setStandardNode(true);
}

const char* SnAnchor::GetParameter(const char* prefix) const
{
    if (!prefix)
        return nullptr;
    const size_t n = std::strlen(prefix);
    for (int i = 0; i < parameter.getNum(); i++) {
        const char* entry = parameter[i].getString();
        if (entry && std::strncmp(entry, prefix, n) == 0)
            return entry + n;
    }
    return nullptr;
}

void SnAnchor::recordBaseUrl(const char* text)
{
    if (baseUrlSet)
        return;
    baseUrl = GString(text ? text : "");
    baseUrlSet = true;
}
