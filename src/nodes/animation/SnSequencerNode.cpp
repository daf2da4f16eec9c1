/*
 * Chooses one entry of a value list for a fraction, without blending. The evaluation in the header
 * passes the number of values to findIndex and sends the entry it names, while findKey does the
 * interval search. The base constructor registers key and metadata, and each concrete constructor
 * then registers its full table. The node sequencer also hands visit-all walks on to the nodes in
 * its list.
 */
#include "nodes/animation/SnSequencerNode.h"

#include <algorithm>

#include "render/GPathElement.h"
#include "render/GPathTraversal.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnSequencerNode, SnInterpolatorNode)
SN_NODE_IMPLEMENT(SnBooleanSequencer, SnSequencerNode)
SN_NODE_IMPLEMENT(SnIntegerSequencer, SnSequencerNode)
SN_NODE_IMPLEMENT(SnNodeSequencer, SnSequencerNode)

SnSequencerNode::SnSequencerNode()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    registration.field("key", key, SnFieldKindExposedField);
    addMetadataField(registration);
}

void SnSequencerNode::registerSequencerFields(SnFieldRegistration& registration, SnField& keyValue,
                                              SnField& value)
{
    registration.eventIn("next", SN_FIELD_HANDLER(SnSequencerNode::next), &SnSFBool::info,
                         SnSFBoolClass);
    registration.eventIn("previous", SN_FIELD_HANDLER(SnSequencerNode::previous), &SnSFBool::info,
                         SnSFBoolClass);
    registerFields(registration, keyValue, value, SnFieldKindEventOut);
}

int SnSequencerNode::findIndex(float fraction, int n) const
{
    // A single value holds for the whole range, so the keys are not consulted.
    if (n == 1)
        return 0;
    const int nk = key.getNum();
    int lower = 0, upper = 0;
    float t = 0;
    // With 5 keys and 3 values the search is given 3 keys, so a key without a value cannot be
    // chosen.
    if (nk < 2)
        findKey(fraction, n, lower, upper, t);
    else  // only as many keys as values take part
        findKey(fraction, std::min(nk, n), key.getValues(), lower, upper, t);
    // The upper entry takes over only when t is exactly 1: with lower 0 and upper 1, t 0.99 gives
    // 0 and t 1 gives 1.
    return t == 1 ? upper : lower;
}

#define SN_SEQUENCER_IMPLEMENT(Class)                                                              \
    Class::Class()                                                                                 \
    {                                                                                              \
        SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);              \
        registerOwnFields(registration);                                                           \
    }

SN_SEQUENCER_IMPLEMENT(SnBooleanSequencer)
SN_SEQUENCER_IMPLEMENT(SnIntegerSequencer)
SN_SEQUENCER_IMPLEMENT(SnNodeSequencer)

int SnNodeSequencer::Do(GTraversal& t)
{
    int result = 0;
    if (t.traverseAll)
        for (int i = 0; i < keyValue.getNum(); ++i)
            if (SnNode* node = keyValue.get1(i))
                result = node->Traverse(t);
    return result;
}

int SnNodeSequencer::Do(GPathTraversal& t)
{
    // The path element lives on this stack frame, so currentPath must be set back before
    // returning.
    GPathElement here(this, t.currentPath);
    t.currentPath = &here;
    int result = 0;
    if (t.traverseAll) {
        here.field = &keyValue;
        for (int i = 0; i < keyValue.getNum(); ++i) {
            // Set before the child is visited, so that the path names the entry being walked.
            here.index = i;
            if (SnNode* node = keyValue.get1(i))
                result = node->Traverse(t);
        }
    }
    t.currentPath = here.next;
    return result;
}
