#pragma once
// The groups of Browser methods beyond the world and scene ones, and the small argument helpers
// they share. Each group answers false for a name that is not its own.

#include "base/GString.h"
#include "script/VsExpr.h"

class GName;
class IScriptBrowser;
class SnNode;

// Viewpoints, navigation values and picking.
bool browserNavigationMethod(IScriptBrowser* browser, const GName& name, VsExprList* args,
                             VsContext* ctx, VsValue& result);
// Display, options, window and input; loading, memory and cache.
bool browserDisplayMethod(IScriptBrowser* browser, const GName& name, VsExprList* args,
                          VsContext* ctx, VsValue& result);

namespace vsbrowser {

// One call of a method of the groups.
struct Call {
    IScriptBrowser* browser;
    const GName& name;
    VsExprList* args;
    VsContext* ctx;
};
using Method = VsValue (*)(Call&);

// Argument i evaluated; undefined when it is missing.
VsValue argument(VsExprList* args, int i, VsContext* ctx);
GString argumentText(VsExprList* args, int i, VsContext* ctx);
inline int count(VsExprList* args)
{
    return args ? args->getLength() : 0;
}
// A new SFString object holding the text.
VsValue text(const char* s);
// A new SFNode object holding the node (or none).
VsValue nodeObject(SnNode* node);
// The shared failure forms: the wrong-number error, and the warnings shown only while errors
// are echoed.
VsValue wrongNumber(VsContext* ctx, const GName& name);
void warning(const char* format, const char* a, const char* b = nullptr);
VsValue wrongNumberWarning(const GName& name);
VsValue noParametersWarning(const GName& name);
inline VsValue flag(bool on)
{
    return VsValue(on ? 1.0 : 0.0);
}

}  // namespace vsbrowser
