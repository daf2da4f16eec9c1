/*
 * Reads the text of one program in a single forward pass and builds its syntax tree on the way.
 * yyparse sets up a Grammar, whose rules call each other and take one token at a time from the
 * lexer, which shares the parser's read position and line. Each rule expects its first token to be
 * current already and leaves the token after its construct current. Expressions travel upwards as
 * Expr values with their depth, statements as owning pointers, so a thrown ParseFailed frees what
 * is half built. Function definitions are handed to the program as soon as their name is read.
 */
#include "script/VsParser.h"

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/GReporter.h"
#include "script/VsFunction.h"
#include "script/VsFunctionCallByName.h"
#include "script/VsLexer.h"
#include "script/VsMember.h"
#include "script/VsNewCall.h"
#include "script/VsOperators.h"
#include "script/VsParseTree.h"
#include "script/VsStatements.h"
#include "script/VsTokens.h"

namespace {

enum { acceptedCode = 0, syntaxErrorCode = 1, overflowCode = 2 };

// Thrown by fail and caught in yyparse, which answers its code; on the way it may cross from a
// fresh thread to the one waiting for it.
struct ParseFailed {
    int code;
};

// Statements are reference counted: a StatementPtr owns one reference and drops it when a failed
// parse unwinds. Lists have a single owner and are deleted.
struct Release {
    void operator()(VsStatement* s) const { s->release(); }
};
using StatementPtr = std::unique_ptr<VsStatement, Release>;
using ListPtr = std::unique_ptr<VsStatementList>;

// Reading nests as deep as the grammar's stack allows, whatever the thread's stack: where this
// thread's runs low, the reading goes on on a thread of its own with a fresh one.
constexpr size_t freshStackBytes = size_t(64) << 20;
// Has to cover the frames entered between two calls of stackLow as well as the work of starting a
// thread.
constexpr uintptr_t stackMargin = 256 * 1024;

// The limit is worked out once per thread and kept, so later checks cost one comparison.
bool stackLow()
{
    thread_local uintptr_t floor = 0;
    if (!floor) {
        pthread_attr_t attr;
        void* low = nullptr;
        size_t size = 0;
        // Stays 1 when the stack's bounds cannot be read: no frame lies below that address, so the
        // stack then never counts as low.
        floor = 1;
        if (pthread_getattr_np(pthread_self(), &attr) == 0) {
            pthread_attr_getstack(&attr, &low, &size);
            pthread_attr_destroy(&attr);
            // With an 8 MB stack the floor lies 256 KB above its lowest address; a stack of 256 KB
            // keeps half, 128 KB, so that a small thread does not count as low from the start.
            floor = uintptr_t(low) + std::min<uintptr_t>(stackMargin, size / 2);
        }
    }
    // The stack grows downwards, so a frame address under the floor means little is left.
    return uintptr_t(__builtin_frame_address(0)) < floor;
}

// Runs read on a new thread with a fresh stack and waits for it; its answer or its exception
// comes back here. Empty when no thread could be started.
template <class F> std::optional<decltype(std::declval<F&>()())> onFreshStack(F& read)
{
    using Result = decltype(read());
    // Lives in the waiting caller's frame; the join below keeps it valid for as long as the new
    // thread uses it.
    struct Job {
        F* read;
        std::optional<Result> result;
        std::exception_ptr error;
    } job {&read, {}, {}};
    void* (*run)(void*) = [](void* p) -> void* {
        auto* j = static_cast<Job*>(p);
        try {
            j->result.emplace((*j->read)());
        } catch (...) {
            // An exception leaving a thread's start function would end the process, so it is
            // carried over and thrown again after the join.
            j->error = std::current_exception();
        }
        return nullptr;
    };
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, freshStackBytes);
    pthread_t thread;
    const bool started = pthread_create(&thread, &attr, run, &job) == 0;
    pthread_attr_destroy(&attr);
    if (!started)
        return std::nullopt;
    // The caller does nothing until the thread is done, so the parser's state is used by one
    // thread at a time and needs no lock.
    pthread_join(thread, nullptr);
    if (job.error)
        std::rethrow_exception(job.error);
    return std::move(job.result);
}

// An expression being built with the depth of its tree (0 for none).
struct Expr {
    // Null for Math and for an expression that was left out.
    VsRef<VsExpr> node;
    int depth = 0;
    bool assignable = false;  // a name, member or element: may take an assignment
};

class Grammar {
public:
    // Reads the first token, so that token and value hold the next unread symbol before any rule
    // runs.
    explicit Grammar(VsParser& p) : parser(p), lexer(p) { advance(); }

    void program()
    {
        Nest start(*this, 1);
        while (token != VsTokEnd)
            functionDefinition();
    }

private:
    // Tokens
    void advance() { token = lexer.next(value); }
    // Looks one token past the current one. The lexer moves the parser's position and line, so
    // both are put back, and the token goes to a local so that value still belongs to the current
    // one.
    int peekToken()
    {
        const int position = parser.position, line = parser.lineNumber;
        VsTokenValue ahead;
        const int t = lexer.next(ahead);
        parser.position = position;
        parser.lineNumber = line;
        return t;
    }
    // Does not return: the message is counted and the parse ends here, so callers need no error
    // path of their own.
    [[noreturn]] void fail(const char* message = "parse error", int code = syntaxErrorCode)
    {
        parser.yyerror(message);
        throw ParseFailed {code};
    }
    void expect(int t)
    {
        if (token != t)
            fail();
        advance();
    }
    std::string identifier()
    {
        if (token != VsTokIdentifier)
            fail();
        // The text must be taken before advance, which puts the next token in value.
        std::string name = std::move(value.text);
        advance();
        return name;
    }

    // The entries of a shift-reduce parser's stack that a construct being read holds: the
    // symbols read of it so far. A flat chain of operators holds none while it grows.
    struct Nest {
        // When grow throws here the destructor does not run and the count stays raised; that does
        // no harm, as the same exception ends the parse.
        Nest(Grammar& g, int entries) : grammar(g) { grow(entries); }
        ~Nest() { grammar.stack -= held; }
        Nest(const Nest&) = delete;
        Nest& operator=(const Nest&) = delete;
        void grow(int entries)
        {
            held += entries;
            grammar.stack += entries;
            // For example, in a return inside a braced body 1 + 6 + 2 + 1 = 10 entries are held.
            // Each open parenthesis adds one, so 9990 of them fit and the next one fails.
            if (grammar.stack > VsParser::maxStack)
                grammar.fail("parser stack overflow", overflowCode);
        }
        Grammar& grammar;
        int held = 0;
    };

    // read(), on a fresh stack where this thread's runs low.
    template <class F> auto withStack(F read) -> decltype(read())
    {
        // Every unbounded recursion of the grammar passes through here, by way of statement,
        // operand or prefixHere. A new recursive rule must do the same, or deep input could
        // overrun the thread's stack.
        if (!stackLow())
            return read();
        // The fresh thread has its own floor, so a reading that uses it up as well moves on to
        // another one.
        if (auto answer = onFreshStack(read))
            return std::move(*answer);
        fail("parser stack overflow", overflowCode);
    }

    // childDepths must not be empty, as std::max needs an element; a leaf passes 0 and gets depth
    // 1. In a + b * c the product has depth 2 and the sum 3.
    static Expr make(VsExpr* node, std::initializer_list<int> childDepths)
    {
        Expr e;
        e.node = VsRef<VsExpr>(node);
        e.depth = 1 + std::max(childDepths);
        return e;
    }

    // The node of an operand that is only evaluated, behind a stack check where it lies deep in
    // its tree.
    static VsExpr* deep(Expr& e)
    {
        // The wrapper takes the node's place in e, which still holds the returned pointer: build
        // the parent before e is reassigned. Do not use this for assignment or increment targets,
        // which must stay the variable node itself.
        if (e.node && VsDeepOperand::checkedAt(e.depth))
            e.node = VsRef<VsExpr>(new VsDeepOperand(e.node.get()));
        return e.node.get();
    }

    // Functions
    void functionDefinition()
    {
        expect(VsTokFunction);
        const std::string name = identifier();
        // Registered with the program at once: a call inside the body binds to it.
        VsFunctionDef* f = parser.program->beginFunction(name.c_str());
        parser.currentFunction = f;
        expect('(');
        if (token == VsTokIdentifier)
            f->addArg(identifier().c_str());
        // Tested apart from the first name, so (), (a, b) and also (, a) are accepted.
        while (token == VsTokComma) {
            advance();
            f->addArg(identifier().c_str());
        }
        expect(')');
        Nest header(*this, 6);
        ListPtr body = block();
        // The definition takes over the body. If the body fails to parse, this is not reached, but
        // the function stays registered with the program.
        f->endDefinition(body.release());
        // From here until the next definition no name can be bound.
        parser.currentFunction = nullptr;
    }

    // Statements
    ListPtr block()
    {
        // The answer is never null: {} and a lone semicolon both give an empty list.
        auto list = std::make_unique<VsStatementList>();
        if (token == '{') {
            advance();
            if (token == '}') {
                advance();
                return list;
            }
            Nest open(*this, 2);
            // A missing closing brace does not loop for ever: at the end of the text statement
            // comes down to primary, which fails.
            while (token != '}')
                append(*list, statement());
            advance();
            return list;
        }
        append(*list, statement());
        return list;
    }

    // Passes the pointer's reference to the list; an empty statement is null and adds nothing.
    static void append(VsStatementList& list, StatementPtr s)
    {
        if (s)
            list.append(s.release());
    }

    static StatementPtr asStatement(const Expr& e)
    {
        if (!e.node)
            return nullptr;
        // e keeps its own reference, so the StatementPtr needs a second one to release.
        e.node->ref();
        return StatementPtr(e.node.get());
    }

    StatementPtr statement()
    {
        return withStack([this] { return statementHere(); });
    }

    StatementPtr statementHere()
    {
        switch (token) {
        case VsTokIf: {
            advance();
            expect('(');
            Nest nest(*this, 2);
            Expr condition = expression();
            expect(')');
            nest.grow(2);
            ListPtr thenList = block();
            ListPtr elseList;
            // An inner if reads its else before the outer one can look for it: in if (a) if (b) x;
            // else y; the else belongs to if (b).
            if (token == VsTokElse) {
                advance();
                nest.grow(2);
                elseList = block();
            }
            return StatementPtr(
                new VsIf(condition.node.get(), thenList.release(), elseList.release()));
        }
        case VsTokFor:
            return forStatement();
        case VsTokWhile: {
            advance();
            expect('(');
            Nest nest(*this, 2);
            Expr condition = expression();
            expect(')');
            nest.grow(2);
            ListPtr body = block();
            return StatementPtr(new VsWhile(condition.node.get(), body.release()));
        }
        case VsTokWith: {
            advance();
            expect('(');
            Nest nest(*this, 2);
            Expr object = operand();
            expect(')');
            nest.grow(2);
            ListPtr body = block();
            // Counts as a parse message but does not throw: the rest is still read and checked,
            // while the program's parse answers 0.
            parser.yyerror("<with> statement not implemented");
            return StatementPtr(new VsWith(object.node.get(), body.release()));
        }
        case VsTokReturn: {
            advance();
            Nest nest(*this, 1);
            Expr e;
            if (token != ';')
                e = expression();
            expect(';');
            return StatementPtr(new VsReturn(e.node.get()));
        }
        case VsTokBreak:
            advance();
            expect(';');
            return StatementPtr(new VsBreak);
        case VsTokContinue:
            advance();
            expect(';');
            return StatementPtr(new VsContinue);
        case VsTokVar: {
            advance();
            Nest nest(*this, 1);
            ListPtr list = declarations();
            expect(';');
            return StatementPtr(new VsVarStatement(list.release()));
        }
        case ';':
            advance();
            return nullptr;
        default: {
            Expr e = expression();
            expect(';');
            return asStatement(e);
        }
        }
    }

    StatementPtr forStatement()
    {
        advance();
        expect('(');
        // Its body is read with the eight symbols of the header held.
        Nest nest(*this, 2);
        if (token == VsTokVar) {
            advance();
            ListPtr list = declarations();
            expect(';');
            Expr condition = optionalExpression(';');
            expect(';');
            Expr step = optionalExpression(')');
            expect(')');
            nest.grow(6);
            ListPtr body = block();
            return StatementPtr(
                new VsFor(list.release(), condition.node.get(), step.node.get(), body.release()));
        }
        // for (i in o) and for (i = 0; ...) both start with a name, so only the token after it
        // tells them apart.
        if (token == VsTokIdentifier && peekToken() == VsTokIn) {
            Expr variable = name(identifier());
            advance();  // in
            Expr object = operand();
            expect(')');
            // This header has six symbols, for ( name in object ), hence 2 + 4.
            nest.grow(4);
            ListPtr body = block();
            parser.yyerror("<for..in> statement not implemented");
            return StatementPtr(new VsForIn(static_cast<VsVar*>(variable.node.get()),
                                            object.node.get(), body.release()));
        }
        Expr initialiser = optionalExpression(';');
        expect(';');
        Expr condition = optionalExpression(';');
        expect(';');
        Expr step = optionalExpression(')');
        expect(')');
        nest.grow(6);
        ListPtr body = block();
        return StatementPtr(new VsFor(initialiser.node.get(), condition.node.get(), step.node.get(),
                                      body.release()));
    }

    // The end token is left for the caller to check; an omitted part gives a null node.
    Expr optionalExpression(int end) { return token == end ? Expr() : expression(); }

    // var a, b = operand, ...; the list is null when no name is declared.
    ListPtr declarations()
    {
        ListPtr list;
        if (token == VsTokIdentifier)
            addDeclaration(list);
        // As with parameters, a leading comma passes: var , b declares b.
        while (token == VsTokComma) {
            advance();
            addDeclaration(list);
        }
        return list;
    }

    void addDeclaration(ListPtr& list)
    {
        const std::string name = identifier();
        Expr initialiser;
        if (token == VsTokAssign) {
            advance();
            Nest nest(*this, 2);
            // An operand, not an expression, since a comma here starts the next declaration.
            initialiser = operand();
        }
        // The slot is made after the initialiser is read: var a = a reads the earlier a.
        VsRef<VsVar> local(
            parser.currentFunction ? parser.currentFunction->makeLocalVar(name.c_str()) : nullptr);
        // A name without an initialiser still gets an assignment, with a null right side.
        Expr declaration = make(new VsAssign(local.get(), deep(initialiser)), {initialiser.depth});
        if (!list)
            list = std::make_unique<VsStatementList>();
        append(*list, asStatement(declaration));
    }

    // Expressions
    Expr expression()
    {
        // a, b, c is a, (b, c): read the operands, then build from the right.
        // The list is right-recursive: each operand and comma read holds its two entries.
        std::vector<Expr> operands;
        operands.push_back(operand());
        Nest list(*this, 0);
        while (token == VsTokComma) {
            advance();
            list.grow(2);
            operands.push_back(operand());
        }
        Expr e = operands.back();
        // For a, b, c it starts with e = c, makes (b, c) at i = 1 and a, (b, c) at i = 0, with
        // depths 1, 2 and 3. A single operand skips the loop and keeps its assignable flag.
        for (size_t i = operands.size() - 1; i-- > 0;) {
            const int depth = e.depth;
            e = make(new VsComma(deep(operands[i]), deep(e)), {operands[i].depth, depth});
        }
        return e;
    }

    Expr operand()
    {
        return withStack([this] { return operandHere(); });
    }

    Expr operandHere()
    {
        Expr e = binary(lowestBinaryLevel);
        // The third part is read by binary, which stops at a question mark and leaves it to this
        // loop: a ? b : c ? d : e becomes (a ? b : c) ? d : e.
        while (token == VsTokQuestion) {
            advance();
            Nest nest(*this, 2);
            Expr first = operand();
            expect(VsTokColon);
            nest.grow(2);
            Expr second = binary(lowestBinaryLevel);
            const int depth = e.depth;
            e = make(new VsCondExpr(deep(e), deep(first), deep(second)),
                     {depth, first.depth, second.depth});
        }
        return e;
    }

    enum { lowestBinaryLevel = 4 };

    // A higher level binds tighter; 0 is no binary operator and ends the climb in binary.
    static int binaryLevel(int t)
    {
        switch (t) {
        case VsTokOr:
            return 4;
        case VsTokAnd:
            return 5;
        case VsTokBitOr:
            return 6;
        case VsTokBitXor:
            return 7;
        case VsTokBitAnd:
            return 8;
        case VsTokEq:
        case VsTokNe:
            return 9;
        case VsTokLt:
        case VsTokLe:
        case VsTokGe:
        case VsTokGt:
            return 10;
        case VsTokShl:
        case VsTokShr:
        case VsTokUshr:
            return 11;
        case VsTokPlus:
        case VsTokMinus:
            return 12;
        case VsTokTimes:
        case VsTokDivide:
        case VsTokMod:
            return 13;
        default:
            return 0;
        }
    }

    // Left-associative binary operators of minLevel and above, by precedence climbing.
    Expr binary(int minLevel)
    {
        Expr left = unary();
        for (;;) {
            const int level = binaryLevel(token);
            if (level == 0 || level < minLevel)
                return left;
            const int op = token;
            advance();
            Expr right;
            {
                Nest pending(*this, 2);
                // One level up keeps equal operators to the left: in a - b - c this reads only b,
                // as minus is 12 and 13 is asked for, and the loop takes the second minus. In a +
                // b * c it reads b * c.
                right = binary(level + 1);
            }
            const int depth = left.depth;
            VsExpr* node;
            // Levels 4 and 5 are or and and, 9 and 10 the comparisons; the bit operators between
            // them, 6 to 8, are arithmetic.
            if (level <= 5 || level == 9 || level == 10)
                node = new VsLogicOp(deep(left), deep(right), op);
            else
                node = new VsArith(deep(left), deep(right), op);
            // A flat chain takes no recursion to read, but its tree gets one level deeper with
            // each operator, which is why deep looks at the tree's depth and not at the parser's
            // nesting.
            left = make(node, {depth, right.depth});
        }
    }

    Expr unary()
    {
        switch (token) {
        case VsTokMinus:
        case VsTokNot:
        case VsTokBitNot:
        case VsTokInc:
        case VsTokDec:
            return withStack([this] { return prefixHere(); });
        default:
            return postfix();
        }
    }

    // The operand is again a unary, so postfix parts bind first: -a.b is -(a.b), and -a + b is
    // (-a) + b.
    Expr prefixHere()
    {
        Nest nest(*this, 1);
        const int op = token;
        advance();
        Expr e = unary();
        const int depth = e.depth;
        VsExpr* node;
        if (op == VsTokNot)
            node = new VsULogicOp(deep(e), op);
        else if (op == VsTokInc || op == VsTokDec)
            node = new VsIncDec(e.node.get(), op == VsTokInc, 1);
        else
            node = new VsUArithOp(deep(e), op);
        return make(node, {depth});
    }

    // Answers the arithmetic operator of a compound assignment, -1 for a plain one and 0 for other
    // tokens; postfix tells them apart by sign, so the operator tokens must be positive.
    static int assignmentOperator(int t)
    {
        switch (t) {
        case VsTokAssign:
            return -1;
        case VsTokAddAssign:
            return VsTokPlus;
        case VsTokSubAssign:
            return VsTokMinus;
        case VsTokMulAssign:
            return VsTokTimes;
        case VsTokDivAssign:
            return VsTokDivide;
        case VsTokModAssign:
            return VsTokMod;
        case VsTokAndAssign:
            return VsTokBitAnd;
        case VsTokOrAssign:
            return VsTokBitOr;
        case VsTokXorAssign:
            return VsTokBitXor;
        case VsTokShlAssign:
            return VsTokShl;
        case VsTokShrAssign:
            return VsTokShr;
        case VsTokUshrAssign:
            return VsTokUshr;
        default:
            return 0;
        }
    }

    Expr postfix()
    {
        Expr e = primary();
        // Suffixes apply from left to right, each wrapping what was read so far. The last one
        // decides whether the whole can be assigned: a.f() cannot, a.f().x can.
        for (;;) {
            if (token == VsTokDot) {
                advance();
                const std::string member = identifier();
                const int depth = e.depth;
                if (token == '(') {
                    VsExprList args;
                    int argsDepth;
                    {
                        Nest nest(*this, 4);
                        argsDepth = arguments(args);
                    }
                    e = make(new VsMethodCall(deep(e), member.c_str(), args), {depth, argsDepth});
                    e.assignable = false;
                } else {
                    e = make(new VsMemberAccess(deep(e), member.c_str()), {depth});
                    e.assignable = true;
                }
            } else if (token == VsTokLBracket) {
                advance();
                Expr index;
                {
                    Nest nest(*this, 2);
                    index = expression();
                }
                expect(VsTokRBracket);
                const int depth = e.depth;
                e = make(new VsArrayVar(deep(e), deep(index)), {depth, index.depth});
                e.assignable = true;
            } else if (token == VsTokInc || token == VsTokDec) {
                const bool increment = token == VsTokInc;
                advance();
                // The last argument is 0 for the postfix form and 1 for the prefix form in
                // prefixHere.
                e = make(new VsIncDec(e.node.get(), increment, 0), {e.depth});
                e.assignable = false;
            } else {
                break;
            }
        }
        const int op = assignmentOperator(token);
        // After something not assignable, as in (a) = 1, the assignment token is left unread and
        // the caller's next expect fails on it.
        if (!e.assignable || !op)
            return e;
        advance();
        Expr right;
        {
            Nest nest(*this, 2);
            // Reads further assignments as well, so a = b = c is a = (b = c).
            right = operand();
        }
        // The cast relies on assignable being set only for names, members and elements, whose
        // nodes are VsVar, and for Math, whose node is null.
        auto* target = static_cast<VsVar*>(e.node.get());
        if (op < 0)
            return make(new VsAssign(target, deep(right)), {e.depth, right.depth});
        // The target is shared: its sub-expressions run once to read and once to assign.
        Expr arith = make(new VsArith(target, deep(right), op), {e.depth, right.depth});
        // a += b becomes a = a + b: with two plain names the sum has depth 2 and the assignment 3.
        return make(new VsAssign(target, arith.node.get()), {arith.depth});
    }

    // ( operand, ... ): appends the operands (a missing one, Math, is left out); answers the
    // deepest operand's depth.
    int arguments(VsExprList& args)
    {
        expect('(');
        int depth = 0;
        if (token != ')') {
            for (;;) {
                Expr a = operand();
                depth = std::max(depth, a.depth);
                // Wrapping an argument leaves a.depth as it was, so the depth answered counts real
                // tree levels only.
                if (a.node)
                    args.append(deep(a));
                if (token != VsTokComma)
                    break;
                // After a comma another operand must follow, so f(a,) is a syntax error.
                advance();
            }
        }
        expect(')');
        return depth;
    }

    // A name read or assigned: Math is no node; every other name is bound now.
    Expr name(const std::string& id)
    {
        Expr e;
        e.assignable = true;
        // The null node goes on as the object of what follows, so Math.x becomes a member access
        // without an object.
        if (id == "Math")
            return e;
        VsVar* var = parser.currentFunction
            ? parser.currentFunction->findIdentifier(id.c_str(), false)
            : nullptr;
        if (!var)
            fail();  // a name outside any function cannot be read
        e.node = VsRef<VsExpr>(var);
        e.depth = 1;
        return e;
    }

    Expr primary()
    {
        switch (token) {
        case '(': {
            advance();
            Nest nest(*this, 1);
            Expr e = expression();
            expect(')');
            // Parentheses end a target: without this (a) = 1 would be read as an assignment.
            e.assignable = false;
            return e;
        }
        case VsTokNumber: {
            const double number = value.number;
            advance();
            return make(new VsConstant(number), {0});
        }
        case VsTokString: {
            // Copied by size with a terminator added, and before advance replaces value; the
            // constant is handed the buffer and nothing here frees it.
            char* text = new char[value.text.size() + 1];
            std::memcpy(text, value.text.data(), value.text.size());
            text[value.text.size()] = 0;
            advance();
            return make(new VsConstant(text), {0});
        }
        case VsTokNull:
            advance();
            return make(new VsConstant(VsValue::nothing), {0});
        case VsTokNew: {
            advance();
            const std::string className = identifier();
            // The argument list may be left out: new X and new X() are both accepted.
            if (token != '(')
                return make(new VsNewCall(className.c_str()), {0});
            Nest nest(*this, 3);
            VsExprList args;
            const int depth = arguments(args);
            return make(new VsNewCall(className.c_str(), args), {depth});
        }
        case VsTokIdentifier: {
            const std::string id = identifier();
            if (token != '(')
                return name(id);
            Nest nest(*this, 2);
            VsExprList args;
            const int depth = arguments(args);
            VsParseTree* program = parser.program;
            // Finds functions defined earlier and the one being read, so recursion binds directly;
            // a call to a later function is noted by name and bound after the whole text is read.
            if (VsFunctionDef* f = program->findFunction(id.c_str()))
                return make(new VsFunctionCall(f, args), {depth});
            auto* call = new VsFunctionCallByName(id.c_str(), args);
            // e holds a reference before the call is listed, since the list of unresolved calls
            // does not own its entries.
            Expr e = make(call, {depth});
            program->addUnresolvedFunctionCall(call);
            return e;
        }
        default:
            fail();
        }
    }

    VsParser& parser;
    VsLexer lexer;
    int token = VsTokEnd;
    VsTokenValue value;
    int stack = 0;  // entries held by the constructs being read
};

}  // namespace

// The text is not copied and must outlive the parser. A null text reads as empty, whatever length
// says.
VsParser::VsParser(VsParseTree* program, const char* text, int length)
    : program(program), text(text), length(text ? length : 0)
{
}

// Only ParseFailed is turned into a code; other exceptions, such as a failed allocation, go on to
// the caller.
int VsParser::yyparse()
{
    try {
        Grammar grammar(*this);
        grammar.program();
    } catch (const ParseFailed& failed) {
        return failed.code;
    }
    return acceptedCode;
}

int VsParser::peek(int k) const
{
    const int at = position + k;
    if (at < 0 || at >= length)
        return 0;
    // Taken as unsigned, so bytes above 127 do not come out negative.
    return (unsigned char)text[at];
}

int VsParser::input()
{
    if (position >= length)
        return 0;
    const int c = (unsigned char)text[position];
    // A zero byte is not stepped over, so every later call answers 0 as well.
    if (c == 0)
        return 0;
    position++;
    // A carriage return is not counted, so a line ending of both characters adds one line.
    if (c == '\n' || c == '\f')
        lineNumber++;
    return c;
}

// Only steps back: c is not stored but must be the byte last read, or the line count drifts. Do
// not give back the 0 of the end, for which input did not move.
void VsParser::unput(int c)
{
    if (position == 0)
        return;
    position--;
    if (c == '\n' || c == '\f')
        lineNumber--;
}

void VsParser::yyerror(const char* message)
{
    // Counted first, so that a parse without a program or reporter still shows its errors in the
    // count.
    numParseErrors++;
    if (!program)
        return;
    const auto printable = [this](int at) {
        if (at < 0 || at >= length)
            return false;
        const unsigned char c = (unsigned char)text[at];
        return c >= 32 && c <= 126;
    };
    // Widens from the read position to the printable characters on both sides, stopping at line
    // breaks, tabs and bytes outside ASCII. With the position at 5 in a = ; followed by a line
    // break, from goes back to 0, to stays at 5, and a = ; is quoted.
    int from = position;
    while (printable(from - 1))
        from--;
    int to = position;
    while (printable(to))
        to++;
    std::string message_text = "Script node ";
    message_text += program->getName();
    message_text += ": ";
    message_text += message;
    message_text += ": line " + std::to_string(lineNumber + 1) + " \"";
    if (to > from)
        message_text.append(text + from, size_t(to - from));
    message_text += "\"";
    if (const char* location = program->getLocation()) {
        message_text += " (";
        message_text += location;
        message_text += ")";
    }
    // The message quotes script text, so it is passed as an argument: a percent sign in it must
    // not be read as a format.
    if (GReporter* reporter = program->getReporter())
        reporter->Error("%s", message_text.c_str());
}
