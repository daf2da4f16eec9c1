#pragma once
// VsMemberAccess and VsMethodCall: the dot. Both forward to the object's member operations; a
// plain string gets a temporary SFString object so that string members and methods reach it.
// A null object stands for Math: its function or constant is resolved by name at construction.

#include "base/GName.h"
#include "script/VsExpr.h"

class VsMemberAccess : public VsVar {
public:
    VsMemberAccess(VsExpr* object, const char* name);
    ~VsMemberAccess() override;

    using VsVar::assign;
    using VsVar::evaluate;
    using VsVar::evaluateVar;
    void evaluate(VsValue& out, VsContext* ctx) override;
    VsVar* evaluateVar(VsContext* ctx, VsValue& tmp) override;
    VsValue assign(const VsValue& value, VsContext* ctx) override;

private:
    VsExpr* object;
    int mathConstant = 0;
    GName name;
};

class VsMethodCall : public VsExpr {
public:
    VsMethodCall(VsExpr* object, const char* name, VsExprList& arguments);
    ~VsMethodCall() override;
    void evaluate(VsValue& out, VsContext* ctx) override;

private:
    VsExpr* object;
    int mathFunction = 0;
    VsExprList arguments;
    GName name;
};
