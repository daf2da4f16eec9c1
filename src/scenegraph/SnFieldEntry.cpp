/*
 * Answers from an entry's kind number and type record: the names of both, whether a field matches,
 * and new fields assigned the default.
 */
#include "scenegraph/SnFieldEntry.h"

#include <cfloat>
#include <cstring>

#include "scenegraph/SnField.h"

SnFieldEntry::SnFieldEntry() : minimum(-FLT_MAX), maximum(FLT_MAX) { }

SnFieldEntry::~SnFieldEntry()
{
    delete defaultValue;
}

const char* SnFieldEntry::getFieldType(bool x3d) const
{
    // Any kind outside 0 to 4, say 7, takes slot 5.
    const int k = (kind >= 0 && kind <= 4) ? kind : 5;
    return x3d ? SnFieldTypeNamesX3D[k] : SnFieldTypeNames[k];
}

const char* SnFieldEntry::getType() const
{
    if (!type)
        return "";
    const char* name = type->name;
    return std::strncmp(name, "Sn", 2) == 0 ? name + 2 : name;
}

SnField* SnFieldEntry::createInstance() const
{
    RTRoot* object = TypeId(type).New();
    if (!object)
        return nullptr;
    SnField* field = static_cast<SnField*>(object);
    // The default is assigned, not handed over, as the entry still deletes it.
    if (defaultValue)
        *field = *defaultValue;
    return field;
}

bool SnFieldEntry::matchFieldType(const SnField* field) const
{
    return field && type && field->IsA(type);
}
