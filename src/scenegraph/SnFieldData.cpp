/*
 * Keeps the table that describes a node class's fields and events: name, place in the node, type,
 * kind and numeric ids. Declarations enter through the add functions and pass through append, and
 * the position an entry gets there is the index used everywhere else. Four maps lead from def, in,
 * out and dyn ids back to that index; they are filled from given ids by setBifsCounts or from
 * freshly assigned ones by ComputeIds. Lookups by name accept the "set_" and "_changed" spellings
 * of events, and the last functions walk node-valued fields to find what must be copied per
 * instance.
 */
#include "scenegraph/SnFieldData.h"

#include <cctype>
#include <cstring>
#include <string>

#include "scenegraph/SnField.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnNodeFieldTypes.h"
#include "scenegraph/SnReadError.h"

static const char setPrefix[] = "set_";
static const char changedSuffix[] = "_changed";

static bool hasSetPrefix(const char* name)
{
    // The 4 is the length of setPrefix; callers also skip 4 characters to get at the bare name, so
    // all of these change together.
    return std::strncmp(name, setPrefix, 4) == 0;
}

// The text without the white space around it.
static std::string trimmed(const char* text)
{
    // Null gives an empty string, the same as text of white space alone.
    if (!text)
        return std::string();
    const char* begin = text;
    // The cast is needed because isspace is undefined for negative char values, which bytes above
    // 127 can be.
    while (*begin && std::isspace((unsigned char)*begin))
        begin++;
    const char* end = begin + std::strlen(begin);
    while (end > begin && std::isspace((unsigned char)end[-1]))
        end--;
    return std::string(begin, end);
}

// Finds the bits needed to write any id from 0 to count - 1. A count of 5 takes 4 through 2 and 1
// to 0, so 3 bits; counts of 0 and 1 need none.
void BifsBounds::CalculateBounds()
{
    for (int i = 0; i < 5; i++) {
        int width = 0;
        for (int v = counts[i] - 1; v > 0; v >>= 1)
            width++;
        widths[i] = (uint8_t)width;
    }
}

SnFieldData::SnFieldData() = default;
SnFieldData::~SnFieldData() = default;

void SnFieldData::addField(SnNode* node, const char* name, const SnField* field, SnFieldType kind,
                           SnField* defaultValue, int flags)
{
    auto* e = new SnFieldEntry;
    e->name = GName(name);
    // The distance in bytes from the start of the node, so the field must be a member of that very
    // object. A node at 0x1000 with the field at 0x1040 gives 0x40, which then holds for other
    // nodes of the same class.
    e->offset = (int)((const char*)field - (const char*)node);
    e->type = field->Id().get();
    e->kind = kind;
    e->valueClass = field->getFieldType();
    e->defaultValue = defaultValue;
    e->flags = flags;
    append(e);
}

void SnFieldData::addField(SnNode* node, const char* name, const SnField* field, SnFieldType kind,
                           SnField* defaultValue, int flags, short defId, short inId, short outId,
                           short dynId, char bifs1, char bifs2, char bifs3, short bifsCoding,
                           float minimum, float maximum, SnFieldHandler handler)
{
    addField(node, name, field, kind, defaultValue, flags);
    // The call above has just appended the entry, so it is the last one, and its index is the
    // number of fields less one.
    SnFieldEntry& e = *entries.back();
    e.defId = defId;
    e.inId = inId;
    e.outId = outId;
    e.dynId = dynId;
    e.bifsByte1 = bifs1;
    e.bifsByte2 = bifs2;
    e.bifsByte3 = bifs3;
    e.bifsCoding = bifsCoding;
    e.minimum = minimum;
    e.maximum = maximum;
    e.handler = handler;
    mapIds(e, getNumFields() - 1);
}

void SnFieldData::addEventIn(SnNode*, const char* name, SnFieldHandler handler, TypeId type,
                             SnFieldClass valueClass, SnFieldType kind, int flags, short defId,
                             short inId, short outId, short dynId, char bifs1, char bifs2,
                             char bifs3, short bifsCoding, float minimum, float maximum)
{
    auto* e = new SnFieldEntry;
    e->name = GName(name);
    // An eventIn declared this way has no field inside the node, so there is no offset to compute
    // and the type and value class come from the caller.
    e->offset = 0;
    e->type = type.get();
    e->kind = kind;
    e->valueClass = valueClass;
    e->flags = flags;
    e->handler = handler;
    e->defId = defId;
    e->inId = inId;
    e->outId = outId;
    e->dynId = dynId;
    e->bifsByte1 = bifs1;
    e->bifsByte2 = bifs2;
    e->bifsByte3 = bifs3;
    e->bifsCoding = bifsCoding;
    e->minimum = minimum;
    e->maximum = maximum;
    append(e);
    mapIds(*e, getNumFields() - 1);
}

// Does not map any ids; the caller has to run ComputeIds or setBifsCounts before looking the entry
// up by id.
void SnFieldData::addField(SnFieldEntry* entry)
{
    append(entry);
}

void SnFieldData::append(SnFieldEntry* entry)
{
    // Compared before the new entry joins the list, or it would match itself. A repeated name is
    // only noted, not refused.
    for (const auto& e : entries)
        if (e->name == entry->name)
            repeatedNames = true;
    entries.emplace_back(entry);
    if (SnIsVolumeField(entry->name))
        volumeNames = true;
    if (SnNode::isRouteOrProto(entry->name))
        statementNames = true;
}

// Carries over the declarations alone, from index first onward; offset, handler and default value
// are not taken. The ids are not copied either, since ComputeIds numbers the whole table anew,
// including entries that were here before.
void SnFieldData::copyDeclarations(const SnFieldData& other, int first)
{
    for (int i = first; i < other.getNumFields(); i++) {
        const SnFieldEntry* from = other.getEntry(i);
        auto* e = new SnFieldEntry;
        e->name = from->name;
        e->type = from->type;
        e->kind = from->kind;
        e->valueClass = from->valueClass;
        e->flags = from->flags;
        addField(e);
    }
    ComputeIds();
}

// Appends to whatever the table holds already. Offsets, handlers and ids come along unchanged, but
// the id maps are not filled here, so getIndexOf finds these entries only after setBifsCounts or
// ComputeIds.
void SnFieldData::set(const SnFieldData& other)
{
    for (const auto& from : other.entries) {
        auto* e = new SnFieldEntry;
        e->name = from->name;
        e->offset = from->offset;
        e->type = from->type;
        e->kind = from->kind;
        e->valueClass = from->valueClass;
        e->flags = from->flags;
        e->handler = from->handler;
        e->defId = from->defId;
        e->inId = from->inId;
        e->outId = from->outId;
        e->dynId = from->dynId;
        e->bifsCoding = from->bifsCoding;
        e->bifsByte1 = from->bifsByte1;
        e->bifsByte2 = from->bifsByte2;
        e->bifsByte3 = from->bifsByte3;
        e->minimum = from->minimum;
        e->maximum = from->maximum;
        append(e);
    }
}

void SnFieldData::addEnumValue(const char* fieldName, const char* valueName, int value)
{
    const GName field(trimmed(fieldName).c_str());
    SnEnumEntry* target = nullptr;
    // All values of one field gather in a single record, created by the first value that names it.
    // Names are trimmed here and in getEnumData, so " mode" and "mode" meet in the same record.
    for (const auto& e : enumerations)
        if (e->fieldName == field)
            target = e.get();
    if (!target) {
        target = new SnEnumEntry(field);
        enumerations.emplace_back(target);
    }
    target->append(GName(trimmed(valueName).c_str()), value);
}

bool SnFieldData::getEnumData(const char* fieldName, int& count, const int*& values,
                              const GName*& names) const
{
    const std::string name = trimmed(fieldName);
    for (const auto& e : enumerations) {
        if (name == e->fieldName.getString()) {
            // The arrays still belong to the record; adding another value for this field can move
            // them, so callers should not hold them across addEnumValue.
            count = e->count;
            values = e->values.data();
            names = e->names.data();
            return true;
        }
    }
    count = 0;
    values = nullptr;
    names = nullptr;
    return false;
}

void SnFieldData::setBifsCounts(int defCount, int inCount, int outCount, int dynCount, int code)
{
    const int counts[4] = {defCount, inCount, outCount, dynCount};
    for (int i = 0; i < 4; i++) {
        bounds.counts[i] = (int16_t)counts[i];
        // The map gets one slot for each id, all -1 for "no entry"; a negative count gives an
        // empty map.
        indexMaps[i].assign(counts[i] > 0 ? counts[i] : 0, -1);
    }
    nodeCode = code;
    // Entries declared before the counts are known take their places now.
    for (int i = 0; i < getNumFields(); i++)
        mapIds(*entries[i], i);
}

void SnFieldData::mapIds(const SnFieldEntry& e, int index)
{
    // The order def, in, out, dyn is that of the maps and of the BifsBounds indices, and must stay
    // the same in all three.
    const int16_t ids[4] = {e.defId, e.inId, e.outId, e.dynId};
    for (int i = 0; i < 4; i++)
        if (ids[i] >= 0 && ids[i] < (int)indexMaps[i].size())
            indexMaps[i][ids[i]] = (int16_t)index;
}

int SnFieldData::getIndexOf(int map, int id) const
{
    // A bad map number, an id out of range and an id without an entry all answer -1.
    if (map < 0 || map > 3 || id < 0 || id >= (int)indexMaps[map].size())
        return -1;
    return indexMaps[map][id];
}

// Numbers the entries of each category in table order. For a field, an exposedField and an
// eventIn, the def ids are 0, 1 and none, the in ids none, 0 and 1, and the exposedField gets out
// id 0. The counts are then def 2, in 2, out 1 and all 3, so the widths come to 1, 1, 0 and 2
// bits.
void SnFieldData::ComputeIds()
{
    int16_t counts[4] = {0, 0, 0, 0};
    for (auto& e : entries) {
        e->defId = e->inId = e->outId = e->dynId = -1;
        // Dyn ids are independent of the kind: an entry gets one when its third byte is not
        // negative, in addition to the ids below.
        if (e->bifsByte3 >= 0)
            e->dynId = counts[BifsBounds::dyn]++;
        switch (e->kind) {
        case SnFieldKindField:
            e->defId = counts[BifsBounds::def]++;
            break;
        case SnFieldKindExposedField:
            e->defId = counts[BifsBounds::def]++;
            e->inId = counts[BifsBounds::in]++;
            e->outId = counts[BifsBounds::out]++;
            break;
        case SnFieldKindEventOut:
            e->outId = counts[BifsBounds::out]++;
            break;
        case SnFieldKindEventIn:
        case SnFieldKindEventInHandler:
            e->inId = counts[BifsBounds::in]++;
            break;
        }
    }
    for (int i = 0; i < 4; i++) {
        bounds.counts[i] = counts[i];
        indexMaps[i].assign(counts[i], -1);
    }
    bounds.counts[BifsBounds::all] = (int16_t)getNumFields();
    bounds.CalculateBounds();
    // Has to wait until the maps have their final size, as mapIds drops ids that do not fit.
    for (int i = 0; i < getNumFields(); i++)
        mapIds(*entries[i], i);
}

int SnFieldData::getFieldIndex(const char* name) const
{
    if (!name)
        return -1;
    // With repeated names the first declaration wins. The match is exact; event prefixes and
    // suffixes are handled only by the event lookups.
    for (int i = 0; i < getNumFields(); i++)
        if (std::strcmp(entries[i]->name.getString(), name) == 0)
            return i;
    return -1;
}

SnField* SnFieldData::getField(const SnNode* node, const char* name) const
{
    const int index = getFieldIndex(name);
    return index < 0 ? nullptr : getField(node, (short)index);
}

const char* SnFieldData::getFieldType(const SnNode* node, short index) const
{
    const SnFieldEntry* e = getEntry(index);
    if (!e)
        return "";
    // A field present in the node is asked for its own type; the declared type serves entries for
    // which getField finds none.
    if (SnField* field = getField(node, index))
        return field->GetType();
    return e->getType();
}

// Makes one pass in table order and answers the first match. An exact type is compared by
// identity, so an entry of a derived type does not match.
int SnFieldData::findEventIn(const char* name, bool withFields, const TypeInfo* exactType) const
{
    for (int i = 0; i < getNumFields(); i++) {
        const SnFieldEntry& e = *entries[i];
        if (e.kind == SnFieldKindEventOut || (e.kind == SnFieldKindField && !withFields))
            continue;
        if (exactType && e.type != exactType)
            continue;
        const char* entryName = e.name.getString();
        if (std::strcmp(entryName, name) == 0)
            return i;
        // A handler declared as "set_foo" also answers to plain "foo"; the opposite case,
        // "set_foo" asked for an entry named "foo", is left to the callers.
        if (e.kind == SnFieldKindEventInHandler && hasSetPrefix(entryName) &&
            std::strcmp(entryName + 4, name) == 0)
            return i;
    }
    return -1;
}

int SnFieldData::getEventInIndex(SnNode*, const char* name, bool withFields) const
{
    if (!name)
        return -1;
    int index = findEventIn(name, withFields, nullptr);
    // The full name is tried first, so an entry really called "set_foo" is preferred to one called
    // "foo".
    if (index < 0 && hasSetPrefix(name))
        index = findEventIn(name + 4, withFields, nullptr);
    return index;
}

int SnFieldData::getEventInIndex(SnNode*, const char* name, TypeId type) const
{
    if (!name)
        return -1;
    int index = findEventIn(name, false, type.get());
    if (index < 0 && hasSetPrefix(name))
        index = findEventIn(name + 4, false, type.get());
    return index;
}

int SnFieldData::findEventOut(const char* name, bool withFields, const TypeInfo* exactType) const
{
    for (int i = 0; i < getNumFields(); i++) {
        const SnFieldEntry& e = *entries[i];
        // Plain fields count as sources only on request, while eventIns never match here.
        const bool kindMatches = e.kind == SnFieldKindExposedField ||
            e.kind == SnFieldKindEventOut || (e.kind == SnFieldKindField && withFields);
        if (!kindMatches || (exactType && e.type != exactType))
            continue;
        if (std::strcmp(e.name.getString(), name) == 0)
            return i;
    }
    return -1;
}

// The name without its "_changed" suffix, or empty when it has none.
static std::string withoutChangedSuffix(const char* name)
{
    // sizeof counts the terminating null, hence the 1 taken off. "value_changed" gives "value"; a
    // name too short for the suffix gives an empty string.
    const size_t length = std::strlen(name), suffix = sizeof changedSuffix - 1;
    if (length < suffix || std::strcmp(name + length - suffix, changedSuffix) != 0)
        return std::string();
    return std::string(name, length - suffix);
}

int SnFieldData::getEventOutIndex(const SnNode* node, const char* name, bool withFields) const
{
    // Relies on a default TypeId yielding a null type, which findEventOut takes as no restriction.
    return getEventOutIndex(node, name, TypeId(), withFields);
}

int SnFieldData::getEventOutIndex(const SnNode*, const char* name, TypeId type,
                                  bool withFields) const
{
    if (!name)
        return -1;
    int index = findEventOut(name, withFields, type.get());
    if (index < 0) {
        const std::string stripped = withoutChangedSuffix(name);
        // Empty means there was no suffix, or nothing before it, so there is no second name to
        // try.
        if (!stripped.empty())
            index = findEventOut(stripped.c_str(), withFields, type.get());
    }
    return index;
}

GName SnFieldData::getEventInName(short index) const
{
    const SnFieldEntry* e = getEntry(index);
    if (!e)
        return GName();
    // Only the field kinds get the prefix, so "translation" becomes "set_translation"; a declared
    // event already bears its full event name. An index without an entry gives an empty name.
    if (e->kind == SnFieldKindField || e->kind == SnFieldKindExposedField)
        return GName((std::string(setPrefix) + e->name.getString()).c_str());
    return e->name;
}

GName SnFieldData::getEventOutName(short index) const
{
    const SnFieldEntry* e = getEntry(index);
    if (!e)
        return GName();
    // The counterpart of getEventInName: "translation" becomes "translation_changed", while
    // declared events keep their name.
    if (e->kind == SnFieldKindField || e->kind == SnFieldKindExposedField)
        return GName((std::string(e->name.getString()) + changedSuffix).c_str());
    return e->name;
}

// Accepts the classic and the X3D word for each kind. An unknown word posts an error, answers
// false and leaves kind as it was, so the caller must test the result before using it.
bool SnFieldData::mapFieldType(SnParser* parser, const GName& fieldName, const GName& kindWord,
                               SnFieldType& kind)
{
    static const struct {
        const char* word;
        SnFieldType kind;
    } words[] = {
        {"eventIn", SnFieldKindEventIn},
        {"inputOnly", SnFieldKindEventIn},
        {"eventOut", SnFieldKindEventOut},
        {"outputOnly", SnFieldKindEventOut},
        {"field", SnFieldKindField},
        {"initializeOnly", SnFieldKindField},
        {"exposedField", SnFieldKindExposedField},
        {"inputOutput", SnFieldKindExposedField},
    };
    for (const auto& w : words) {
        if (std::strcmp(kindWord.getString(), w.word) == 0) {
            kind = w.kind;
            return true;
        }
    }
    SnReadError::post(parser, SnReadErrorFieldOrEvent, "Unknown event/field type \"%s\" for \"%s\"",
                      kindWord.getString(), fieldName.getString());
    return false;
}

// Nodes below are reached only through node-valued fields; every one is asked, so that all the
// nodes below get marked.

static bool nodeFieldCopyOnInstance(SnField* field, const SnNode* node, SnCopyContext& ctx)
{
    if (!field)
        return false;
    if (field->IsA(SnMFNode::info))
        return static_cast<SnMFNode*>(field)->computeCopyOnInstance(ctx);
    if (field->IsA(SnSFNode::info)) {
        SnNode* child = static_cast<SnSFNode*>(field)->getValue();
        // A field that refers back to the node being examined is passed over, since asking that
        // node again from here would recurse into the same field.
        return child && child != node && child->computeCopyOnInstance(ctx);
    }
    return false;
}

bool SnFieldData::computeCopyOnInstance(SnNode* node, SnCopyContext& ctx) const
{
    bool result = false;
    for (int i = 0; i < getNumFields(); i++)
        if (nodeFieldCopyOnInstance(getField(node, (short)i), node, ctx))
            result = true;
    return result;
}

bool SnFieldData::computeDefaultsCopyOnInstance(SnCopyContext& ctx) const
{
    // The same question put to the declared default values. They are examined without a containing
    // node, so null is passed and every child present is asked.
    bool result = false;
    for (const auto& e : entries)
        if (nodeFieldCopyOnInstance(e->defaultValue, nullptr, ctx))
            result = true;
    return result;
}
