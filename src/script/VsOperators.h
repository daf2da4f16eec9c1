#pragma once
// The operator nodes of script expressions: constants, assignment, arithmetic and bit operators,
// comparisons and logic, unary operators, increment and decrement, the conditional, the comma,
// indexing, and the wrapper that lets var declarations stand in a for initialiser.
//
// Children are held with one reference each; a missing child is null and gives the result the
// node defines for it.

#include <cstdint>

#include "script/VsExpr.h"
#include "script/VsFunction.h"

// The 32-bit conversions of the bit operators.
uint32_t vsToUint32(double d);
int32_t vsToInt32(double d);

// An operand that is a local slot or a constant, read as a number in place: no virtual call and
// no copy of a value in the loops that do arithmetic on locals.
class VsDirectOperand {
public:
    explicit VsDirectOperand(VsExpr* e);
    // The operand's number; false when it is something else (or an unset local), which the
    // caller then evaluates the ordinary way.
    bool readNumber(VsContext* ctx, double& out) const
    {
        if (slot < 0) {
            out = number;
            return constant;
        }
        const VsFunctionCall* call = ctx->call;
        if (!call || !call->frame || slot >= call->function->getSlotCount())
            return false;
        const VsValue& v = call->frame[slot];
        if (v.tag != VsValue::Number)
            return false;
        out = v.number;
        return true;
    }

private:
    int slot = -1;
    bool constant = false;
    double number = 0;
};

class VsConstant : public VsExpr {
public:
    explicit VsConstant(double number);
    explicit VsConstant(char* text);  // takes the new[] array over
    explicit VsConstant(const VsValue& value);
    ~VsConstant() override;
    void evaluate(VsValue& out, VsContext* ctx) override { out = value; }
    const VsValue& getValue() const { return value; }

private:
    VsValue value;
    char* ownedText = nullptr;
};

// s = s + x and s += x on a local variable append to the text in place, in amortised constant
// time, when nothing but the variable holds it and x cannot reach the variable. A local target
// is written straight into its slot; as a statement the value moves there without a copy.
class VsAssign : public VsExpr {
public:
    VsAssign(VsVar* target, VsExpr* value);
    ~VsAssign() override;
    int execute(VsContext* ctx) override;
    void evaluate(VsValue& out, VsContext* ctx) override;

private:
    void run(VsValue& out, VsContext* ctx, bool resultWanted);
    bool appendInPlace(VsValue& out, VsContext* ctx);
    VsVar* target;
    VsExpr* value;
    int localSlot = -1;   // the local assigned to, or -1
    int appendSlot = -1;  // the local appended to, or -1
};

class VsArith : public VsExpr {
public:
    VsArith(VsExpr* left, VsExpr* right, int op);
    ~VsArith() override;
    void evaluate(VsValue& out, VsContext* ctx) override;
    // The operation on two evaluated operands.
    void apply(VsValue& out, const VsValue& a, const VsValue& b, VsContext* ctx);

private:
    friend class VsAssign;
    void join(VsValue& out, const VsValue& a, const VsValue& b, VsContext* ctx);
    VsExpr* left;
    VsExpr* right;
    VsDirectOperand directLeft, directRight;
    int op;
};

class VsLogicOp : public VsExpr {
public:
    VsLogicOp(VsExpr* left, VsExpr* right, int op);
    ~VsLogicOp() override;
    void evaluate(VsValue& out, VsContext* ctx) override;

private:
    VsExpr* left;
    VsExpr* right;
    VsDirectOperand directLeft, directRight;
    int op;
};

class VsULogicOp : public VsExpr {
public:
    VsULogicOp(VsExpr* operand, int op);
    ~VsULogicOp() override;
    void evaluate(VsValue& out, VsContext* ctx) override;

private:
    VsExpr* operand;
    int op;
};

class VsUArithOp : public VsExpr {
public:
    VsUArithOp(VsExpr* operand, int op);
    ~VsUArithOp() override;
    void evaluate(VsValue& out, VsContext* ctx) override;

private:
    VsExpr* operand;
    int op;
};

class VsIncDec : public VsExpr {
public:
    VsIncDec(VsExpr* operand, int increment, int prefix);
    ~VsIncDec() override;
    void evaluate(VsValue& out, VsContext* ctx) override;

private:
    VsExpr* operand;
    int increment;
    int prefix;
    int localSlot;  // the local counted, or -1
};

class VsCondExpr : public VsExpr {
public:
    VsCondExpr(VsExpr* condition, VsExpr* first, VsExpr* second);
    ~VsCondExpr() override;
    void evaluate(VsValue& out, VsContext* ctx) override;

private:
    VsExpr* condition;
    VsExpr* first;
    VsExpr* second;
};

class VsComma : public VsExpr {
public:
    VsComma(VsExpr* left, VsExpr* right);
    ~VsComma() override;
    void evaluate(VsValue& out, VsContext* ctx) override;

private:
    VsExpr* left;
    VsExpr* right;
};

// a[i]: the index is evaluated before the array expression.
class VsArrayVar : public VsVar {
public:
    VsArrayVar(VsExpr* array, VsExpr* index);
    ~VsArrayVar() override;

    using VsVar::assign;
    using VsVar::evaluate;
    using VsVar::evaluateVar;
    void evaluate(VsValue& out, VsContext* ctx) override;
    VsValue assign(const VsValue& value, VsContext* ctx) override;
    VsVar* evaluateVar(VsContext* ctx, VsValue& tmp) override;

private:
    VsExpr* array;
    VsExpr* index;
};

class VsVarStatementExpr : public VsExpr {
public:
    explicit VsVarStatementExpr(VsStatementList* list);
    ~VsVarStatementExpr() override;
    int execute(VsContext* ctx) override;
    void evaluate(VsValue& out, VsContext* ctx) override;

private:
    VsStatementList* list;
};
