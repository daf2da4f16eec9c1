/*
 * Evaluates the operator nodes of a script's syntax tree. A node evaluates its children into
 * VsValue temporaries, combines them and writes the result to out, while assignment, counting and
 * indexing reach variables through evaluateVar and assign. Locals and numeric constants have
 * shortcuts: constructors note the slot number, and evaluation works directly in the frame of
 * ctx->call. Arithmetic, comparison and counting fall back to the ordinary path when that slot is
 * out of reach or holds no number. Joined text is limited by maxJoinedText and by VsRunGuard.
 */
#include "script/VsOperators.h"

#include <cmath>
#include <cstring>
#include <utility>

#include "script/VsFunction.h"
#include "script/VsRunGuard.h"
#include "script/VsTokens.h"
#include "script/values/VsSFString.h"

namespace {
// Longest text that joining may make; longer ones are refused rather than exhausting memory.
constexpr int64_t maxJoinedText = 16 * 1024 * 1024;

// Lets go of an expression's operands (any of them may be missing).
template <class... Operands> void vsDropOperands(Operands*... operands)
{
    (vsDrop(operands), ...);
}

// The slot of a local in the running call's frame; null when the call has no frame for it.
inline VsValue* frameSlot(VsContext* ctx, int slot)
{
    VsFunctionCall* call = ctx->call;
    // The slot number was fixed when the node was built, so it is checked against the function now
    // running before it indexes the frame.
    if (call && call->frame && slot < call->function->getSlotCount())
        return call->frame + slot;
    return nullptr;
}

// The local a syntax node names, or -1.
int localIndex(VsExpr* e)
{
    // A missing node is fine here: dynamic_cast of null gives null, hence -1, and constructors can
    // call this before any null check.
    auto* local = dynamic_cast<VsArgOrLocal*>(e);
    return local ? local->getIndex() : -1;
}

// The binary arithmetic and bit operators on two numbers.
double numericResult(int op, double x, double y)
{
    switch (op) {
    case VsTokPlus:
        return x + y;
    case VsTokMinus:
        return x - y;
    case VsTokTimes:
        return x * y;
    case VsTokDivide:
        return x / y;
    case VsTokMod:
        // The remainder takes the sign of the dividend: -7 % 3 gives -1.
        return std::fmod(x, y);
    case VsTokBitAnd:
        return vsToUint32(x) & vsToUint32(y);
    case VsTokBitOr:
        return vsToUint32(x) | vsToUint32(y);
    case VsTokBitXor:
        return vsToUint32(x) ^ vsToUint32(y);
    case VsTokShl:
        // The shift count is reduced modulo 32, since shifting a 32-bit value by 32 or more is
        // undefined in C++. 1 << 33 therefore shifts by 1 and gives 2.
        return uint32_t(vsToUint32(x) << (vsToUint32(y) % 32));
    case VsTokShr:
        return vsToUint32(x) >> (vsToUint32(y) % 32);
    case VsTokUshr: {
        uint32_t u = vsToUint32(x);
        if (y >= 1)
            u &= 0x7FFFFFFFu;
        return int32_t(u) >> (uint32_t(vsToInt32(y)) & 31);
    }
    default:
        return 0;
    }
}

// The comparisons on two numbers.
bool numericComparison(int op, double x, double y)
{
    switch (op) {
    case VsTokEq:
        return x == y;
    case VsTokNe:
        // With a NaN operand this is true, while the other comparisons here are all false.
        return !(x == y);
    case VsTokLt:
        return x < y;
    case VsTokLe:
        return x <= y;
    case VsTokGe:
        return x >= y;
    default:
        return x > y;
    }
}

}  // namespace

VsDirectOperand::VsDirectOperand(VsExpr* e) : slot(localIndex(e))
{
    // Anything other than a local or a numeric constant leaves slot at -1 and constant false, so
    // readNumber refuses it and the owner evaluates the node normally.
    if (auto* c = dynamic_cast<VsConstant*>(e))
        if (c->getValue().isNumber()) {
            constant = true;
            number = c->getValue().getNumber();
        }
}

uint32_t vsToUint32(double d)
{
    // Out-of-range numbers are clamped, not wrapped: -1 becomes 0 and 5e9 becomes 4294967295. NaN
    // has to be caught first, because it would pass both range tests and reach the cast, which is
    // undefined for it.
    if (d != d)
        return 2147483648u;
    if (d < 0)
        return 0;
    if (d > 4294967295.0)
        return 4294967295u;
    return uint32_t(d);
}

int32_t vsToInt32(double d)
{
    // Written as a negated range test so that NaN fails it too. Whatever does not fit becomes
    // INT32_MIN, which the subscript checks below then reject as negative; 1.9 is cut to 1.
    if (!(d >= -2147483648.0 && d <= 2147483647.0))
        return INT32_MIN;
    return int32_t(d);
}

VsConstant::VsConstant(double number)
{
    value.setNumber(number);
}

VsConstant::VsConstant(char* text) : ownedText(text)
{
    value.setConstantText(text);
}

VsConstant::VsConstant(const VsValue& v) : value(v) { }

VsConstant::~VsConstant()
{
    // The value is cleared before the array it was set from is freed, so it never refers to
    // released text. ownedText is null for the other constructors, and deleting null does nothing.
    value.destruct();
    delete[] ownedText;
}

namespace {
// Whether evaluating e can neither read nor change the local of that slot: constants, other
// locals and arithmetic of them (locals are out of reach of any called function).
bool leavesSlotAlone(VsExpr* e, int slot)
{
    if (!e)
        return false;
    if (dynamic_cast<VsConstant*>(e))
        return true;
    if (auto* local = dynamic_cast<VsArgOrLocal*>(e))
        return local->getIndex() != slot;
    return false;
}
}  // namespace

VsAssign::VsAssign(VsVar* t, VsExpr* v)
    : target(vsHold(t)), value(vsHold(v)), localSlot(localIndex(t))
{
    // Recognises the tree for s = s + x, where the left operand of the sum is the target itself. x
    // may be a constant, another local, or one arithmetic node over those, so s = s + (a + b)
    // qualifies. A tree shaped (s + a) + b does not, because its left operand is a sum and not the
    // local.
    auto* local = dynamic_cast<VsArgOrLocal*>(t);
    auto* sum = dynamic_cast<VsArith*>(v);
    if (!local || !sum || sum->op != VsTokPlus)
        return;
    auto* left = dynamic_cast<VsArgOrLocal*>(sum->left);
    if (left && left->getIndex() == local->getIndex())
        if (leavesSlotAlone(sum->right, local->getIndex()) ||
            (dynamic_cast<VsArith*>(sum->right) &&
             leavesSlotAlone(static_cast<VsArith*>(sum->right)->left, local->getIndex()) &&
             leavesSlotAlone(static_cast<VsArith*>(sum->right)->right, local->getIndex())))
            appendSlot = local->getIndex();
}

VsAssign::~VsAssign()
{
    vsDropOperands(target, value);
}

int VsAssign::execute(VsContext* ctx)
{
    // A statement has no use for the result, which lets run move the value into a local slot;
    // dropped must not be read afterwards.
    VsValue dropped;
    run(dropped, ctx, false);
    return VsNormal;
}

void VsAssign::evaluate(VsValue& out, VsContext* ctx)
{
    run(out, ctx, true);
}

void VsAssign::run(VsValue& out, VsContext* ctx, bool resultWanted)
{
    if (!target || !value) {
        out.setNumber(0);
        return;
    }
    // appendInPlace returns false only before it has evaluated anything, so falling through here
    // cannot run the right-hand side twice.
    if (appendSlot >= 0 && appendInPlace(out, ctx))
        return;
    value->evaluate(out, ctx);
    if (localSlot >= 0) {
        // What VsArgOrLocal::assign does, without its copies.
        if (VsValue* slot = frameSlot(ctx, localSlot)) {
            // A copy is needed when the assignment is itself an operand, as in a = b = c, because
            // out must still hold the value afterwards.
            if (resultWanted)
                *slot = out;
            else
                *slot = std::move(out);
        }
        return;
    }
    // The value has been evaluated by now, and the target works out its own parts inside assign.
    // For a[i] = v the order is therefore v, then i, then a.
    out = target->assign(out, ctx);
}

bool VsAssign::appendInPlace(VsValue& out, VsContext* ctx)
{
    VsFunctionCall* call = ctx->call;
    if (!call || !call->frame || appendSlot >= call->function->getSlotCount())
        return false;
    VsValue& slot = call->frame[appendSlot];
    VsField* object = slot.getFieldObject();
    // Only a text object of the variable's own: any other holder would see it change.
    if (!object || object->getFieldType() != 14 || object->getRefCount() != 1 || object->shared ||
        object->isInterfaceField())
        return false;
    // The cast relies on the constructor, which sets appendSlot only when value is a VsArith. From
    // here on every path returns true, since the right operand is about to be evaluated and must
    // not be evaluated again by run.
    auto* sum = static_cast<VsArith*>(value);
    VsValue b;
    sum->right->evaluate(b, ctx);
    GString& text = const_cast<GString&>(*static_cast<VsSFString*>(object)->getString(ctx));
    const GString* tail = nullptr;
    GString tailText;
    // The text is borrowed where the value can lend it; otherwise it is converted into tailText,
    // which has to live until the memcpy below.
    if (!b.getStringByRef(ctx, tail)) {
        b.getString(ctx, tailText);
        tail = &tailText;
    }
    const int64_t la = text.getLength(), lb = tail->getLength();
    if (la + lb > maxJoinedText) {
        sum->join(out, slot, b, ctx);  // reports
        // join has cleared out at this point, so the variable loses its old text as well.
        out = target->assign(out, ctx);
        return true;
    }
    // The extra 1 keeps space for the terminating null. With 100 characters held and 1 to add, a
    // full buffer makes room 101 and asks the guard for 201 in total, so many short appends follow
    // before the next growth.
    if (la + lb + 1 > text.bufferSize()) {
        // Doubling keeps a run of appends linear.
        const int64_t room = la + lb > la ? la + lb : la;
        // On refusal the variable keeps its old text and only the result is cleared.
        if (!VsRunGuard::mayAllocate(ctx, size_t(la + room))) {
            out.destruct();
            return true;
        }
        text.expand(int(room < maxJoinedText ? room : maxJoinedText));
    } else if (VsRunGuard::tick(ctx, lb / 64)) {
        // Appends that fit the buffer allocate nothing, so their copying is charged as ticks
        // instead: 6400 characters cost 100, fewer than 64 cost none. A true answer abandons the
        // append before the text is touched.
        out.destruct();
        return true;
    }
    // The buffer address is fetched after expand, which may have moved the text.
    std::memcpy(text.getBuffer() + la, tail->getString(), size_t(lb));
    text.setLength(int(la + lb));
    out = slot;
    return true;
}

VsArith::VsArith(VsExpr* l, VsExpr* r, int o)
    : left(vsHold(l)), right(vsHold(r)), directLeft(l), directRight(r), op(o)
{
}

VsArith::~VsArith()
{
    vsDropOperands(left, right);
}

void VsArith::evaluate(VsValue& out, VsContext* ctx)
{
    if (!left || !right) {
        out.destruct();
        return;
    }
    // Reading a local or a constant has no effect, so the ordinary way may read it again.
    double x, y;
    // Both operands must be readable as numbers; if just one is, nothing has been written to out
    // and both are evaluated again below.
    if (directLeft.readNumber(ctx, x) && directRight.readNumber(ctx, y)) {
        out.setNumber(numericResult(op, x, y));
        return;
    }
    VsValue a, b;
    left->evaluate(a, ctx);
    right->evaluate(b, ctx);
    if (a.tag == VsValue::Number && b.tag == VsValue::Number) {
        out.setNumber(numericResult(op, a.number, b.number));
        return;
    }
    // Plus with at least one operand that is not a number joins texts; the other operators accept
    // numbers only.
    if (op == VsTokPlus) {
        join(out, a, b, ctx);
        return;
    }
    vsError(ctx, "Bad numeric operation for this type in %s");
}

void VsArith::join(VsValue& out, const VsValue& a, const VsValue& b, VsContext* ctx)
{
    const GString *pa = nullptr, *pb = nullptr;
    GString ta, tb;
    // Each operand's text is borrowed if possible and converted into a local string otherwise. ta
    // and tb stay in scope until both copies are done, because pa and pb may point at them.
    if (!a.getStringByRef(ctx, pa)) {
        a.getString(ctx, ta);
        pa = &ta;
    }
    if (!b.getStringByRef(ctx, pb)) {
        b.getString(ctx, tb);
        pb = &tb;
    }
    // Lengths are added in 64 bits so that the sum cannot overflow before it is compared with the
    // limit; after that it fits an int.
    const int64_t la = pa->getLength(), lb = pb->getLength();
    if (la + lb > maxJoinedText) {
        vsError(ctx, "script error: text too long in %s");
        VsRunGuard::stopCall();
        out.destruct();
        return;
    }
    if (!VsRunGuard::mayAllocate(ctx, size_t(la + lb))) {
        out.destruct();
        return;
    }
    VsSFString* s = VsSFString::newString(nullptr, 0);
    VsValue joined(s);  // holds the object should the text's allocation fail
    GString& text = const_cast<GString&>(*s->getString(ctx));
    char* buffer = text.expand(int(la + lb));
    // The two texts are laid end to end: "ab" and "cde" copy 2 bytes at offset 0 and 3 at offset
    // 2, giving length 5.
    std::memcpy(buffer, pa->getString(), size_t(la));
    std::memcpy(buffer + la, pb->getString(), size_t(lb));
    text.setLength(int(la + lb));
    out = std::move(joined);
}

VsLogicOp::VsLogicOp(VsExpr* l, VsExpr* r, int o)
    : left(vsHold(l)), right(vsHold(r)), directLeft(l), directRight(r), op(o)
{
}

VsLogicOp::~VsLogicOp()
{
    vsDropOperands(left, right);
}

void VsLogicOp::evaluate(VsValue& out, VsContext* ctx)
{
    if (!left) {
        out.setNumber(0);
        return;
    }
    // Reading a local or a constant has no effect, so the ordinary way may read it again.
    double x, y;
    // And/or are kept off this path because they must not look at the right operand until the left
    // one has been judged.
    if (op != VsTokAnd && op != VsTokOr && directLeft.readNumber(ctx, x) &&
        directRight.readNumber(ctx, y)) {
        out.setNumber(numericComparison(op, x, y) ? 1 : 0);
        return;
    }
    VsValue l;
    left->evaluate(l, ctx);
    if (op == VsTokAnd || op == VsTokOr) {
        const bool lt = l.getBool(ctx);
        // The left side decides alone when it is false for "and" or true for "or", and the right
        // side is then not evaluated. The result is 1 or 0, not the operand: 5 && 7 gives 1.
        if (op == VsTokAnd ? !lt : lt) {
            out.setNumber(lt ? 1 : 0);
            return;
        }
        if (!right) {
            out.setNumber(0);
            return;
        }
        VsValue r;
        right->evaluate(r, ctx);
        out.setNumber(r.getBool(ctx) ? 1 : 0);
        return;
    }
    if (!right) {
        out.setNumber(0);
        return;
    }
    VsValue r;
    right->evaluate(r, ctx);
    if (l.tag == VsValue::Number && r.tag == VsValue::Number) {
        out.setNumber(numericComparison(op, l.number, r.number) ? 1 : 0);
        return;
    }
    if (op == VsTokEq || op == VsTokNe) {
        const bool equal = l.isEqual(r, ctx);
        // Serves both operators: for "not equal" the bracket is false, so unequal operands compare
        // false == false and give 1.
        out.setNumber(equal == (op == VsTokEq) ? 1 : 0);
        return;
    }
    int order;  // <0, 0, >0 as l sorts before, with, after r
    // Ordering against an undefined value yields a cleared result, neither 1 nor 0. Equality was
    // settled above, so undefined values can still be tested with == and !=.
    if (l.tag == VsValue::Undefined || r.tag == VsValue::Undefined) {
        out.destruct();
        return;
    }
    GString tl, tr;
    l.getString(ctx, tl);
    r.getString(ctx, tr);
    // Mixed or non-numeric operands are ordered as text, byte by byte, so the string "10" sorts
    // before the string "9".
    order = std::strcmp(tl, tr);
    bool result;
    switch (op) {
    case VsTokLt:
        result = order < 0;
        break;
    case VsTokLe:
        result = order <= 0;
        break;
    case VsTokGe:
        result = order >= 0;
        break;
    default:
        result = order > 0;
        break;
    }
    out.setNumber(result ? 1 : 0);
}

VsULogicOp::VsULogicOp(VsExpr* e, int o) : operand(vsHold(e)), op(o) { }

VsULogicOp::~VsULogicOp()
{
    vsDrop(operand);
}

void VsULogicOp::evaluate(VsValue& out, VsContext* ctx)
{
    if (!operand) {
        out.setNumber(0);
        return;
    }
    VsValue v;
    operand->evaluate(v, ctx);
    if (v.tag == VsValue::Number)
        out.setNumber(v.number == 0 ? 1 : 0);
    else
        out.setNumber(v.getBool(ctx) ? 0 : 1);
}

VsUArithOp::VsUArithOp(VsExpr* e, int o) : operand(vsHold(e)), op(o) { }

VsUArithOp::~VsUArithOp()
{
    vsDrop(operand);
}

void VsUArithOp::evaluate(VsValue& out, VsContext* ctx)
{
    if (!operand) {
        out.destruct();
        return;
    }
    VsValue v;
    operand->evaluate(v, ctx);
    if (v.tag != VsValue::Number) {
        vsError(ctx, "Need numeric expression for unary operator in %s");
        out.destruct();
        return;
    }
    // Uses the signed conversion, so ~5 gives -6, whereas the two-operand bit operators convert to
    // unsigned.
    if (op == VsTokBitNot)
        out.setNumber(~vsToInt32(v.number));
    else
        out.setNumber(-v.number);
}

VsIncDec::VsIncDec(VsExpr* e, int inc, int pre)
    : operand(vsHold(e)), increment(inc), prefix(pre), localSlot(localIndex(e))
{
}

VsIncDec::~VsIncDec()
{
    vsDrop(operand);
}

void VsIncDec::evaluate(VsValue& out, VsContext* ctx)
{
    if (!operand) {
        out.setNumber(0);
        return;
    }
    // A local holding a number counts in its slot.
    if (localSlot >= 0)
        if (VsValue* slot = frameSlot(ctx, localSlot))
            if (slot->tag == VsValue::Number) {
                // The old number is saved before the slot changes, as the postfix form returns it:
                // with i at 5, i++ gives 5 and ++i gives 6, both leaving 6.
                const double before = slot->number;
                slot->number = before + (increment ? 1 : -1);
                out.setNumber(prefix ? slot->number : before);
                return;
            }
    VsValue old;
    operand->evaluate(old, ctx);
    // The step is made on a copy so that both values are at hand for the result. If it is not a
    // number, the error is reported and the copy is assigned back unchanged.
    VsValue next(old);
    if (next.tag == VsValue::Number)
        next.number += increment ? 1 : -1;
    else
        vsError(ctx, "Need numeric expression for increment operator in %s");
    VsValue tmp;
    if (VsVar* var = operand->evaluateVar(ctx, tmp)) {
        VsRef<VsVar> keep(var);
        var->assign(next, ctx);
    } else {
        vsError(ctx, "script error:%s in %s", "++:Cant get variable");
    }
    out = prefix ? std::move(next) : std::move(old);
}

VsCondExpr::VsCondExpr(VsExpr* c, VsExpr* f, VsExpr* s)
    : condition(vsHold(c)), first(vsHold(f)), second(vsHold(s))
{
}

VsCondExpr::~VsCondExpr()
{
    vsDropOperands(condition, first, second);
}

void VsCondExpr::evaluate(VsValue& out, VsContext* ctx)
{
    if (!condition) {
        out.destruct();
        return;
    }
    // out serves as scratch space for the condition; getBool reads it before the chosen branch
    // overwrites it. Only that branch is evaluated.
    condition->evaluate(out, ctx);
    VsExpr* branch = out.getBool(ctx) ? first : second;
    if (branch)
        branch->evaluate(out, ctx);
    else
        out.setNumber(0);
}

VsComma::VsComma(VsExpr* l, VsExpr* r) : left(vsHold(l)), right(vsHold(r)) { }

VsComma::~VsComma()
{
    vsDropOperands(left, right);
}

void VsComma::evaluate(VsValue& out, VsContext* ctx)
{
    // The left side runs for its effects, and its value is overwritten by the right side or by 0.
    if (left)
        left->evaluate(out, ctx);
    if (right)
        right->evaluate(out, ctx);
    else
        out.setNumber(0);
}

VsArrayVar::VsArrayVar(VsExpr* a, VsExpr* i) : array(vsHold(a)), index(vsHold(i)) { }

VsArrayVar::~VsArrayVar()
{
    vsDropOperands(array, index);
}

void VsArrayVar::evaluate(VsValue& out, VsContext* ctx)
{
    if (!array || !index) {
        out.destruct();
        return;
    }
    VsValue i;
    index->evaluate(i, ctx);
    if (i.tag != VsValue::Number) {
        vsError(ctx, "Arrary subscript must be number in %s");
        return;
    }
    // The fraction is dropped, so a[2.7] reads element 2. NaN and numbers too large for 32 bits
    // turn into INT32_MIN and are rejected by the next test.
    const int n = vsToInt32(i.number);
    if (n < 0) {
        vsError(ctx, "Arrary subscript %d out of range in %s", n);
        return;
    }
    VsValue tmp;
    if (VsVar* var = array->evaluateVar(ctx, tmp)) {
        // Keeps the variable referenced during the element access. It is declared after tmp and so
        // released before it, in case the variable depends on the temporary.
        VsRef<VsVar> keep(var);
        var->evaluate(out, n, ctx);
        return;
    }
    if (vsEchoErrors())
        GReporter::current->Error("script error: Bad array variable");
    out.destruct();
}

VsValue VsArrayVar::assign(const VsValue& value, VsContext* ctx)
{
    if (!array || !index)
        return VsValue::nothing;
    VsValue i;
    index->evaluate(i, ctx);
    if (i.tag != VsValue::Number) {
        vsError(ctx, "Arrary subscript must be number in %s");
        return VsValue::nothing;
    }
    const int n = vsToInt32(i.number);
    if (n < 0) {
        vsError(ctx, "Arrary subscript out of range in %s");
        return VsValue::nothing;
    }
    VsValue tmp;
    // The array is asked for as a variable, not as a value, so that the element is written through
    // to the variable itself.
    if (VsVar* var = array->evaluateVar(ctx, tmp)) {
        VsRef<VsVar> keep(var);
        return var->assign(value, n, ctx);
    }
    vsError(ctx, "script error:%s in %s", "Bad array variable");
    return VsValue::nothing;
}

// Gives the element as a variable, which is what makes a[i][j] work: the outer node calls this on
// the inner one and then indexes the variable it gets back.
VsVar* VsArrayVar::evaluateVar(VsContext* ctx, VsValue& tmp)
{
    if (!array || !index)
        return nullptr;
    VsValue i;
    index->evaluate(i, ctx);
    if (i.tag != VsValue::Number) {
        vsError(ctx, "Arrary subscript must be number in %s");
        return nullptr;
    }
    const int n = vsToInt32(i.number);
    if (n < 0) {
        vsError(ctx, "Array subscript out of range in %s");
        return nullptr;
    }
    VsValue arrayValue;
    if (VsVar* var = array->evaluateVar(ctx, arrayValue))
        return var->evaluateVar(n, ctx);
    return nullptr;
}

VsVarStatementExpr::VsVarStatementExpr(VsStatementList* l) : list(l) { }

VsVarStatementExpr::~VsVarStatementExpr()
{
    delete list;
}

int VsVarStatementExpr::execute(VsContext* ctx)
{
    // Passes the list's completion code on; evaluate ignores it, since a declaration has no value
    // to give.
    return list ? list->execute(ctx) : VsNormal;
}

void VsVarStatementExpr::evaluate(VsValue& out, VsContext* ctx)
{
    if (list)
        list->execute(ctx);
    out.destruct();
}
