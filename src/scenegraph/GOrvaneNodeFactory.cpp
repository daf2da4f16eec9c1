#include "scenegraph/GOrvaneNodeFactory.h"

#include "scenegraph/SnFactoryNames.h"
#include "scenegraph/SnNode.h"

GOrvaneNodeFactory::GOrvaneNodeFactory(uint32_t features, int n) : table(n)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    table.enterGroups(features, SnFactoryNames::nodeGroups, SnFactoryNames::nodeGroupCount,
                      SnNode::info);
}

SnNode* GOrvaneNodeFactory::create(const TypeInfo* record)
{
    return record ? static_cast<SnNode*>(record->factory()) : nullptr;
}

SnNode* GOrvaneNodeFactory::createInstance(int code)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    return create(table.atCode(code));
}

SnNode* GOrvaneNodeFactory::createInstance(const GName& typeName)
{
    std::lock_guard<std::recursive_mutex> hold(lock);
    return create(table.find(typeName));
}
