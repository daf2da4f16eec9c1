#pragma once
// VsExpr: a counted expression node that writes its result into a caller's value; VsVar: an
// expression that can also be assigned to, indexed and asked for members; VsExprList: the
// argument expressions of a call.
//
// Nodes are made with a count of 0; every holder (parent node, list, program) takes one
// reference. The defaults of VsVar report that the operation is not supported.

#include <utility>

#include "base/GName.h"
#include "base/GReporter.h"
#include "base/VbPList.h"
#include "script/VsStatement.h"
#include "script/VsValue.h"

class VsExprList;

class VsExpr : public VsStatement {
public:
    VsExpr() = default;
    ~VsExpr() override = default;

    VsExpr* ref()
    {
        ++refCount;
        return this;
    }
    int unref()
    {
        if (--refCount <= 0) {
            destroy(this);
            return 0;
        }
        return refCount;
    }
    VsExpr* unrefNoDelete()
    {
        --refCount;
        return this;
    }
    int getRefCount() const { return refCount; }
    void release() override { unref(); }

    // As a statement: evaluates into a temporary and drops it.
    int execute(VsContext* ctx) override;
    virtual void evaluate(VsValue& out, VsContext* ctx) = 0;
    // Evaluates into tmp; answers the field object when the result is one.
    virtual class VsVar* evaluateVar(VsContext* ctx, VsValue& tmp);

private:
    // Deletes e; a tree deeper than a few dozen nodes is deleted a level at a time from a list,
    // so that no depth of expression exhausts the stack.
    static void destroy(VsExpr* e);
    int refCount = 0;
};

// An operand deep in its expression's tree, held through this node, which checks the stack
// before evaluating it: a tree as deep as the grammar allows stops with "too deeply nested calls"
// before the thread's stack runs low. The grammar puts one every few dozen levels.
class VsDeepOperand : public VsExpr {
public:
    explicit VsDeepOperand(VsExpr* operand);
    ~VsDeepOperand() override;
    void evaluate(VsValue& out, VsContext* ctx) override;
    VsVar* evaluateVar(VsContext* ctx, VsValue& tmp) override;

    // The depths (1, 2, ...) of operands the grammar puts behind this node.
    static bool checkedAt(int depth) { return depth > 0 && depth % 32 == 0; }

private:
    VsExpr* operand;
};

// Counted hold and release of a syntax-tree child that may be absent.
template <class T> T* vsHold(T* e)
{
    if (e)
        e->ref();
    return e;
}
inline void vsDrop(VsExpr* e)
{
    if (e)
        e->unref();
}

class VsVar : public VsExpr {
public:
    using VsExpr::evaluate;
    VsVar* evaluateVar(VsContext* ctx, VsValue& tmp) override { return this; }

    virtual VsValue assign(const VsValue& value, VsContext* ctx) = 0;
    virtual VsValue assign(const VsValue& value, int index, VsContext* ctx);
    virtual void evaluate(VsValue& out, int index, VsContext* ctx);
    virtual VsVar* evaluateVar(int index, VsContext* ctx);
    virtual VsValue assignMember(const GName& name, const VsValue& value, VsContext* ctx);
    virtual VsValue evaluateMember(const GName& name, VsContext* ctx);
    virtual VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx);
    virtual VsVar* evaluateMemberVar(const GName& name, VsContext* ctx);
    virtual bool isVsField() const { return false; }
};

// Each entry holds one reference.
class VsExprList : public VbPList {
public:
    VsExprList() = default;
    ~VsExprList();
    VsExprList(const VsExprList&) = delete;
    VsExprList& operator=(const VsExprList&) = delete;

    void append(VsExpr* e);  // takes a reference (null is kept as a missing argument)
    VsExpr* get(int i) const { return static_cast<VsExpr*>(slots()[i]); }
    int getLength() const { return count; }
};

// Keeps one reference on a node for the life of the holder.
template <class T> class VsRef {
public:
    VsRef() = default;
    explicit VsRef(T* p) : node(p)
    {
        if (node)
            node->ref();
    }
    VsRef(const VsRef& o) : VsRef(o.node) { }
    VsRef& operator=(const VsRef& o)
    {
        VsRef copy(o);
        std::swap(node, copy.node);
        return *this;
    }
    ~VsRef()
    {
        if (node)
            node->unref();
    }
    T* get() const { return node; }
    T* operator->() const { return node; }
    explicit operator bool() const { return node != nullptr; }

private:
    T* node = nullptr;
};

// Script messages go to the reporter of the running call, else to the current one; the context
// text of the running call (its function and Script node) fills the format's last %s.
GReporter* vsReporter(VsContext* ctx);
void vsContextText(VsContext* ctx, GString& out);
template <class... A> void vsError(VsContext* ctx, const char* format, A... args)
{
    GString where;
    vsContextText(ctx, where);
    if (GReporter* r = vsReporter(ctx))
        r->Error(format, args..., where.getString());
}
// True when the current reporter echoes errors: minor diagnostics are reported only then.
bool vsEchoErrors();
