/*
 * Turns lists of type names into a dictionary from interned name to type record. enterGroups first
 * indexes the program's type records by class name, then goes through the selected groups in
 * order, entering or removing one name at a time. find reads that dictionary, so it answers null
 * until enterGroups has run. The by-code array is separate and is sized once by the constructor.
 */
#include "scenegraph/SnFactoryTable.h"

#include <string>
#include <string_view>
#include <unordered_map>

#include "base/GName.h"

bool SnFactoryGroup::selected(uint32_t features) const
{
    // For example, features 0x08 against mask 0x18 leaves 0x08, so anyBitSet selects the group and
    // bitsClear rejects it.
    switch (when) {
    case always:
        return true;
    case anyBitSet:
        return (features & mask) != 0;
    case bitsClear:
        return (features & mask) == 0;
    }
    return false;
}

SnFactoryTable::SnFactoryTable(int n) : codeCount(n > 0 ? n : 0)
{
    // With n zero or negative no array is made, and the range check in atCode then rejects every
    // code before the null array is touched.
    if (codeCount > 0) {
        codes.reset(new const TypeInfo*[codeCount]);
        for (int i = 0; i < codeCount; i++)
            codes[i] = nullptr;
    }
}

void SnFactoryTable::enterGroups(uint32_t features, const SnFactoryGroup* groups, int count,
                                 const TypeInfo& base)
{
    // Every concrete class of the right kind by name; the records are all in place once static
    // initialisation is over.
    std::unordered_map<std::string_view, const TypeInfo*> classes;
    // Records without a factory cannot create anything and are passed over. emplace keeps the
    // first record if two share a class name.
    for (const TypeInfo* t = TypeInfo::root; t; t = t->next)
        if (t->factory && t->IsA(&base))
            classes.emplace(t->name, t);

    std::string className;
    for (int g = 0; g < count; g++) {
        const SnFactoryGroup& group = groups[g];
        if (!group.selected(features))
            continue;
        for (int i = 0; i < group.count; i++) {
            const SnFactoryName& entry = group.names[i];
            if (entry.className)
                className = entry.className;
            else
                className = std::string("Sn") + entry.typeName;
            const GName name(entry.typeName);
            const auto found = classes.find(className);
            if (found == classes.end()) {
                // A later meaning of the name that is not built must not fall back on the
                // earlier class.
                names.remove(SnDict::Key(name.getEntry()));
                continue;
            }
            names.enter(SnDict::Key(name.getEntry()), const_cast<TypeInfo*>(found->second));
        }
    }
}

const TypeInfo* SnFactoryTable::find(const GName& typeName) const
{
    void* value = nullptr;
    names.find(SnDict::Key(typeName.getEntry()), value);
    return static_cast<const TypeInfo*>(value);
}

const TypeInfo* SnFactoryTable::atCode(int code) const
{
    if (code < 0 || code >= codeCount)
        return nullptr;
    return codes[code];
}
