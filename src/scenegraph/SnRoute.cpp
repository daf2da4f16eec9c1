/*
 * Keeps one ROUTE as a node: its two end nodes and the index of the event at each end. Names are
 * resolved to indexes through the field tables of the end nodes when the record is set, and turned
 * back into names when asked for. The record holds a reference on each end, so the code here takes
 * a count of 1 to mean that nothing else keeps that node. On a PROTO copy the record also spreads
 * the copy mark from its source to its target.
 */
#include "scenegraph/SnRoute.h"

#include <cstring>
#include <string>

#include "base/GReporter.h"
#include "scenegraph/ISceneWriter.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnKindOf.h"

SN_NODE_IMPLEMENT(SnRoute, SnNode)

SnRoute::SnRoute() : fromEventIndex(-1), toEventIndex(-1)
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    // Declared without defaults: a record is always written whole.
    struct Entry {
        const char* name;
        SnField& field;
    } entries[] = {{"from", from},
                   {"fromEventIndex", fromEventIndex},
                   {"to", to},
                   {"toEventIndex", toEventIndex}};
    // Only a registration that declares adds entries to the class table, but each instance must
    // own its fields.
    for (const Entry& e : entries) {
        if (registration.declares())
            registration.data()->addField(this, e.name, &e.field, SnFieldKindExposedField, nullptr,
                                          0);
        e.field.setOwner(this);
    }
}

SnRoute::~SnRoute()
{
    // The fields drop their references only after this body, so both nodes can still be used here.
    SnNode* source = from.getValue();
    SnNode* target = to.getValue();
    // The live route must not outlive a node that dies with this record.
    if (source && target && (source->getRefCount() <= 1 || target->getRefCount() <= 1))
        SnNode::deleteRoute(source, fromEventIndex.getValue(), target, toEventIndex.getValue());
}

// Stores the ends and indexes as given; the overload by name checks them before it comes here.
int SnRoute::set(SnNode* source, int fromIndex, SnNode* target, int toIndex)
{
    from.set(source, true);
    to.set(target, true);
    fromEventIndex.setValue(fromIndex);
    toEventIndex.setValue(toIndex);
    return 1;
}

// Resolves the eventOut first, because its type steers the search for the eventIn. Answers 0 and
// leaves the record as it was when a lookup fails; a null end fails without a report even if one
// is asked for.
int SnRoute::set(SnNode* source, const char* eventOut, SnNode* target, const char* eventIn,
                 bool report)
{
    if (!source || !target)
        return 0;
    const SnFieldData* fromData = source->getFieldData();
    const SnFieldData* toData = target->getFieldData();
    const int fromIndex = fromData ? fromData->getEventOutIndex(source, eventOut, false) : -1;
    GReporter* reporter = GReporter::current;
    if (fromIndex < 0) {
        if (report && reporter)
            reporter->Error("ROUTE FROM %s . %s, no such eventOut", source->getName().getString(),
                            eventOut);
        return 0;
    }
    const SnFieldEntry* out = fromData->getEntry(fromIndex);
    const int toIndex = toData ? toData->getEventInIndex(target, eventIn, TypeId(out->type)) : -1;
    const SnFieldEntry* in = toIndex >= 0 ? toData->getEntry(toIndex) : nullptr;
    // An index found is not enough: both entries must also have the same value class.
    if (in && in->valueClass == out->valueClass) {
        set(source, fromIndex, target, toIndex);
        return 1;
    }
    if (report && reporter)
        reporter->Error("ROUTE TO %s . %s, no eventIn of type %s ", target->getName().getString(),
                        eventIn, out->getType());
    return 0;
}

// True when this record is the last holder of at least one end. A null end does not count, so an
// empty record is not unused.
bool SnRoute::isUnused() const
{
    const SnNode* source = from.getValue();
    const SnNode* target = to.getValue();
    return (source && source->getRefCount() == 1) || (target && target->getRefCount() == 1);
}

namespace {

// Standard eventOuts whose node tables keep the name without "_changed" (lookups accept both
// spellings); other browsers read only the suffixed name.
const struct {
    // Matched with SnIsKindOf, so a row also covers the classes derived from this one.
    const char* className;
    const char* name;
} kSuffixedEventOuts[] = {
    {"SnTimeSensor", "fraction"},
    {"SnInterpolatorNode", "value"},
    {"SnX3DFollowerNode", "value"},
    {"SnPlaneSensor", "translation"},
    {"SnPlaneSensor", "trackPoint"},
    {"SnSphereSensor", "rotation"},
    {"SnSphereSensor", "trackPoint"},
    {"SnCylinderSensor", "rotation"},
    {"SnCylinderSensor", "trackPoint"},
    {"SnTouchSensor", "hitPoint"},
    {"SnTouchSensor", "hitNormal"},
    {"SnTouchSensor", "hitTexCoord"},
    {"SnProximitySensor", "position"},
    {"SnProximitySensor", "orientation"},
    {"SnProximitySensor", "centerOfRotation"},
    {"SnLODX3D", "level"},
};

}  // namespace

// Only a pure eventOut listed above gains the suffix: "fraction" of an SnTimeSensor becomes
// "fraction_changed", while an exposedField of the same name keeps it.
GName SnRoute::FileEventOutName(const SnNode* node, int index)
{
    if (!node)
        return GName();
    const GName name = node->getEventOutName(index);
    const SnFieldData* table = node->getFieldData();
    const SnFieldEntry* entry = table ? table->getEntry(short(index)) : nullptr;
    if (!entry || entry->kind != SnFieldKindEventOut || !name.getString())
        return name;
    for (const auto& row : kSuffixedEventOuts)
        if (std::strcmp(row.name, name.getString()) == 0 && SnIsKindOf(node, row.className))
            return GName((std::string(row.name) + "_changed").c_str());
    return name;
}

GName SnRoute::getFromEventName() const
{
    return FileEventOutName(from.getValue(), fromEventIndex.getValue());
}

GName SnRoute::getToEventName() const
{
    const SnNode* target = to.getValue();
    return target ? target->getEventInName(toEventIndex.getValue()) : GName();
}

// Ends are compared by identity, so a route between copies of the same nodes is a different route.
bool SnRoute::operator==(const SnRoute& other) const
{
    return from.getValue() == other.from.getValue() && to.getValue() == other.to.getValue() &&
        fromEventIndex.getValue() == other.fromEventIndex.getValue() &&
        toEventIndex.getValue() == other.toEventIndex.getValue();
}

// Answers whether the record itself must be copied. The source's mark passes to target and record,
// since a shared target would otherwise receive the events of every instance's copy.
bool SnRoute::computeCopyOnInstance(SnCopyContext& ctx)
{
    SnNode::computeCopyOnInstance(ctx);
    SnNode* source = from.getValue();
    SnNode* target = to.getValue();
    // Marked before the test below, so that target and record follow within this same call.
    if (source && (SnIsKindOf(source, "SnScript") || SnIsKindOf(source, "SnCollision")))
        source->setFlags(copyOnInstance);
    if (source && (source->getFlags() & copyOnInstance)) {
        if (target)
            target->setFlags(copyOnInstance);
        setFlags(copyOnInstance);
    }
    // A copied target does not mark its source: the source may stay shared, and a copied record
    // joins it to the new target.
    if (target && (target->getFlags() & copyOnInstance))
        setFlags(copyOnInstance);
    return (getFlags() & copyOnInstance) != 0;
}

int SnRoute::Do(ISceneWriter& writer)
{
    return writer.DoRoute(this);
}
