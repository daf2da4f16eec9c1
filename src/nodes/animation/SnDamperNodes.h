#pragma once
// The damper nodes: a route or script sends set_destination, and value_changed follows it
// smoothly on every tick until it settles, with isActive telling when the motion starts and
// ends. The eight classes differ only in the value type; SnTDamperNode holds what they share and
// SnDamperValue converts between a field's value and the engine's.

#include "nodes/animation/CDamper.h"
#include "nodes/animation/CFollowerTimer.h"
#include "nodes/animation/SnX3DFollowerNode.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMFVec.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFVec.h"

// A single-value field whose value the engine uses as it is.
template <class Field, class T> struct SnDamperValue {
    static T in(const Field& f) { return f.getValue(); }
    static void out(Field& f, const T& v) { f.editValue() = v; }
};
// A point list: the points are copied.
template <class Field> struct SnDamperListValue {
    using T = typename Field::Storage;
    static const T& in(const Field& f) { return f.getArray(); }
    static void out(Field& f, const T& v) { f.editValues() = v; }
};
template <> struct SnDamperValue<SnMFVec3f, PointArray> : SnDamperListValue<SnMFVec3f> {
};
template <> struct SnDamperValue<SnMFVec2f, Point2Array> : SnDamperListValue<SnMFVec2f> {
};
// A rotation: a quaternion in the engine.
template <> struct SnDamperValue<SnSFRotation, Quaternation> {
    static Quaternation in(const SnSFRotation& f)
    {
        const Rotation& r = f.getValue();
        Quaternation q;
        q.SetAxisRotation(r.x, r.y, r.z, r.angle);
        return q;
    }
    static void out(SnSFRotation& f, const Quaternation& q) { f.editValue().set(q); }
};

template <class Field, class T> class SnTDamperNode : public SnX3DDamperNode {
public:
    using Convert = SnDamperValue<Field, T>;

    // The engine starts from the fields' defaults, which pass its parameter check.
    SnTDamperNode()
        : damper(tau.getValue(), order.getValue(), Convert::in(initialValue),
                 Convert::in(initialDestination))
    {
        engine = &damper;
    }
    // Applies the parameters and the initial values, registers with the player's follower timer
    // and connects the engine to the eventOuts.
    void InitAfterSetValues() override
    {
        SnX3DDamperNode::InitAfterSetValues();
        damper.set_value(Convert::in(initialValue));
        damper.set_destination(Convert::in(initialDestination));
        if (CFollowerTimer* timer = mfGetTimer())
            timer->RegisterWithReceiver(&damper);
        damper.isActiveOwner = this;
        damper.isActiveCB = &mfForwardIsActive;
        damper.valueOwner = this;
        damper.valueCB = &mfForwardValue;
    }

    void SetDestination(SnField* event)
    {
        if (event && event->IsA(Field::info))
            damper.set_destination(Convert::in(*static_cast<Field*>(event)));
    }
    void SetValue(SnField* event)
    {
        if (event && event->IsA(Field::info))
            damper.set_value(Convert::in(*static_cast<Field*>(event)));
    }

    Field value_changed;
    Field initialDestination;
    Field initialValue;
    CTDamper<T> damper;  // declared last: it goes first, leaving the timer

protected:
    void mfAddDamperFields(SnFieldRegistration& r)
    {
        mfAddFieldInfo(r);
        const auto valueClass = SnFieldClass(Field::fieldClass);
        r.eventIn("set_destination", SN_FIELD_HANDLER(SnTDamperNode::SetDestination), &Field::info,
                  valueClass);
        r.eventIn("set_value", SN_FIELD_HANDLER(SnTDamperNode::SetValue), &Field::info, valueClass);
        r.field("value_changed", value_changed, SnFieldKindEventOut);
        r.field("initialDestination", initialDestination, SnFieldKindExposedField);
        r.field("initialValue", initialValue, SnFieldKindExposedField);
    }

private:
    void mfEmitValueChanged(const T& value)
    {
        Convert::out(value_changed, value);
        value_changed.setDefault(false);
        value_changed.OnChanged();
    }
    static void mfForwardValue(void* owner, T& value)
    {
        static_cast<SnTDamperNode*>(owner)->mfEmitValueChanged(value);
    }
};

#define SN_DAMPER_CLASS(Class, Field, T)                                                           \
    class Class : public SnTDamperNode<Field, T> {                                                 \
        SN_NODE_DECLARE(Class);                                                                    \
                                                                                                   \
    public:                                                                                        \
        Class();                                                                                   \
    }

SN_DAMPER_CLASS(SnScalarDamper, SnSFFloat, float);
SN_DAMPER_CLASS(SnColorDamper, SnSFColor, Point3<float>);
SN_DAMPER_CLASS(SnCoordinateDamper, SnMFVec3f, PointArray);
SN_DAMPER_CLASS(SnOrientationDamper, SnSFRotation, Quaternation);
SN_DAMPER_CLASS(SnPositionDamper, SnSFVec3f, Point3<float>);
SN_DAMPER_CLASS(SnPositionDamper2D, SnSFVec2f, Point2d<float>);
SN_DAMPER_CLASS(SnPositionDamper4D, SnSFVec4f, Point4<float>);
SN_DAMPER_CLASS(SnTexCoordDamper2D, SnMFVec2f, Point2Array);
