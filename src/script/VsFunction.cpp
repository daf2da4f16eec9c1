/*
 * Builds script functions at parse time and runs them. Parsing adds parameters and locals to a
 * definition, and a name that stands for a slot becomes a node holding a slot index. A call
 * evaluates its arguments into a fresh frame and executes the body in a context whose call is that
 * node, which is how slot nodes find their values. Activations of one call node share its frame
 * pointer, so each saves it and restores it afterwards.
 */
#include "script/VsFunction.h"

#include <cstring>
#include <memory>
#include <new>
#include <utility>

#include "script/SnScript.h"
#include "script/VsParseTree.h"
#include "script/VsRunGuard.h"
#include "script/values/VsField.h"

VsFunctionDef::VsFunctionDef(const char* n, VsParseTree* p) : name(n), program(p) { }

VsFunctionDef::~VsFunctionDef()
{
    delete body;
}

// Parameters must be added before locals: run puts argument i into slot i, so parameters need
// slots 0 to parameterCount - 1. The result is the new slot count, not an index as in newLocal.
int VsFunctionDef::addArg(const char* argName)
{
    parameterCount++;
    slotNames.emplace_back(argName);
    return int(slotNames.size());
}

int VsFunctionDef::newLocal(const char* localName)
{
    localCount++;
    slotNames.emplace_back(localName);
    return int(slotNames.size()) - 1;
}

VsArgOrLocal* VsFunctionDef::makeLocalVar(const char* localName)
{
    return new VsArgOrLocal(newLocal(localName));
}

// Searches from the newest slot back, so for a repeated name the last one wins: with parameters
// (a, a), a means slot 1. Slots hide globals of the same name. The fallback adds a slot, so
// parsing has to be over before a frame is sized.
VsVar* VsFunctionDef::findIdentifier(const char* id, bool)
{
    VsFunctionDef* f = this;
    for (int i = int(f->slotNames.size()) - 1; i >= 0; i--)
        if (std::strcmp(f->slotNames[size_t(i)].getString(), id) == 0)
            return new VsArgOrLocal(i);
    if (f->program)
        if (VsVar* global = f->program->getGlobalVar(id))
            return global;
    // An undeclared name is a local of the function that uses it, never a global.
    return new VsArgOrLocal(f->newLocal(id));
}

VsFunctionDef* VsFunctionDef::endDefinition(VsStatementList* b)
{
    body = b;
    return this;
}

GReporter* VsFunctionDef::getReporter() const
{
    return program ? program->getReporter() : nullptr;
}

const char* VsFunctionDef::getContextString(GString& out, VsContext* ctx) const
{
    out = "function ";
    out += name;
    out += "()";
    if (ctx && ctx->script) {
        const char* scriptName = ctx->script->getName().getString();
        if (scriptName && *scriptName) {
            out += " in Script ";
            out += scriptName;
        }
    }
    return out.getString();
}

GReporter* vsReporter(VsContext* ctx)
{
    if (ctx && ctx->call && ctx->call->function)
        if (GReporter* r = ctx->call->function->getReporter())
            return r;
    return GReporter::current;
}

void vsContextText(VsContext* ctx, GString& out)
{
    if (ctx && ctx->call)
        ctx->call->getContextString(out, ctx);
    else
        out = "";
}

// True also means that GReporter::current is not null, so callers use it without a test of their
// own.
bool vsEchoErrors()
{
    return GReporter::current && GReporter::current->verbose;
}

void VsArgOrLocal::evaluate(VsValue& out, VsContext* ctx)
{
    VsFunctionCall* call = ctx->call;
    if (call->frame && index < call->function->getSlotCount()) {
        const VsValue& v = call->frame[index];
        if (v.tag != VsValue::Undefined) {
            out = v;
            return;
        }
    }
    out.destruct();
    vsError(ctx, "Use of uninitialized local var %s in %s",
            call->function ? call->function->getSlotName(index) : "");
}

// A slot holding a field object yields that field, so member access reaches the object. Otherwise
// the slot node itself is returned and tmp carries the value, which is empty without a frame.
VsVar* VsArgOrLocal::evaluateVar(VsContext* ctx, VsValue& tmp)
{
    VsFunctionCall* call = ctx->call;
    if (call->frame && index < call->function->getSlotCount()) {
        tmp = call->frame[index];
        if (tmp.isFieldObject() && tmp.field)
            return tmp.field;
    } else {
        tmp.destruct();
    }
    return this;
}

VsValue VsArgOrLocal::assign(const VsValue& value, VsContext* ctx)
{
    VsFunctionCall* call = ctx->call;
    if (call->frame && index < call->function->getSlotCount())
        call->frame[index] = value;
    return value;
}

VsFunctionCall::VsFunctionCall(VsFunctionDef* f, VsExprList& args) : function(f)
{
    for (int i = 0; i < args.getLength(); i++)
        arguments.append(args.get(i));
}

VsFunctionCall::~VsFunctionCall() = default;

void VsFunctionCall::evaluate(VsValue& out, VsContext* ctx)
{
    evaluate(out, ctx, ctx->script);
}

const char* VsFunctionCall::getContextString(GString& out, VsContext* ctx) const
{
    out = "";
    if (function)
        function->getContextString(out, ctx);
    return out.getString();
}

// Depth 0 is a call by the host: it alone opens the HostScope and catches bad_alloc, so running
// out of memory in a nested call unwinds the activations in between. A stopped script returns
// early with out untouched.
void VsFunctionCall::evaluate(VsValue& out, VsContext* ctx, SnScript* script)
{
    if (ctx->depth != 0) {
        run(out, ctx, script);
        return;
    }
    if (VsRunGuard::stoppedWithMaker(script))
        return;
    VsRunGuard::HostScope scope(script);
    try {
        run(out, ctx, script);
    } catch (const std::bad_alloc&) {
        out.destruct();
        returnValue.destruct();
        vsError(ctx, "script error: out of memory in %s");
    }
}

namespace {
// The slots of one activation: small frames in the caller's stack, large ones on the heap.
class Frame {
public:
    enum { inlineSlots = 8 };
    Frame(VsFunctionCall* c, int count) : call(c), saved(c->frame), n(count)
    {
        if (n <= inlineSlots) {
            slots = reinterpret_cast<VsValue*>(local);
        } else {
            heap.reset(static_cast<unsigned char*>(::operator new(sizeof(VsValue) * size_t(n))));
            slots = reinterpret_cast<VsValue*>(heap.get());
        }
        // Both buffers are raw bytes, so the values are constructed in place here and destroyed by
        // hand in the destructor.
        for (int i = 0; i < n; i++)
            new (slots + i) VsValue;
    }
    // The values go before heap releases their storage, since members are destroyed after this
    // body. Restoring frame gives an outer activation of the same call node its slots back.
    ~Frame()
    {
        for (int i = 0; i < n; i++)
            slots[i].~VsValue();
        call->frame = saved;
    }
    Frame(const Frame&) = delete;
    Frame& operator=(const Frame&) = delete;

    VsValue* get() const { return n ? slots : nullptr; }

private:
    struct HeapDelete {
        void operator()(unsigned char* p) const { ::operator delete(p); }
    };
    VsFunctionCall* call;
    VsValue* saved;
    int n;
    VsValue* slots;
    alignas(VsValue) unsigned char local[sizeof(VsValue) * inlineSlots];
    std::unique_ptr<unsigned char, HeapDelete> heap;
};
}  // namespace

void VsFunctionCall::run(VsValue& out, VsContext* ctx, SnScript* script)
{
    // A context at depth 500 may still call; the body then runs at depth 501, where further calls
    // are refused. out is left as it was.
    if (ctx->depth > maxDepth) {
        vsError(ctx, "To deep function call recursion %d in %s", ctx->depth);
        return;
    }
    if (VsRunGuard::tick(ctx) || VsRunGuard::stackExhausted(ctx))
        return;
    returnValue.destruct();
    const int parameters = function->getParameterCount();
    Frame frame(this, function->getSlotCount());
    const int given = arguments.getLength();
    if (given != parameters && ctx->call && vsEchoErrors()) {
        GString where;
        vsContextText(ctx, where);
        GReporter::current->Warning("script error:  argument count #%d  mismatch for function %s "
                                    "with %d arguments not defined in %s",
                                    given, function->getName(), parameters, where.getString());
    }
    VsValue* slots = frame.get();
    const int bound = given < parameters ? given : parameters;
    // Surplus arguments are not evaluated and missing ones leave their slots as constructed: with
    // two parameters, three arguments evaluate two, and one argument fills only slot 0.
    for (int i = 0; i < bound; i++)
        if (VsExpr* e = arguments.get(i)) {
            e->evaluate(slots[i], ctx);
            // The caller's own fields, seen from another Script node's code.
            if (ctx->script != script && ctx->script)
                vsBindToScript(slots[i], ctx->script);
        }
    // Set only after the arguments are evaluated. In a recursion through this node ctx->call is
    // this node, so n in f(n - 1) must still be read from the outer frame.
    this->frame = slots;
    if (VsStatementList* body = function->getBody()) {
        VsContext inner {this, script, nullptr, ctx->depth + 1};
        for (int i = 0; i < body->getLength(); i++) {
            VsStatement* s = (*body)[i];
            if (!s)
                continue;
            const int code = s->execute(&inner);
            if (code == VsReturnCode || code == VsStopCode || VsRunGuard::stopped())
                break;
        }
    }
    // out may be this node's own return value (return f(x) in a recursion through this node).
    VsValue result(std::move(returnValue));
    out = std::move(result);
}
