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

// Answers kept in sets of four slots a key, 2^bits sets: the few keys a world's fields use
// often may share a set, by where the linker and the heap put their records and tables, and
// then keep their answers all the same. The newest answer comes first; a full set loses its
// oldest. A slot whose key fields are null matches no key.
template <class Slot, int bits> struct SetCache {
    Slot slots[4 << bits];

    template <class Matches, class Make> const Slot& find(uint64_t key, Matches matches, Make make)
    {
        Slot* const set = slots + 4 * slotOf<bits>(key);
        for (int i = 0; i < 4; i++)
            if (matches(set[i]))
                return set[i];
        for (int i = 3; i > 0; i--)
            set[i] = set[i - 1];
        set[0] = make();
        return set[0];
    }
};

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
    static thread_local SetCache<Kept, 4> kept;
    const TypeInfo* record = holder->Id().get();
    const std::ptrdiff_t offset =
        reinterpret_cast<const char*>(field) - reinterpret_cast<const char*>(holder);
    return kept
        .find(
            reinterpret_cast<uintptr_t>(record) ^ reinterpret_cast<uintptr_t>(table) * 31 ^
                uint64_t(offset) << 40,
            [&](const Kept& k) {
                return k.record == record && k.table == table && k.offset == offset;
            },
            [&] {
                const GName name = fieldNameOf(holder, field);
                return Kept {
                    record, table, offset, {name, rowFor(holder, name), SnIsVolumeField(name)}};
            })
        .place;
}

// Whether the row takes a node of that class. Every node read into a list asks: the answers
// met last are kept per class and row.
bool rowTakes(const Row& row, const SnNode* typed)
{
    struct Answer {
        const TypeInfo* record = nullptr;
        const Row* row = nullptr;
        bool takes = false;
    };
    static thread_local SetCache<Answer, 5> answers;
    const TypeInfo* record = typed->Id().get();
    return answers
        .find(
            reinterpret_cast<uintptr_t>(record) ^ uint64_t(&row - rows) << 48,
            [&](const Answer& a) { return a.record == record && a.row == &row; },
            [&] {
                return Answer {record, &row,
                               row.takes ? isOfAny(typed, row.takes) : !isPropertyNode(typed)};
            })
        .takes;
}

// Whether the node is a prototype instance: every node read into a field asks, so the answers
// met last are kept per class.
bool isInstance(const SnNode* node)
{
    struct Answer {
        const TypeInfo* record = nullptr;
        bool instance = false;
    };
    static thread_local SetCache<Answer, 4> answers;
    const TypeInfo* record = node->Id().get();
    return answers
        .find(
            reinterpret_cast<uintptr_t>(record),
            [&](const Answer& a) { return a.record == record; },
            [&] {
                return Answer {record, node->IsA(SnProtoInstance::info)};
            })
        .instance;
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

struct Verdict {
    const TypeInfo* holder = nullptr;
    const SnFieldData* table = nullptr;
    std::ptrdiff_t offset = 0;
    const TypeInfo* node = nullptr;
    bool takes;     // outside a volume field
    bool children;  // a children list: inside a volume field it takes every node
    bool late;      // a prototype instance at a place with a row: judged by its type now
};

// A verdict not kept yet: made apart from the look-up that every node read into a field makes.
__attribute__((noinline)) Verdict judge(const SnNode* holder, const SnFieldData* table,
                                        std::ptrdiff_t offset, const SnField* field, SnNode* node)
{
    const Row* row = placeOf(holder, field).row;
    const bool instance = isInstance(node);
    return Verdict {holder->Id().get(),
                    table,
                    offset,
                    node->Id().get(),
                    !row || instance || rowTakes(*row, node),
                    row && !row->takes,
                    instance && row};
}

// Whether the field at that place of holder takes node. Every node read into a field asks, so
// the verdicts met last are kept per holder class, table, place and node class, in one look-up
// instead of a place's and a row's. A prototype instance is judged by the type its declaration
// gives, which may arrive late: where a row judges it, its verdict is never kept.
inline __attribute__((always_inline)) bool placeTakesNode(const SnNode* holder,
                                                          const SnField* field, SnNode* node)
{
    const SnFieldData* table = holder->getFieldData();
    if (!table)
        return true;
    static thread_local SetCache<Verdict, 5> verdicts;
    const TypeInfo* holderRecord = holder->Id().get();
    const TypeInfo* nodeRecord = node->Id().get();
    const std::ptrdiff_t offset =
        reinterpret_cast<const char*>(field) - reinterpret_cast<const char*>(holder);
    const Verdict& v = verdicts.find(
        reinterpret_cast<uintptr_t>(holderRecord) ^ reinterpret_cast<uintptr_t>(table) * 31 ^
            reinterpret_cast<uintptr_t>(nodeRecord) * 17 ^ uint64_t(offset) << 40,
        [&](const Verdict& k) {
            return k.holder == holderRecord && k.table == table && k.offset == offset &&
                k.node == nodeRecord;
        },
        [&] { return judge(holder, table, offset, field, node); });
    if (v.late)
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
__attribute__((noinline)) bool placeIsVolume(const SnNode* holder, const SnField* field)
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
    static thread_local SetCache<Volumes, 3> kept;
    const TypeInfo* record = holder->Id().get();
    const Volumes& k = kept.find(
        reinterpret_cast<uintptr_t>(record) ^ reinterpret_cast<uintptr_t>(table) * 31,
        [&](const Volumes& v) { return v.record == record && v.table == table; },
        [&] {
            Volumes v;
            v.record = record;
            v.table = table;
            for (int i = 0; i < table->getNumFields(); i++) {
                const SnFieldEntry* entry = table->getEntry(i);
                if (entry && entry->hasStorage() && SnIsVolumeField(entry->name)) {
                    if (v.count < most)
                        v.at[v.count] = entry->offset;
                    v.count++;
                }
            }
            return v;
        });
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

SnVolumeFieldScope::SnVolumeFieldScope(const SnField& field) : volume(false)
{
    // Most tables have no volume field: they are answered before any look-up.
    const SnNode* holder = field.getOwner();
    const SnFieldData* table = holder ? holder->getFieldData() : nullptr;
    if (table && table->mayHoldVolume() && placeIsVolume(holder, &field)) {
        volume = true;
        volumeDepth++;
    }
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

namespace {

__attribute__((noinline)) bool refuseNode(SnTextParser* parser, const SnNode* holder,
                                          const SnField& field, SnNode* node)
{
    const GName name = placeOf(holder, &field).name;
    SnReadError::post(parser, SnReadErrorNode, "%s\n",
                      SnRefusedNodeText(holder, name, node).c_str());
    if (parser && !node->getName().isEmpty() && node->getNumOwners() == 0)
        parser->removeReference(node->getName(), node);
    return false;
}

}  // namespace

bool SnReadNodeTaken(SnTextParser* parser, const SnField& field, SnNode* node)
{
    const SnNode* holder = field.getOwner();
    if (!holder || !node || placeTakesNode(holder, &field, node))
        return true;
    return refuseNode(parser, holder, field, node);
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
