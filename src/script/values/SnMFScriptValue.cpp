#include "script/values/SnMFScriptValue.h"

RT_IMPLEMENT_TYPE(SnMFScriptValue, SnMField)

SnField& SnMFScriptValue::operator=(const SnField& other)
{
    if (&other != this) {
        // Copied first: an element of the other list may hold this list's last reference.
        std::vector<VsValue> copy = static_cast<const SnMFScriptValue&>(other).values;
        values.swap(copy);
    }
    setDefault(false);
    OnChanged();
    return *this;
}

void SnMFScriptValue::makeRoom(int n, bool)
{
    if (n <= 0) {
        std::vector<VsValue>().swap(values);
        return;
    }
    values.resize(size_t(n));
}
