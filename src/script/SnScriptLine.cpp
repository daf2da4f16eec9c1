/*
 * Keeps the accounts that bound how much a script can create through the scripts it makes. mayMake
 * is asked before a make and charge is called after it. charge walks the new nodes, adds their
 * cost to the line's shared totals and marks the line spent when a bound is passed; mayMake reads
 * that mark to refuse later makes. When charge answers false, the caller still has to drop the
 * nodes.
 */
#include "script/SnScriptLine.h"

#include <malloc.h>

#include <atomic>
#include <unordered_set>
#include <vector>

#include "base/GReporter.h"
#include "base/GString.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnProtoInstance.h"
#include "scenegraph/SnSFNode.h"
#include "script/SnScript.h"
#include "script/SnScriptHandle.h"
#include "script/VsRunGuard.h"

namespace {

// One set of bounds serves all lines, so setLimits also changes the outcome for lines that already
// exist.
std::atomic<int64_t> scriptLimit {SnScriptLine::Limits().scripts};
std::atomic<int64_t> nodeLimit {SnScriptLine::Limits().nodes};
std::atomic<int64_t> byteLimit {SnScriptLine::Limits().bytes};

}  // namespace

void SnScriptLine::setLimits(const Limits& limits)
{
    scriptLimit = limits.scripts;
    nodeLimit = limits.nodes;
    byteLimit = limits.bytes;
}

SnScriptLine::Limits SnScriptLine::getLimits()
{
    Limits limits;
    limits.scripts = scriptLimit;
    limits.nodes = nodeLimit;
    limits.bytes = byteLimit;
    return limits;
}

// Holding the handle instead of the script lets the line outlive its first maker, whose getNode
// then answers null.
SnScriptLine::SnScriptLine(SnScript* first) : maker(first->getHandle())
{
    maker->AddRef();
}

SnScriptLine::~SnScriptLine()
{
    maker->Release();
}

bool SnScriptLine::over() const
{
    // Reaching a bound exactly is still allowed: with the default of 10,000 scripts, the 10,001st
    // puts the line over.
    return scripts > scriptLimit || nodes > nodeLimit || bytes > byteLimit;
}

bool SnScriptLine::mayMake(SnScript* script)
{
    if (!script || !script->line || !script->line->spent)
        return true;
    VsRunGuard::stopCall();
    VsRunGuard::stopScript(script);
    return false;
}

bool SnScriptLine::charge(SnScript* script, SnNode* const* roots, int count, int64_t bytes,
                          GReporter* reporter)
{
    if (!script)
        return true;
    // The nodes made, each once; the scripts among them made without a maker (loaded for it in
    // the background) take it as theirs.
    std::vector<SnNode*> open(roots, roots + count);
    // Nodes can be shared or refer back to each other; the set counts each once and makes the walk
    // end, while the explicit list keeps deep scenes off the call stack.
    std::unordered_set<const SnNode*> seen;
    SnScript* holder = nullptr;
    int64_t nodes = 0;
    while (!open.empty()) {
        SnNode* node = open.back();
        open.pop_back();
        if (!node || !seen.insert(node).second)
            continue;
        ++nodes;
        if (auto* made = dynamic_cast<SnScript*>(node)) {
            if (!made->getMaker() && made != script)
                made->takeMaker(script);
            // The first script made by this one that carries no charge yet becomes the holder. A
            // charged script holds at least 1 node, itself, so meeting it again in a later make
            // does not charge it twice. takeMaker has to come before this test, which compares the
            // maker.
            if (!holder && made->inLine && made->heldNodes == 0 && made->getMaker() == script)
                holder = made;
        }
        if (auto* instance = dynamic_cast<SnProtoInstance*>(node))
            for (int i = 0; i < instance->getNodes().getNum(); i++)
                open.push_back(instance->getNodes().get1(i));
        const SnFieldData* table = node->getFieldData();
        for (int i = 0, n = table ? table->getNumFields() : 0; i < n; i++) {
            SnField* field = node->getField(i);
            if (!field)
                continue;
            if (field->getFieldType() == SnSFNodeClass)
                open.push_back(static_cast<SnSFNode*>(field)->getValue());
            else if (field->getFieldType() == SnMFNodeClass)
                for (int k = 0, m = static_cast<SnMFNode*>(field)->getNum(); k < m; k++)
                    open.push_back(static_cast<SnMFNode*>(field)->get1(k));
        }
    }
    // A make without scripts is its maker's own, as any script's; one with scripts grows the line.
    SnScriptLine* line = script->line;
    if (!line || !holder)
        return true;
    // The amounts go onto the holder and into the totals before the test. With the default bounds,
    // a make of 600,000 nodes passes, and a second one while the first is held brings 1,200,000
    // and is refused.
    holder->heldNodes = nodes;
    holder->heldBytes = bytes;
    line->nodes += nodes;
    line->bytes += bytes;
    if (!line->over())
        return true;
    line->spent = true;
    // The first maker may be gone by now, so it is stopped only if its handle still gives a node;
    // the script that ran this make is stopped in either case.
    SnScript* first = line->maker->getNode();
    if (reporter)
        reporter->Error("script error: script stopped in %s: it made, through the scripts it made, "
                        "more than %lld scripts, %lld nodes or %lld MB; it gets no more events and "
                        "they make nothing more",
                        VsRunGuard::scriptText(first).getString(), (long long)scriptLimit.load(),
                        (long long)nodeLimit.load(), (long long)(byteLimit.load() >> 20));
    if (first)
        VsRunGuard::stopScript(first);
    VsRunGuard::stopCall();
    VsRunGuard::stopScript(script);
    // What the refused make brought goes back to the system with the nodes dropped.
    malloc_trim(0);
    return false;
}
