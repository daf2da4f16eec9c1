/*
 * Resolves the IS links of a prototype body while SnProtoInstance::InstanceNode fills a copied
 * node: values come from the instance's interface field or the entry's default, and event links
 * become routes between instance and copy. Interface indexes count in the declaration that
 * supplies the body, so they pass through MapProtoField before they select a field of the
 * instance.
 */
#include "scenegraph/SnProtoConnection.h"

#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnProtoInstance.h"

RT_IMPLEMENT_TYPE(SnProtoIsConnection, SnConnectionBase)
RT_IMPLEMENT_TYPE(SnProtoEventIsConnection, SnConnectionBase)
RT_IMPLEMENT_TYPE(SnProtoFieldIsConnection, SnConnectionBase)

// The instance's field for an interface index of proto, else the interface default.
static SnField* interfaceValue(SnProto* proto, int interfaceIndex, SnProtoInstance* instance)
{
    if (!instance)
        return nullptr;
    // An entry the EXTERNPROTO does not declare maps to -1, for which getField answers null, so
    // the default below is used.
    if (SnField* field = instance->getField(instance->MapProtoField(interfaceIndex)))
        return field;
    const SnFieldEntry* entry = proto ? proto->getInterface().getEntry(interfaceIndex) : nullptr;
    return entry ? entry->defaultValue : nullptr;
}

SnField* SnProtoIsConnection::eval(SnProtoInstance* instance) const
{
    return interfaceValue(proto, interfaceIndex, instance);
}

bool SnProtoEventIsConnection::instanceRoute(SnProtoInstance* instance, SnNode* copy) const
{
    const int mapped = instance ? instance->MapProtoField(interfaceIndex) : -1;
    if (mapped < 0 || !copy)
        return false;
    bool result = false;
    if (routeIn)
        result = SnNode::addRoute(instance, mapped, copy, nodeFieldIndex, false);
    if (routeOut)
        result = SnNode::addRoute(copy, nodeFieldIndex, instance, mapped, false);
    // The value goes outward here, from copy to interface, and does not affect the answer.
    if (copyValue) {
        SnField* to = instance->getField(mapped);
        SnField* from = copy->getField(nodeFieldIndex);
        if (to && from)
            SnProtoInstance::assignSilently(*to, *from);
    }
    return result;
}

bool SnProtoFieldIsConnection::copyValue(SnProtoInstance* instance, SnNode* copy) const
{
    SnField* from = interfaceValue(proto, interfaceIndex, instance);
    SnField* to = copy ? copy->getField(nodeFieldIndex) : nullptr;
    if (!from || !to)
        return false;
    // Also false, leaving the copy's field unchanged, when the value's class does not fit it.
    return SnProtoInstance::assignSilently(*to, *from);
}
