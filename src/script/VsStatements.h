#pragma once
// The statements of function bodies: return, if, for (plain and with var), for-in, while, with,
// break, continue and var. Expression statements are expression nodes (VsExpr).
//
// Loops count each iteration against the run budget (VsRunGuard) and stop when it is spent.

#include "script/VsExpr.h"

class VsReturn : public VsStatement {
public:
    explicit VsReturn(VsExpr* value);
    ~VsReturn() override;
    int execute(VsContext* ctx) override;

private:
    VsExpr* value;
};

class VsIf : public VsStatement {
public:
    VsIf(VsExpr* condition, VsStatementList* thenList, VsStatementList* elseList);
    ~VsIf() override;
    int execute(VsContext* ctx) override;

private:
    VsExpr* condition;
    VsStatementList* thenList;
    VsStatementList* elseList;
};

class VsFor : public VsStatement {
public:
    VsFor(VsExpr* initialiser, VsExpr* condition, VsExpr* step, VsStatementList* body);
    // The var form: the declarations run as the initialiser.
    VsFor(VsStatementList* declarations, VsExpr* condition, VsExpr* step, VsStatementList* body);
    ~VsFor() override;
    int execute(VsContext* ctx) override;

private:
    VsExpr* initialiser;
    VsExpr* step;
    VsExpr* condition;
    VsStatementList* body;
};

// Read but never run: the parser refuses scripts that contain it.
class VsForIn : public VsStatement {
public:
    VsForIn(VsVar* variable, VsExpr* object, VsStatementList* body);
    ~VsForIn() override;
    int execute(VsContext*) override { return VsNormal; }

private:
    VsVar* variable;
    VsExpr* object;
    VsStatementList* body;
};

class VsWhile : public VsStatement {
public:
    VsWhile(VsExpr* condition, VsStatementList* body);
    ~VsWhile() override;
    int execute(VsContext* ctx) override;

private:
    VsExpr* condition;
    VsStatementList* body;
};

class VsBreak : public VsStatement {
public:
    int execute(VsContext*) override { return VsBreakCode; }
};

class VsContinue : public VsStatement {
public:
    int execute(VsContext*) override { return VsContinueCode; }
};

// Read but never run: the parser refuses scripts that contain it.
class VsWith : public VsStatement {
public:
    VsWith(VsExpr* object, VsStatementList* body);
    ~VsWith() override;
    int execute(VsContext*) override { return VsNormal; }

private:
    VsExpr* object;
    VsStatementList* body;
};

class VsVarStatement : public VsStatement {
public:
    explicit VsVarStatement(VsStatementList* declarations);
    ~VsVarStatement() override;
    int execute(VsContext* ctx) override;

private:
    VsStatementList* declarations;
};
