/*
 * Holds the shared behaviour of expression nodes: deleting trees with bounded recursion, checking
 * the stack in front of deep operands, and counting references in argument lists. The VsVar
 * defaults report an unsupported operation through vsError and return an error, nothing or null,
 * so evaluation can carry on in the caller.
 */
#include "script/VsExpr.h"

#include <new>
#include <vector>

#include "script/values/VsField.h"

void VsExpr::destroy(VsExpr* e)
{
    // Deleting a node drops its children, which re-enters this function. In a chain of 100 nodes
    // the first 32 are deleted nested and the 33rd is queued; the outermost call then takes it
    // from the list, and the 65th and 97th are queued in the same way.
    constexpr int deepestDelete = 32;
    thread_local int deleting = 0;
    thread_local std::vector<VsExpr*> pending;
    if (deleting >= deepestDelete) {
        try {
            pending.push_back(e);
            return;
        } catch (const std::bad_alloc&) {
            // Out of memory for the list: deleted on this stack after all.
        }
    }
    ++deleting;
    delete e;
    // The depth stays at 1 while the list is emptied, so nested deletions only add to the list and
    // never start emptying it themselves.
    if (deleting == 1)
        while (!pending.empty()) {
            VsExpr* next = pending.back();
            pending.pop_back();
            delete next;
        }
    --deleting;
}

VsDeepOperand::VsDeepOperand(VsExpr* e) : operand(vsHold(e)) { }

VsDeepOperand::~VsDeepOperand()
{
    vsDrop(operand);
}

void VsDeepOperand::evaluate(VsValue& out, VsContext* ctx)
{
    // With the stack exhausted the operand is not evaluated at all, and out is cleared so that the
    // caller does not read an earlier result.
    if (VsRunGuard::stackExhausted(ctx)) {
        out.destruct();
        return;
    }
    operand->evaluate(out, ctx);
}

VsVar* VsDeepOperand::evaluateVar(VsContext* ctx, VsValue& tmp)
{
    if (VsRunGuard::stackExhausted(ctx))
        return nullptr;
    return operand->evaluateVar(ctx, tmp);
}

int VsExpr::execute(VsContext* ctx)
{
    VsValue tmp;
    evaluate(tmp, ctx);
    return VsNormal;
}

VsVar* VsExpr::evaluateVar(VsContext* ctx, VsValue& tmp)
{
    evaluate(tmp, ctx);
    // The pointer is taken out of tmp, which belongs to the caller so that it outlasts this call.
    return tmp.isFieldObject() ? tmp.field : nullptr;
}

VsValue VsVar::assign(const VsValue& value, int index, VsContext* ctx)
{
    // The message fills the first %s, and vsError appends the context text for the last one.
    vsError(ctx, "script error:%s in %s",
            "array assignment not supported, uninitalized variable ?");
    return VsValue::error;
}

void VsVar::evaluate(VsValue& out, int index, VsContext* ctx)
{
    vsError(ctx, "script error:%s in %s", "array acess not supported");
    out.destruct();
}

VsVar* VsVar::evaluateVar(int index, VsContext* ctx)
{
    vsError(ctx, "script error:%s in %s", "array acess not supported");
    return nullptr;
}

VsValue VsVar::assignMember(const GName& name, const VsValue& value, VsContext* ctx)
{
    vsError(
        ctx,
        "script error:script error: member assignment not supported %s, uninitalized variable ? "
        "in %s",
        name.getString());
    return VsValue::nothing;
}

VsValue VsVar::evaluateMember(const GName& name, VsContext* ctx)
{
    vsError(ctx, "script error:member not supported %s in %s", name.getString());
    return VsValue::nothing;
}

VsValue VsVar::callMember(const GName& name, VsExprList* args, VsContext* ctx)
{
    vsError(ctx, "script error:member function not supported %s in %s", name.getString());
    return VsValue::nothing;
}

VsVar* VsVar::evaluateMemberVar(const GName& name, VsContext* ctx)
{
    vsError(ctx, "script error:property not supported %s in %s", name.getString());
    return nullptr;
}

VsExprList::~VsExprList()
{
    for (int i = 0; i < count; i++)
        if (VsExpr* e = get(i))
            e->unref();
}

void VsExprList::append(VsExpr* e)
{
    // A null entry takes no reference but still occupies its slot, so later arguments keep their
    // positions; the destructor skips it likewise.
    if (e)
        e->ref();
    VbPList::append(e);
}
