#include "scenegraph/SnFieldList.h"

#include "scenegraph/SnField.h"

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
