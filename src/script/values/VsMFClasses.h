#pragma once
// The multi-value script objects, one per MF field type. Reading element i gives a number, a
// text, or a new detached object (vectors, colours, rotations; nodes are shared); writing it
// converts the value by the class's rules and grows the list to i + 1 first. The structured
// classes hand out element proxies as assignment targets, so that v[i].x = 1 writes the element.

#include <initializer_list>
#include <type_traits>

#include "scenegraph/SnMFBool.h"
#include "scenegraph/SnMFColor.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFRotation.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnMFVec.h"
#include "script/values/VsMField.h"
#include "script/values/VsSFNode.h"
#include "script/values/VsSFRotation.h"
#include "script/values/VsSFString.h"
#include "script/values/VsSFVec.h"

// How an element write went.
enum VsElementConversion {
    vsConverted = 1,
    vsRefusedSilently = 0,
    vsUnimplementedAssign = -1,  // "Unimplemented array assign in %s"
    vsBadTypes = -2              // "script error:Bad types can not assign from  type %d in %s"
};

// Self states typeName, typeCode and the element rules:
//     static VsElementConversion convert(const VsValue&, VsContext*, Value&);
//     static void read(const Value&, VsValue& out);
//     using Proxy = the element proxy class, or void for a bare VsFieldMF1;
//     static constexpr bool refusesNegativeProxy.
template <class Self, class L> class VsMFObject : public VsMField {
public:
    using Value = typename L::Value;
    using VsMField::VsMField;

    static Self* newField(SnField* field, Permission permission, int shared)
    {
        if (!field && !shared)
            field = new L;
        return new Self(field, permission, shared);
    }

    L* getList(VsContext* ctx) const { return static_cast<L*>(getField(ctx)); }

    SnFieldClass getFieldType() const override { return Self::typeCode; }
    const char* getFieldTypeName() const override { return Self::typeName; }

    using VsMField::assign;
    using VsMField::evaluate;
    using VsMField::evaluateVar;
    void evaluate(VsValue& out, int index, VsContext* ctx) override
    {
        if (!checkRead(index, ctx)) {
            out.destruct();
            return;
        }
        Self::read((*getList(ctx))[index], out);
    }
    VsValue assign(const VsValue& value, int index, VsContext* ctx) override
    {
        if (!prepareWrite(index, ctx))
            return VsValue::nothing;
        Value v {};
        const VsElementConversion c = Self::convert(value, ctx, v);
        if (c != vsConverted) {
            if (c == vsUnimplementedAssign)
                vsError(ctx, "Unimplemented array assign in %s");
            else if (c == vsBadTypes)
                vsError(ctx, "script error:Bad types can not assign from  type %d in %s",
                        int(value.tag));
            return VsValue::nothing;
        }
        getList(ctx)->set1(index, v);
        return value;
    }
    VsVar* evaluateVar(int index, VsContext* ctx) override
    {
        using Proxy = typename Self::Proxy;
        if constexpr (std::is_void_v<Proxy>) {
            return VsMField::evaluateVar(index, ctx);
        } else {
            if (Self::refusesNegativeProxy && index < 0) {
                vsError(ctx, "script error:Bad index %d in %s", index);
                return nullptr;
            }
            return new Proxy(this, index, ctx);
        }
    }
    static constexpr bool refusesNegativeProxy = false;
};

class VsMFInt32 : public VsMFObject<VsMFInt32, SnMFInt32> {
public:
    using VsMFObject::VsMFObject;
    using Proxy = void;
    static constexpr const char* typeName = "MFInt32";
    static constexpr SnFieldClass typeCode = SnMFInt32Class;
    static VsElementConversion convert(const VsValue& value, VsContext* ctx, int32_t& out);
    static void read(int32_t v, VsValue& out) { out.setNumber(v); }
    // add, remove and find change the list in place without notification.
    VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx) override;
};

class VsMFBool : public VsMFObject<VsMFBool, SnMFBool> {
public:
    using VsMFObject::VsMFObject;
    using Proxy = void;
    static constexpr const char* typeName = "MFBool";
    static constexpr SnFieldClass typeCode = SnMFBoolClass;
    static VsElementConversion convert(const VsValue& value, VsContext* ctx, bool& out);
    static void read(bool v, VsValue& out) { out.setNumber(v ? 1 : 0); }
};

class VsMFFloat : public VsMFObject<VsMFFloat, SnMFFloat> {
public:
    using VsMFObject::VsMFObject;
    using Proxy = void;
    static constexpr const char* typeName = "MFFloat";
    static constexpr SnFieldClass typeCode = SnMFFloatClass;
    static VsElementConversion convert(const VsValue& value, VsContext* ctx, float& out);
    static void read(float v, VsValue& out) { out.setNumber(double(v)); }
};

class VsMFDouble : public VsMFObject<VsMFDouble, SnMFDouble> {
public:
    using VsMFObject::VsMFObject;
    using Proxy = void;
    static constexpr const char* typeName = "MFDouble";
    static constexpr SnFieldClass typeCode = SnMFDoubleClass;
    static VsElementConversion convert(const VsValue& value, VsContext* ctx, double& out);
    static void read(double v, VsValue& out) { out.setNumber(v); }
};

class VsMFTime : public VsMFObject<VsMFTime, SnMFTime> {
public:
    using VsMFObject::VsMFObject;
    using Proxy = void;
    static constexpr const char* typeName = "MFTime";
    static constexpr SnFieldClass typeCode = SnMFTimeClass;
    static VsElementConversion convert(const VsValue& value, VsContext* ctx, double& out)
    {
        return VsMFDouble::convert(value, ctx, out);
    }
    static void read(double v, VsValue& out) { out.setNumber(v); }
};

class VsMFString;
using VsSFStringMF1 = VsSFElementProxy<VsSFString, SnSFString, SnMFString, true>;

class VsMFString : public VsMFObject<VsMFString, SnMFString> {
public:
    using VsMFObject::VsMFObject;
    using Proxy = VsSFStringMF1;
    static constexpr const char* typeName = "MFString";
    static constexpr SnFieldClass typeCode = SnMFStringClass;
    static VsElementConversion convert(const VsValue& value, VsContext* ctx, GString& out);
    static void read(const GString& v, VsValue& out)
    {
        out.setOwnedText(v.getString(), v.getLength());
    }
    using VsMFObject::assign;
    // A whole MFString is copied; any other value becomes the one element, unparsed.
    VsValue assign(const VsValue& value, VsContext* ctx) override;
};

// Vector, colour and rotation lists: elements are read as new detached objects of SF.
template <class Self, class L, class SF> class VsMFComponentList : public VsMFObject<Self, L> {
public:
    using VsMFObject<Self, L>::VsMFObject;
    using Value = typename L::Value;
    static void read(const Value& v, VsValue& out) { out = SF::make(v); }
};

// The value's components when it is a field object of one of the codes; the codes' first
// count components go into out.
template <class V>
VsElementConversion vsComponentsFrom(const VsValue& value, VsContext* ctx, V& out,
                                     std::initializer_list<int> codes, VsElementConversion other);

// MEMBERS: the class's own methods, if any.
#define VS_MF_COMPONENT_LIST(NAME, LIST, SF, SFFIELD, NEGATIVE, MEMBERS)                           \
    class NAME : public VsMFComponentList<NAME, LIST, SF> {                                        \
    public:                                                                                        \
        using VsMFComponentList::VsMFComponentList;                                                \
        using Proxy = VsSFElementProxy<SF, SFFIELD, LIST>;                                         \
        static constexpr const char* typeName = #NAME + 2;                                         \
        static constexpr SnFieldClass typeCode = LIST::fieldClass;                                 \
        static constexpr bool refusesNegativeProxy = NEGATIVE;                                     \
        static VsElementConversion convert(const VsValue& value, VsContext* ctx, Value& out);      \
        MEMBERS                                                                                    \
    }

VS_MF_COMPONENT_LIST(VsMFVec2f, SnMFVec2f, VsSFVec2f, SnSFVec2f, false, );
VS_MF_COMPONENT_LIST(VsMFVec2d, SnMFVec2d, VsSFVec2d, SnSFVec2d, false, );
// The points set from segment transforms (setByVertexTransform, setByVertexTransformWeighted,
// setByVertexTransformPop) and getBBox; defined in VsMFVec3fMethods.cpp.
VS_MF_COMPONENT_LIST(VsMFVec3f, SnMFVec3f, VsSFVec3f, SnSFVec3f, true,
                     VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx)
                         override;);
VS_MF_COMPONENT_LIST(VsMFVec3d, SnMFVec3d, VsSFVec3d, SnSFVec3d, true, );
VS_MF_COMPONENT_LIST(VsMFVec4f, SnMFVec4f, VsSFVec4f, SnSFVec4f, true, );
VS_MF_COMPONENT_LIST(VsMFColor, SnMFColor, VsSFColor, SnSFColor, false, );
VS_MF_COMPONENT_LIST(VsMFRotation, SnMFRotation, VsSFRotation, SnSFRotation, false, );

#undef VS_MF_COMPONENT_LIST

// The node element proxy: a whole assignment sets the node and writes it back.
class VsSFNodeMF1 : public VsSFNode, public VsElementLink {
public:
    VsSFNodeMF1(VsMField* list, int index, VsContext* ctx);
    using VsSFNode::assign;
    VsValue assign(const VsValue& value, VsContext* ctx) override;
};

class VsMFNode : public VsMField {
public:
    using VsMField::VsMField;
    static VsMFNode* newField(SnField* field, Permission permission, int shared);

    SnMFNode* getList(VsContext* ctx) const { return static_cast<SnMFNode*>(getField(ctx)); }
    SnFieldClass getFieldType() const override { return SnMFNodeClass; }
    const char* getFieldTypeName() const override { return "MFNode"; }

    using VsMField::assign;
    using VsMField::evaluate;
    using VsMField::evaluateVar;
    // A new SFNode object sharing element index's node.
    void evaluate(VsValue& out, int index, VsContext* ctx) override;
    VsValue assign(const VsValue& value, int index, VsContext* ctx) override;
    VsVar* evaluateVar(int index, VsContext* ctx) override
    {
        return new VsSFNodeMF1(this, index, ctx);
    }
    // add, remove, find, findByName, findByType.
    VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx) override;
};
