// The GeoNavigator's script methods belong to the script engine, the only caller: the SFNode
// object of a GeoNavigator node hands its member calls here.

#include "base/GName.h"
#include "script/VsExpr.h"
#include "view/SnNavigator.h"

VsValue SnGeoNavigator::ScriptingMethodEvaluate(const GName& name, VsExprList*, VsContext* ctx)
{
    vsError(ctx, "script error: Bad GeoNavigator method call %s in %s", name.getString());
    return VsValue::nothing;
}
