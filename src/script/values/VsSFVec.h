#pragma once
// The script objects of the vector and colour fields: VsSFVec2f, VsSFVec2d, VsSFVec3f, VsSFVec3d,
// VsSFVec4f (vector arithmetic, noise) and VsSFColor, VsSFColorRGBA (HSV). Arithmetic answers new
// objects; the object itself changes only by assignment and setHSV. SFVec3f, SFVec3d and SFVec4f
// objects take a whole value from any of the vector types and SFColor, converting it.

#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFVec.h"
#include "script/values/VsSFComponents.h"

// Self states: typeName, letters (member names), argCountInMessage (the bad-argument message
// gives the argument count), singleVectorArg (the argument converter that takes exactly one
// argument), hasCross, hasNoise, floatFactor (multiply/divide take a 32-bit factor) and
// convertsVectors. Messages begin with the type name.
template <class Self, class F> class VsSFVector : public VsSFComponentObject<Self, F> {
public:
    using Base = VsSFComponents<F>;
    using VsSFComponentObject<Self, F>::VsSFComponentObject;
    using Base::count;
    using typename Base::Component;
    using typename Base::Components;
    using typename Base::Value;
    using VsSFComponentObject<Self, F>::make;

    using Base::assign;
    VsValue assign(const VsValue& value, VsContext* ctx) override;
    VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx) override;

protected:
    int memberIndex(const GName& name) const override { return vsLetterIndex(name, Self::letters); }
    // "SFVec3f:Bad assignment in %s" and the like.
    const char* badAssignment() const override;

private:
    // The vector argument of add, subtract, dot and cross; false (reported) when refused.
    bool vectorArg(VsExprList* args, VsContext* ctx, Value& out);
    VsValue badArgument(const GName& name, VsExprList* args, VsContext* ctx);
};

// Colours: components by r, g, b; setHSV and getHSV.
template <class Self, class F> class VsSFColorObject : public VsSFComponentObject<Self, F> {
public:
    using Base = VsSFComponents<F>;
    using VsSFComponentObject<Self, F>::VsSFComponentObject;
    using typename Base::Value;
    using VsSFComponentObject<Self, F>::make;

    VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx) override;

protected:
    int memberIndex(const GName& name) const override { return vsLetterIndex(name, "rgb"); }
    const char* badAssignment() const override;
};

struct VsVectorTraits {
    static constexpr bool argCountInMessage = true;
    static constexpr bool singleVectorArg = true;
    static constexpr bool hasCross = false;
    static constexpr bool hasNoise = false;
    static constexpr bool floatFactor = true;
    static constexpr bool convertsVectors = false;
};

class VsSFVec2f : public VsSFVector<VsSFVec2f, SnSFVec2f>, public VsVectorTraits {
public:
    using VsSFVector::VsSFVector;
    static constexpr const char* typeName = "SFVec2f";
    static constexpr const char* letters = "xy";
    static constexpr bool argCountInMessage = false;
};

class VsSFVec2d : public VsSFVector<VsSFVec2d, SnSFVec2d>, public VsVectorTraits {
public:
    using VsSFVector::VsSFVector;
    static constexpr const char* typeName = "SFVec2d";
    static constexpr const char* letters = "xy";
    static constexpr bool argCountInMessage = false;
};

class VsSFVec3f : public VsSFVector<VsSFVec3f, SnSFVec3f>, public VsVectorTraits {
public:
    using VsSFVector::VsSFVector;
    static constexpr const char* typeName = "SFVec3f";
    static constexpr const char* letters = "xyz";
    static constexpr bool hasCross = true;
    static constexpr bool hasNoise = true;
    static constexpr bool convertsVectors = true;
};

class VsSFVec3d : public VsSFVector<VsSFVec3d, SnSFVec3d>, public VsVectorTraits {
public:
    using VsSFVector::VsSFVector;
    static constexpr const char* typeName = "SFVec3d";
    static constexpr const char* letters = "xyz";
    static constexpr bool hasCross = true;
    static constexpr bool floatFactor = false;
    static constexpr bool convertsVectors = true;
};

class VsSFVec4f : public VsSFVector<VsSFVec4f, SnSFVec4f>, public VsVectorTraits {
public:
    using VsSFVector::VsSFVector;
    static constexpr const char* typeName = "SFVec4f";
    static constexpr const char* letters = "xyzw";
    static constexpr bool singleVectorArg = false;
    static constexpr bool hasNoise = true;
    static constexpr bool convertsVectors = true;
};

class VsSFColor : public VsSFColorObject<VsSFColor, SnSFColor> {
public:
    using VsSFColorObject::VsSFColorObject;
    static constexpr const char* typeName = "SFColor";
};

// Alpha is reached by index 3 only.
class VsSFColorRGBA : public VsSFColorObject<VsSFColorRGBA, SnSFColorRGBA> {
public:
    using VsSFColorObject::VsSFColorObject;
    static constexpr const char* typeName = "SFColorRGBA";
};
