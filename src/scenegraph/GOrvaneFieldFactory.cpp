/*
 * Creates fields by code or type name from a table that the constructor fills according to the
 * feature bits.
 */
#include "scenegraph/GOrvaneFieldFactory.h"

#include "scenegraph/SnFactoryNames.h"
#include "scenegraph/SnField.h"

GOrvaneFieldFactory::GOrvaneFieldFactory(uint32_t features, int n) : table(n)
{
    table.enterGroups(features, SnFactoryNames::fieldGroups, SnFactoryNames::fieldGroupCount,
                      SnField::info);
}

static SnField* newField(const TypeInfo* record)
{
    // A failed lookup gives null; the cast is unchecked, so records must be of SnField types.
    return record ? static_cast<SnField*>(record->factory()) : nullptr;
}

SnField* GOrvaneFieldFactory::createInstance(int code)
{
    return newField(table.atCode(code));
}

SnField* GOrvaneFieldFactory::createInstance(const GName& typeName)
{
    return newField(table.find(typeName));
}
