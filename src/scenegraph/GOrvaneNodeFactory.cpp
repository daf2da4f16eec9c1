/*
 * Creates nodes by code or type name from a table that the constructor fills according to the
 * feature bits.
 */
#include "scenegraph/GOrvaneNodeFactory.h"

#include "scenegraph/SnFactoryNames.h"
#include "scenegraph/SnNode.h"

GOrvaneNodeFactory::GOrvaneNodeFactory(uint32_t features, int n) : table(n)
{
    table.enterGroups(features, SnFactoryNames::nodeGroups, SnFactoryNames::nodeGroupCount,
                      SnNode::info);
}

SnNode* GOrvaneNodeFactory::create(const TypeInfo* record)
{
    // A failed lookup gives null; the cast is unchecked, so records must be of SnNode types.
    return record ? static_cast<SnNode*>(record->factory()) : nullptr;
}

SnNode* GOrvaneNodeFactory::createInstance(int code)
{
    return create(table.atCode(code));
}

SnNode* GOrvaneNodeFactory::createInstance(const GName& typeName)
{
    return create(table.find(typeName));
}
