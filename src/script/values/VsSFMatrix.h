#pragma once
// VsSFMatrix: the script object of the SFMatrix field (also made by new VrmlMatrix). Its sixteen
// elements are read and written by index, row by row; it composes and splits transforms and
// multiplies matrices and vectors. Results are new objects; only element writes, whole
// assignment, setTransform and setView change the object itself.

#include "base/math/Rotation.h"
#include "scenegraph/SnSFMatrix.h"
#include "script/values/VsSFComponents.h"

class VsSFMatrix : public VsSFComponentObject<VsSFMatrix, SnSFMatrix> {
public:
    using VsSFComponentObject::VsSFComponentObject;
    static constexpr const char* typeName = "SFMatrix";
    // A read-write object owning a new field holding m, notified once.
    VsSFMatrix(VsContext* ctx, const Matrix& m, Permission permission);

    using VsSFComponents<SnSFMatrix>::assign;
    // An element write marks the matrix general, so later inversions take the full path.
    VsValue assign(const VsValue& value, int index, VsContext* ctx) override;
    VsValue initCall(VsContext* ctx, VsExprList* args) override;
    VsValue callMember(const GName& name, VsExprList* args, VsContext* ctx) override;

protected:
    int memberIndex(const GName&) const override { return -1; }
    const char* badAssignment() const override { return "VsSFMatrix:Bad assignment in %s"; }

private:
    void initFromRows(VsContext* ctx, VsExprList* args, const VsValue& first, int m);
};

// The transform of a Transform-style parameter set: the centre moved to the origin, the scale in
// its orientation, the rotation, then the translation plus the centre.
void setTransform(Matrix& m, const Point3<float>& translation, const Rotation& rotation,
                  const Point3<float>& scale, const Rotation& scaleOrientation,
                  const Point3<float>& centre);
// The viewing matrix of an eye at eye looking along the orientation's -z: that direction becomes
// the positive third axis of view space.
void setViewMatrix(Matrix& m, const Point3<float>& eye, const Rotation& orientation);
