#include "script/values/VsSFString.h"

#include "scenegraph/SnSFString.h"

VsSFString::VsSFString(SnField* field, Permission permission, int shared)
    : VsField(field, permission, shared)
{
}

VsSFString* VsSFString::newField(SnField* field, Permission permission, int shared)
{
    if (!field && !shared)
        field = new SnSFString;
    return new VsSFString(field, permission, shared);
}

VsSFString* VsSFString::newString(const char* text, int length)
{
    auto* field = new SnSFString;
    field->editValue().Assign(text, length);
    return new VsSFString(field, ReadWrite, 0);
}

const GString* VsSFString::getString(VsContext* ctx) const
{
    SnField* f = getField(ctx);
    return f ? &static_cast<SnSFString*>(f)->getValue() : nullptr;
}

bool VsSFString::evaluateBool(VsContext* ctx)
{
    const GString* s = getString(ctx);
    return s && !s->isEmpty();
}
