#include "script/values/VsArray.h"

#include "script/values/SnMFScriptValue.h"

VsArray* VsArray::newField(SnField* field, Permission permission, int shared)
{
    if (!field && !shared)
        field = new SnMFScriptValue;
    return new VsArray(field, permission, shared);
}

SnMFScriptValue* VsArray::getList(VsContext* ctx) const
{
    return static_cast<SnMFScriptValue*>(getField(ctx));
}

void VsArray::evaluate(VsValue& out, int index, VsContext* ctx)
{
    if (!checkRead(index, ctx)) {
        out.destruct();
        return;
    }
    out = (*getList(ctx))[index];
}

VsValue VsArray::assign(const VsValue& value, int index, VsContext* ctx)
{
    // Reports a bad index, refuses a read-only object silently and grows the list.
    if (!prepareWrite(index, ctx))
        return VsValue::nothing;
    SnMFScriptValue* list = getList(ctx);
    VsValue& element = (*list)[index];
    if (value.tag == VsValue::ConstantText) {
        // A borrowed text would outlive its producer in a list: the list keeps its own copy.
        GString text;
        value.getString(ctx, text);
        element.setOwnedText(text.getString(), text.getLength());
    } else {
        element = value;
    }
    list->setDefault(false);
    list->OnChanged();
    return value;
}
