/*
 * Runs the control flow of function bodies by handing completion codes upwards. A list ends at the
 * first code other than VsNormal; a loop absorbs break and continue but passes return and stop on
 * to whatever runs it. Loops tick the run guard after each pass, so a runaway script ends here.
 * Statements own their nested lists and release their expressions when destroyed.
 */
#include "script/VsStatements.h"

#include <cstdlib>
#include <new>

#include "script/VsFunction.h"
#include "script/VsOperators.h"
#include "script/VsRunGuard.h"

namespace {

// A missing expression counts as false, so a while without a condition makes no pass. VsFor tests
// for null itself, because there a missing condition means looping on.
bool isTrue(VsExpr* e, VsContext* ctx)
{
    if (!e)
        return false;
    VsValue v;
    e->evaluate(v, ctx);
    return v.getBool(ctx);
}

// Runs a loop body; answers whether the loop goes on, and the loop's own answer when not.
inline bool runBody(VsStatementList* body, VsContext* ctx, int& answer)
{
    if (body) {
        const int code = body->execute(ctx);
        if (code == VsBreakCode) {
            answer = VsNormal;
            return false;
        }
        if (code == VsReturnCode || code == VsStopCode) {
            answer = code;
            return false;
        }
    }
    // Reached after a normal end, a continue or a missing body, so even an empty endless loop
    // spends budget.
    if (VsRunGuard::tick(ctx)) {
        answer = VsStopCode;
        return false;
    }
    return true;
}
}  // namespace

VsStatementList::~VsStatementList()
{
    // Entries are released rather than deleted, because a counted expression may have other
    // holders.
    for (int i = 0; i < count; i++)
        if (items[i])
            items[i]->release();
    std::free(items);
}

void VsStatementList::append(VsStatement* statement)
{
    if (count == capacity) {
        // Capacity doubles from 1 up to 1024, then grows by 1024 at a time: 512 becomes 1024, then
        // 2048, then 3072.
        const int grow = count <= 1023 ? (2 * count > 1 ? 2 * count : 1) : 1024;
        void* block = std::realloc(items, sizeof(VsStatement*) * size_t(count + grow));
        if (!block) {
            // The list has already taken over the claim, so it must release the statement before
            // throwing. The old block stays valid and is freed by the destructor.
            if (statement)
                statement->release();
            throw std::bad_alloc();
        }
        items = static_cast<VsStatement**>(block);
        capacity = count + grow;
    }
    items[count++] = statement;
}

VsReturn::VsReturn(VsExpr* v) : value(hold(v)) { }

VsReturn::~VsReturn()
{
    drop(value);
}

int VsReturn::execute(VsContext* ctx)
{
    // The result goes straight into the running call's returnValue; a bare return leaves that
    // untouched.
    if (value)
        value->evaluate(ctx->call->returnValue, ctx);
    return VsReturnCode;
}

VsIf::VsIf(VsExpr* c, VsStatementList* t, VsStatementList* e)
    : condition(hold(c)), thenList(t), elseList(e)
{
}

VsIf::~VsIf()
{
    drop(condition);
    delete thenList;
    delete elseList;
}

int VsIf::execute(VsContext* ctx)
{
    VsStatementList* list = isTrue(condition, ctx) ? thenList : elseList;
    return list ? list->execute(ctx) : VsNormal;
}

VsFor::VsFor(VsExpr* i, VsExpr* c, VsExpr* s, VsStatementList* b)
    : initialiser(hold(i)), step(hold(s)), condition(hold(c)), body(b)
{
}

VsFor::VsFor(VsStatementList* declarations, VsExpr* c, VsExpr* s, VsStatementList* b)
    : VsFor(new VsVarStatementExpr(declarations), c, s, b)
{
}

VsFor::~VsFor()
{
    drop(initialiser);
    drop(step);
    drop(condition);
    delete body;
}

int VsFor::execute(VsContext* ctx)
{
    if (initialiser)
        initialiser->execute(ctx);
    int answer = VsNormal;
    for (;;) {
        if (condition && !isTrue(condition, ctx))
            return VsNormal;
        if (!runBody(body, ctx, answer))
            return answer;
        // Runs after a continue as well, but not after break, return or stop, which have left the
        // loop above.
        if (step)
            step->execute(ctx);
    }
}

VsForIn::VsForIn(VsVar* v, VsExpr* o, VsStatementList* b)
    : variable(hold(v)), object(hold(o)), body(b)
{
}

VsForIn::~VsForIn()
{
    drop(variable);
    drop(object);
    delete body;
}

VsWhile::VsWhile(VsExpr* c, VsStatementList* b) : condition(hold(c)), body(b) { }

VsWhile::~VsWhile()
{
    drop(condition);
    delete body;
}

int VsWhile::execute(VsContext* ctx)
{
    int answer = VsNormal;
    while (isTrue(condition, ctx))
        if (!runBody(body, ctx, answer))
            return answer;
    return VsNormal;
}

VsWith::VsWith(VsExpr* o, VsStatementList* b) : object(hold(o)), body(b) { }

VsWith::~VsWith()
{
    drop(object);
    delete body;
}

VsVarStatement::VsVarStatement(VsStatementList* d) : declarations(d) { }

VsVarStatement::~VsVarStatement()
{
    delete declarations;
}

int VsVarStatement::execute(VsContext* ctx)
{
    // The list's code is dropped, yet a spent budget still ends the call: an enclosing list asks
    // stopped() after each statement.
    if (declarations)
        declarations->execute(ctx);
    return VsNormal;
}
