#pragma once
// VsNewCall: new ClassName(arguments). The script object classes it constructs are not built
// yet: the node keeps its class name and arguments and evaluates to undefined.

#include "script/VsExpr.h"

class VsNewCall : public VsExpr {
public:
    explicit VsNewCall(const char* className);
    VsNewCall(const char* className, VsExprList& arguments);
    void evaluate(VsValue& out, VsContext* ctx) override;

    const char* getClassName() const { return className.getString(); }

private:
    GString className;
    VsExprList arguments;
};
