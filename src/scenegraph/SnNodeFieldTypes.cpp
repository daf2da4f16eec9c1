#include "scenegraph/SnNodeFieldTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnKindOf.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnProtoInstance.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnTextParser.h"

namespace {

// Type records by name: the node classes live in later libraries.
const char* const appearanceKinds[] = {"SnAppearanceNode", nullptr};
const char* const geometryKinds[] = {"SnGeometryNode", nullptr};
const char* const materialKinds[] = {"SnMaterial", nullptr};
const char* const textureKinds[] = {"SnTexture", nullptr};
const char* const textureTransformKinds[] = {"SnTextureTransformNode", nullptr};
const char* const coordKinds[] = {"SnCoordinate", "SnCoordinate2D", nullptr};
const char* const colorKinds[] = {"SnColorNode", nullptr};
const char* const normalKinds[] = {"SnNormal", nullptr};
const char* const texCoordKinds[] = {"SnTextureCoordinateNode", "SnTexCoordGenerator",
                                     "SnMultiTextureCoordinate", nullptr};
const char* const fontStyleKinds[] = {"SnFontStyle", nullptr};
// Nodes of a property kind that are child nodes all the same: a particle system is drawn where
// it stands.
const char* const childKinds[] = {"SnParticles", nullptr};

struct Row {
    const char* holder;
    const char* field;
    const char* const* takes;  // null: a children list
    // A holder of this kind is not judged: the top level of a world or an Inline holds what
    // worlds keep there to USE later.
    const char* notHolder = nullptr;
};

const Row rows[] = {
    {"SnShape", "appearance", appearanceKinds},
    {"SnShape", "geometry", geometryKinds},
    {"SnAppearance", "material", materialKinds},
    {"SnAppearance", "texture", textureKinds},
    {"SnAppearance", "textureTransform", textureTransformKinds},
    {"SnGeometryNode", "coord", coordKinds},
    {"SnGeometryNode", "color", colorKinds},
    {"SnGeometryNode", "normal", normalKinds},
    {"SnGeometryNode", "texCoord", texCoordKinds},
    {"SnText", "fontStyle", fontStyleKinds},
    {"SnGroupingNode", "children", nullptr, "SnScene"},
    {"SnGroupingNode", "addChildren", nullptr, "SnScene"},
    {"SnSwitch", "choice", nullptr},
    {"SnLOD", "level", nullptr},
};
constexpr int rowCount = int(sizeof rows / sizeof rows[0]);

const GName& rowField(int i)
{
    static const struct Names {
        GName names[rowCount];
        Names()
        {
            for (int j = 0; j < rowCount; j++)
                names[j] = GName(rows[j].field);
        }
    } table;
    return table.names[i];
}

bool isOfAny(const SnNode* node, const char* const* kinds)
{
    for (; *kinds; kinds++)
        if (SnIsKindOf(node, *kinds))
            return true;
    return false;
}

// A node that only one of the property fields takes.
bool isPropertyNode(const SnNode* node)
{
    if (isOfAny(node, childKinds))
        return false;
    for (const Row& row : rows)
        if (row.takes && isOfAny(node, row.takes))
            return true;
    return false;
}

const Row* rowFor(const SnNode* holder, const GName& field)
{
    for (int i = 0; i < rowCount; i++)
        if (rowField(i) == field && SnIsKindOf(holder, rows[i].holder) &&
            !(rows[i].notHolder && SnIsKindOf(holder, rows[i].notHolder)))
            return &rows[i];
    return nullptr;
}

// Fields being read, on this thread, that read their nodes as a volume.
thread_local int volumeDepth = 0;

// The name of a field its class declares, found by its place in the node: every node field
// read asks, so no field is fetched on the way. Fields kept elsewhere (a prototype instance's, a
// script's own) have no name here, and no row either.
GName fieldNameOf(const SnNode* holder, const SnField* field)
{
    const SnFieldData* table = holder && field ? holder->getFieldData() : nullptr;
    if (!table)
        return GName();
    const std::ptrdiff_t offset =
        reinterpret_cast<const char*>(field) - reinterpret_cast<const char*>(holder);
    for (int i = 0; i < table->getNumFields(); i++) {
        const SnFieldEntry* entry = table->getEntry(i);
        if (entry && entry->hasStorage() && entry->offset == offset)
            return entry->name;
    }
    return GName();
}

// The slot of key in a cache of 2^bits entries: Fibonacci hashing, so that type records and
// rows a few bytes apart spread over the whole cache instead of sharing slots.
template <int bits> std::size_t slotOf(uint64_t key)
{
    return std::size_t((key * 0x9E3779B97F4A7C15ULL) >> (64 - bits));
}

// What a node field answers here: its name, its row and whether it reads a volume. Every node
// read into a field asks, so the answers met last are kept per class, table and place; a
// table's entries that have storage never change once the class has one.
struct Place {
    GName name;
    const Row* row;
    bool volume;
};

Place placeOf(const SnNode* holder, const SnField* field)
{
    const SnFieldData* table = holder && field ? holder->getFieldData() : nullptr;
    if (!table)
        return {GName(), nullptr, false};
    struct Kept {
        const TypeInfo* record = nullptr;
        const SnFieldData* table = nullptr;
        std::ptrdiff_t offset = 0;
        Place place;
    };
    static thread_local Kept kept[64];
    const TypeInfo* record = holder->Id().get();
    const std::ptrdiff_t offset =
        reinterpret_cast<const char*>(field) - reinterpret_cast<const char*>(holder);
    // Each key has a set of four slots: the few keys a world's fields use often share slots,
    // depending on where the heap puts their tables, and sharing ones then keep their answers.
    Kept* const set = kept +
        4 *
            slotOf<4>(reinterpret_cast<uintptr_t>(record) ^
                      reinterpret_cast<uintptr_t>(table) * 31 ^ uint64_t(offset) << 40);
    for (int i = 0; i < 4; i++)
        if (set[i].record == record && set[i].table == table && set[i].offset == offset)
            return set[i].place;
    // The newest answer comes first; the oldest of the set goes.
    for (int i = 3; i > 0; i--)
        set[i] = set[i - 1];
    const GName name = fieldNameOf(holder, field);
    set[0] = {record, table, offset, {name, rowFor(holder, name), SnIsVolumeField(name)}};
    return set[0].place;
}

// Whether the row takes a node of that class. Every node read into a list asks: the answers
// met last are kept per class and row, two to a pair of slots, so that two that share a slot
// (as a world's Shape in children and its geometry may, by where the linker put the records)
// do not push each other out at every node.
bool rowTakes(const Row& row, const SnNode* typed)
{
    struct Answer {
        const TypeInfo* record;
        const Row* row;
        bool takes;
    };
    static thread_local Answer answers[128];
    const TypeInfo* record = typed->Id().get();
    const std::size_t slot =
        slotOf<7>(reinterpret_cast<uintptr_t>(record) ^ uint64_t(&row - rows) << 48);
    Answer& a = answers[slot];
    if (a.record == record && a.row == &row)
        return a.takes;
    Answer& other = answers[slot ^ 1];
    if (other.record == record && other.row == &row)
        return other.takes;
    other = a;  // the answer met before stays, beside the new one
    a = {record, &row, row.takes ? isOfAny(typed, row.takes) : !isPropertyNode(typed)};
    return a.takes;
}

// Whether the node is a prototype instance: every node read into a field asks, so the answers
// met last are kept per class.
bool isInstance(const SnNode* node)
{
    struct Answer {
        const TypeInfo* record;
        bool instance;
    };
    static thread_local Answer answers[64];
    const TypeInfo* record = node->Id().get();
    Answer& a = answers[slotOf<6>(reinterpret_cast<uintptr_t>(record))];
    if (a.record != record)
        a = {record, node->IsA(SnProtoInstance::info)};
    return a.instance;
}

}  // namespace

SnNode* SnNodeTypeOf(SnNode* node)
{
    // Bounded: a declaration whose first node is an instance of itself never ends otherwise.
    for (int depth = 0; node && depth < 64; depth++) {
        if (!isInstance(node))
            return node;
        SnProto* declaration = static_cast<SnProtoInstance*>(node)->getDeclaration();
        node = declaration ? declaration->getFirstNode() : nullptr;
    }
    return nullptr;
}

namespace {

bool rowTakesNode(const Row* row, SnNode* node)
{
    if (!row || (!row->takes && volumeDepth > 0))
        return true;
    const SnNode* typed = SnNodeTypeOf(node);
    return !typed || rowTakes(*row, typed);
}

// Whether the field at that place of holder takes node. Every node read into a field asks, so
// the verdicts met last are kept per holder class, table, place and node class, in one look-up
// instead of a place's and a row's. A prototype instance is judged by the type its declaration
// gives, which may arrive late: it is never kept.
bool placeTakesNode(const SnNode* holder, const SnField* field, SnNode* node)
{
    const SnFieldData* table = holder->getFieldData();
    if (!table)
        return true;
    struct Verdict {
        const TypeInfo* holder = nullptr;
        const SnFieldData* table = nullptr;
        std::ptrdiff_t offset = 0;
        const TypeInfo* node = nullptr;
        bool takes;     // outside a volume field
        bool children;  // a children list: inside a volume field it takes every node
        bool instance;
    };
    static thread_local Verdict verdicts[128];
    const TypeInfo* holderRecord = holder->Id().get();
    const TypeInfo* nodeRecord = node->Id().get();
    const std::ptrdiff_t offset =
        reinterpret_cast<const char*>(field) - reinterpret_cast<const char*>(holder);
    // Sets of four slots a key, as for the places: keys that share a set keep their verdicts.
    Verdict* const set = verdicts +
        4 *
            slotOf<5>(reinterpret_cast<uintptr_t>(holderRecord) ^
                      reinterpret_cast<uintptr_t>(table) * 31 ^
                      reinterpret_cast<uintptr_t>(nodeRecord) * 17 ^ uint64_t(offset) << 40);
    const Verdict* found = nullptr;
    for (int i = 0; i < 4 && !found; i++)
        if (set[i].holder == holderRecord && set[i].table == table && set[i].offset == offset &&
            set[i].node == nodeRecord)
            found = &set[i];
    if (!found) {
        const Row* row = placeOf(holder, field).row;
        const bool instance = isInstance(node);
        for (int i = 3; i > 0; i--)
            set[i] = set[i - 1];
        set[0] = {holderRecord,
                  table,
                  offset,
                  nodeRecord,
                  !row || instance || rowTakes(*row, node),
                  row && !row->takes,
                  instance};
        found = &set[0];
    }
    const Verdict& v = *found;
    if (v.instance)
        return rowTakesNode(placeOf(holder, field).row, node);
    return v.takes || (v.children && volumeDepth > 0);
}

}  // namespace

bool SnFieldTakesNode(const SnNode* holder, const GName& field, SnNode* node)
{
    if (!holder || !node)
        return true;
    return rowTakesNode(rowFor(holder, field), node);
}

bool SnIsVolumeField(const char* field)
{
    return field && (std::strcmp(field, "proxy") == 0 || std::strcmp(field, "portals") == 0);
}

bool SnIsVolumeField(const GName& field)
{
    return SnIsVolumeField(field.getString());
}

SnVolumeFieldScope::SnVolumeFieldScope(bool v) : volume(v)
{
    if (volume)
        volumeDepth++;
}

namespace {

// Whether the field at that place of holder reads a volume. Every node field read asks and few
// classes have such a field, so the places of a table's volume fields are kept per class and
// table.
bool placeIsVolume(const SnNode* holder, const SnField* field)
{
    const SnFieldData* table = holder->getFieldData();
    if (!table)
        return false;
    constexpr int most = 4;
    struct Volumes {
        const TypeInfo* record = nullptr;
        const SnFieldData* table = nullptr;
        int count = 0;  // more than most: asked of the place's own answer
        std::ptrdiff_t at[most] = {};
    };
    static thread_local Volumes kept[32];
    const TypeInfo* record = holder->Id().get();
    // Sets of four slots a key, as for the places.
    Volumes* const set = kept +
        4 *
            slotOf<3>(reinterpret_cast<uintptr_t>(record) ^
                      reinterpret_cast<uintptr_t>(table) * 31);
    Volumes* found = nullptr;
    for (int i = 0; i < 4 && !found; i++)
        if (set[i].record == record && set[i].table == table)
            found = &set[i];
    if (!found) {
        for (int i = 3; i > 0; i--)
            set[i] = set[i - 1];
        found = &set[0];
        *found = Volumes {};
        found->record = record;
        found->table = table;
        for (int i = 0; i < table->getNumFields(); i++) {
            const SnFieldEntry* entry = table->getEntry(i);
            if (entry && entry->hasStorage() && SnIsVolumeField(entry->name)) {
                if (found->count < most)
                    found->at[found->count] = entry->offset;
                found->count++;
            }
        }
    }
    const Volumes& k = *found;
    if (k.count == 0)
        return false;
    if (k.count > most)
        return placeOf(holder, field).volume;
    const std::ptrdiff_t offset =
        reinterpret_cast<const char*>(field) - reinterpret_cast<const char*>(holder);
    for (int i = 0; i < k.count; i++)
        if (k.at[i] == offset)
            return true;
    return false;
}

}  // namespace

SnVolumeFieldScope::SnVolumeFieldScope(const SnField& field)
    : SnVolumeFieldScope(field.getOwner() && placeIsVolume(field.getOwner(), &field))
{
}

SnVolumeFieldScope::~SnVolumeFieldScope()
{
    if (volume)
        volumeDepth--;
}

bool SnFieldTakesNode(const SnNode* holder, const SnField* field, SnNode* node)
{
    if (!holder || !node || !field)
        return true;
    return placeTakesNode(holder, field, node);
}

std::string SnRefusedNodeText(const SnNode* holder, const GName& field, const SnNode* node)
{
    const std::string type = node ? node->GetType() : "";
    const std::string owner = holder ? holder->GetType() : "";
    const Row* row = rowFor(holder, field);
    // A children list says what the X3D reader says of a node it cannot place.
    if (row && !row->takes)
        return "Could not add child node '" + type + "' to '" + owner +
            "', containerField attribute missing ? ";
    return "Could not add child node '" + type + "' to field '" +
        std::string(field.getString() ? field.getString() : "") + "' of '" + owner + "'";
}

bool SnReadNodeTaken(SnTextParser* parser, const SnField& field, SnNode* node)
{
    const SnNode* holder = field.getOwner();
    if (!holder || !node)
        return true;
    if (placeTakesNode(holder, &field, node))
        return true;
    const GName name = placeOf(holder, &field).name;
    SnReadError::post(parser, SnReadErrorNode, "%s\n",
                      SnRefusedNodeText(holder, name, node).c_str());
    if (parser && !node->getName().isEmpty() && node->getNumOwners() == 0)
        parser->removeReference(node->getName(), node);
    return false;
}

SnField* SnTakenNodes(const SnNode* holder, int index, SnField* value, SnMFNode& kept,
                      const SnNode*& refused)
{
    refused = nullptr;
    if (!holder || !value)
        return value;
    const SnFieldClass type = value->getFieldType();
    if (type != SnSFNodeClass && type != SnMFNodeClass)
        return value;
    const Row* row = rowFor(holder, holder->getFieldName(index));
    if (!row)
        return value;
    if (type == SnSFNodeClass) {
        SnNode* node = static_cast<SnSFNode*>(value)->getValue();
        if (!node || rowTakesNode(row, node))
            return value;
        refused = node;
        return nullptr;
    }
    const auto* list = static_cast<const SnMFNode*>(value);
    const int n = list->getNum();
    int i = 0;
    while (i < n && (!list->get1(i) || rowTakesNode(row, list->get1(i))))
        i++;
    if (i == n)
        return value;
    refused = list->get1(i);
    kept.deleteAll();
    for (int j = 0; j < n; j++)
        if (SnNode* node = list->get1(j); !node || rowTakesNode(row, node))
            kept.append(node);
    return &kept;
}
