#include "scenegraph/SnFieldList.h"

#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"

SnFieldList::~SnFieldList()
{
    DeleteFields();
}

void SnFieldList::DeleteFields()
{
    for (int i = getLength() - 1; i >= 0; i--)
        delete get(i);
    truncate(0);
}

SnField* SnFieldList::adopt(SnFieldData& table, SnNode* owner, int index)
{
    while (getLength() <= index)
        append(nullptr);
    SnField*& slot = reinterpret_cast<SnField*&>((*this)[index]);
    if (!slot) {
        SnFieldEntry* entry = table.getEntry(index);
        if (entry->defaultValue) {
            slot = entry->defaultValue;
            entry->defaultValue = nullptr;
        } else {
            slot = entry->createInstance();
        }
        if (slot) {
            // Owning marks a field default; a value read for the declaration stays written.
            const bool wasDefault = slot->isDefaultValue();
            slot->setOwner(owner);
            slot->setDefault(wasDefault);
        }
    }
    return slot;
}
