#pragma once
// The operator nodes of script expressions: constants, assignment, arithmetic and bit operators,
// comparisons and logic, unary operators, increment and decrement, the conditional, the comma,
// indexing, and the wrapper that lets var declarations stand in a for initialiser.
//
// Children are held with one reference each; a missing child is null and gives the result the
// node defines for it.

#include <cstdint>

#include "script/VsExpr.h"

// The 32-bit conversions of the bit operators.
uint32_t vsToUint32(double d);
int32_t vsToInt32(double d);

class VsConstant : public VsExpr {
public:
    explicit VsConstant(double number);
    explicit VsConstant(char* text);  // takes the new[] array over
    explicit VsConstant(const VsValue& value);
    ~VsConstant() override;
    void evaluate(VsValue& out, VsContext* ctx) override { out = value; }

private:
    VsValue value;
    char* ownedText = nullptr;
};

// s = s + x and s += x on a local variable append to the text in place, in amortised constant
// time, when nothing but the variable holds it and x cannot reach the variable.
class VsAssign : public VsExpr {
public:
    VsAssign(VsVar* target, VsExpr* value);
    ~VsAssign() override;
    void evaluate(VsValue& out, VsContext* ctx) override;

private:
    bool appendInPlace(VsValue& out, VsContext* ctx);
    VsVar* target;
    VsExpr* value;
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
