#include "scenegraph/SnImportExport.h"

#include "scenegraph/SnFieldRegistration.h"

RT_IMPLEMENT_ABSTRACT_TYPE(SnNodeReference, SnNode)
RT_IMPLEMENT_TYPE(SnImport, SnNodeReference)
SN_NODE_IMPLEMENT_COMMON(SnImport)
RT_IMPLEMENT_TYPE(SnExport, SnNodeReference)
SN_NODE_IMPLEMENT_COMMON(SnExport)

// The record's own table is empty; fields are always the named node's, so that an access by
// index never lands inside the record itself.

SnFieldData* SnNodeReference::getFieldData() const
{
    const SnNode* target = node.getValue();
    return target ? target->getFieldData() : nullptr;
}

SnField* SnNodeReference::getField(const char* name) const
{
    const SnNode* target = node.getValue();
    return target ? target->getField(name) : nullptr;
}

SnField* SnNodeReference::getField(int index) const
{
    const SnNode* target = node.getValue();
    return target ? target->getField(index) : nullptr;
}

SnImport::SnImport()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
}

SnImport::~SnImport()
{
    setInline(nullptr);
}

void SnImport::setInline(SnNode* n)
{
    inlineNode = n;
}

SnExport::SnExport()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
}
