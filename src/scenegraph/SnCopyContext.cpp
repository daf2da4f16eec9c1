/*
 * Keeps marks and copies in one dictionary keyed by node pointer, so alreadySeen answers true for
 * a node entered by setSeen or by put.
 */
#include "scenegraph/SnCopyContext.h"

void SnCopyContext::setSeen(SnNode* node)
{
    dict.enter(SnDict::Key(node), node);
}

void SnCopyContext::put(SnNode* source, SnNode* copy)
{
    dict.enter(SnDict::Key(source), copy);
}

bool SnCopyContext::alreadySeen(SnNode* node) const
{
    void* value;
    return dict.find(SnDict::Key(node), value);
}

SnNode* SnCopyContext::get(SnNode* source) const
{
    void* value;
    dict.find(SnDict::Key(source), value);
    return static_cast<SnNode*>(value);
}
