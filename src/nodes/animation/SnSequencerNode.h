#pragma once
// Sequencers: the step-function counterparts of the interpolators. For a fraction they send the
// keyValue of the key interval that contains it, without blending: BooleanSequencer,
// IntegerSequencer and NodeSequencer. "next" and "previous" are accepted and do nothing.

#include "nodes/animation/SnInterpolatorNode.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMFBool.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFNumber.h"

class SnSequencerNode : public SnInterpolatorNode {
    SN_NODE_DECLARE_ABSTRACT(SnSequencerNode);

public:
    SnSequencerNode();

    void next(SnField* event) { }
    void previous(SnField* event) { }

    // The index of the value that holds at the fraction among n >= 1 values: a key's value
    // holds up to the next key; without keys the values share 0 to 1 evenly. -1 for none.
    int findIndex(float fraction, int n) const;

protected:
    // The table of a concrete sequencer: next, previous, set_fraction, key, keyValue, value,
    // metadata.
    void registerSequencerFields(SnFieldRegistration& registration, SnField& keyValue,
                                 SnField& value);
    // Sends the output: assigned, default mark cleared, full notification.
    static void send(SnSFBool& out, bool v) { out.setValue(v); }
    static void send(SnSFLong& out, int32_t v) { out.setValue(v); }
    static void send(SnSFNode& out, SnNode* v) { out.set(v, true); }
    static bool at(const SnMFBool& list, int i) { return list[i]; }
    static int32_t at(const SnMFLong& list, int i) { return list[i]; }
    static SnNode* at(const SnMFNode& list, int i) { return list.get1(i); }
};

template <class KeyValueField, class OutputField> class SnTSequencer : public SnSequencerNode {
public:
    int OnEvaluate(float fraction) override
    {
        const int nv = keyValue.getNum();
        if (nv == 0)
            return 0;
        Evaluation evaluation(*this);
        const int index = findIndex(fraction, nv);
        if (index >= 0)
            send(value, at(keyValue, index));
        return 1;
    }

    KeyValueField keyValue;
    OutputField value;

protected:
    void registerOwnFields(SnFieldRegistration& registration)
    {
        registerSequencerFields(registration, keyValue, value);
    }
};

#define SN_SEQUENCER_CLASS(Class, KeyValueField, OutputField)                                      \
    class Class : public SnTSequencer<KeyValueField, OutputField> {                                \
        SN_NODE_DECLARE(Class);                                                                    \
                                                                                                   \
    public:                                                                                        \
        Class();                                                                                   \
    }

SN_SEQUENCER_CLASS(SnBooleanSequencer, SnMFBool, SnSFBool);
SN_SEQUENCER_CLASS(SnIntegerSequencer, SnMFInt32, SnSFInt32);

// Also lets traversals that visit every node reach the keyValue nodes; they are never drawn.
class SnNodeSequencer : public SnTSequencer<SnMFNode, SnSFNode> {
    SN_NODE_DECLARE(SnNodeSequencer);

public:
    SnNodeSequencer();

    using SnInterpolatorNode::Do;
    int Do(GTraversal& t) override;
    int Do(GPathTraversal& t) override;
};
