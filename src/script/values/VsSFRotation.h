#pragma once
// VsSFRotation: the script object of an SFRotation field: axis x, y, z and angle by index and by
// member, built from numbers, an axis and an angle or two vectors, combined through quaternions.
// The axis is kept as given. Refused component writes are silent.

#include "scenegraph/SnSFRotation.h"
#include "script/values/VsSFComponents.h"

class VsSFRotation : public VsSFComponentObject<VsSFRotation, SnSFRotation> {
public:
    using VsSFComponentObject::VsSFComponentObject;
    static constexpr const char* typeName = "SFRotation";

    VsValue initCall(VsContext* ctx, VsExprList* args) override;
    VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx) override;

protected:
    int memberIndex(const GName& name) const override;
};
