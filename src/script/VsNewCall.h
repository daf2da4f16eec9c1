#pragma once
// VsNewCall: new ClassName(arguments). The class name is resolved to a field type code when the
// node is built; each evaluation makes a new script object and runs its constructor on the
// arguments.

#include "scenegraph/SnFieldType.h"
#include "script/VsExpr.h"

class VsNewCall : public VsExpr {
public:
    explicit VsNewCall(const char* className);
    VsNewCall(const char* className, VsExprList& arguments);
    void evaluate(VsValue& out, VsContext* ctx) override;

    const char* getClassName() const { return className.getString(); }
    SnFieldClass getFieldClass() const { return fieldClass; }
    // The type code of an accepted class name (aliases included), else 0.
    static SnFieldClass fieldClassOf(const char* className);

private:
    void setFieldClass(const char* className);

    GString className;
    VsExprList arguments;
    SnFieldClass fieldClass = SnNoFieldClass;
};
