#pragma once
// SnInterpolatorNode: the base of every node that turns a fraction event into a value. It owns
// "key", the "set_fraction" handler with its re-entry guard, and the two key searches that map
// a fraction to a pair of neighbouring indices and a blend factor.

#include <cstdint>

#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnNodeMetadata.h"

class GTraversal;
class GglRenderTraversal;
class SnFieldRegistration;

class SnInterpolatorNode : public SnChildNode {
    SN_NODE_DECLARE_ABSTRACT(SnInterpolatorNode);

public:
    SnInterpolatorNode();

    using SnChildNode::Do;
    int Do(GTraversal& t) override { return 0; }
    int Do(GglRenderTraversal& t) override { return 0; }  // draws nothing
    // A change of the keys or values waits for the next fraction: no owner is told.
    int OnFieldChanged(SnField* field) override { return 0; }
    int OnChanged() override { return 0; }

    // Evaluates at the fraction and sends the output; 0 when there is nothing to send from.
    // Overrides raise evaluationDepth for the whole evaluation, output event included.
    virtual int OnEvaluate(float fraction) { return 0; }

    // The "set_fraction" handler: a fraction that arrives while an evaluation of this node is on
    // the stack (a route loop) is dropped.
    void set_fraction(SnField* value);

    // Keyed search over n >= 1 keys (expected non-decreasing). Answers 0 at or below the first
    // key, 2 at or above the last key or on an exact key, 1 between two keys.
    static int findKey(float fraction, int n, const float* keys, int& lower, int& upper, float& t);
    // Search over n >= 1 evenly spaced values from 0 to 1 (negative fractions mirror). Answers
    // the upper index between two values, 0 when clamped to the last; a NaN gives index -1.
    static int findKey(float fraction, int n, int& lower, int& upper, float& t);

    SnMFFloat key;
    int32_t evaluationDepth = 0;

protected:
    // The table of a concrete interpolator: set_fraction, key, keyValue, value, metadata.
    void registerFields(SnFieldRegistration& registration, SnField& keyValue, SnField& value,
                        SnFieldType valueKind);

    // Holds evaluationDepth raised for its lifetime.
    class Evaluation {
    public:
        explicit Evaluation(SnInterpolatorNode& n) : node(n) { ++node.evaluationDepth; }
        ~Evaluation() { --node.evaluationDepth; }
        Evaluation(const Evaluation&) = delete;
        Evaluation& operator=(const Evaluation&) = delete;

    private:
        SnInterpolatorNode& node;
    };

    // Marks the output changed and fires its routes without telling the owner.
    static void sendBlended(SnField& output);
};
