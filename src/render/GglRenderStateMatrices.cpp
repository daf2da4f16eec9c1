// The camera of one pass (projection and view per eye), and the world and texture matrices.

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/math/Matrix.h"
#include "render/GCamera.h"
#include "render/GglRenderState.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

Point3<float> Normalized(Point3<float> v)
{
    float len = v.Length();
    return len != 0 ? v / len : v;
}

}  // namespace

int GglRenderState::SetCamera(GCamera* camera, GDrawBuffer buffer)
{
    if (!camera)
        return 0;
    camera->UpdateViewProjectionMatrix();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();

    const Point3<float> P = camera->position, T = camera->target, U = camera->up;
    const float d = (P - T).Length();

    // Eye offsets: horizontal h, vertical u, toe-in angle a.
    double h = 0, u = 0, a = 0;
    if (eyeOffsetsEnabled &&
        (buffer == GDB_BACK_RIGHT || buffer == GDB_BACK_LEFT || buffer == GDB_FRONT)) {
        camera->EyeOffset(buffer, h, u);
        // atan(d / h) without dividing by zero: a centred eye looks straight ahead.
        a = h != 0 ? std::atan(d / h) : (d != 0 ? kPi / 2 : 0);
    }

    const Point3<float> D = Normalized(T - P);
    const Point3<float> S = Normalized(D.Cross(U));
    const Point3<float> V = S.Cross(D);
    const Point3<float> O = V * float(u) + S * float(h);

    const double W = camera->effectiveWidth, H = camera->effectiveHeight;
    const double sx = camera->projectionCenter[0], sy = camera->projectionCenter[1];
    const double zn = camera->zNear, zf = camera->zFar;
    if (camera->useProjectionMatrix) {
        glLoadMatrixf(&camera->customProjection.m[0][0]);
    } else if (camera->perspective) {
        // With the eye on the target the extents are taken at the near plane rather than divided
        // by a zero distance.
        const double k = d != 0 ? zn / d : 1.0;
        double left = (-W / 2 + sx) * k, right = (W / 2 + sx) * k;
        if (stereoProjectionMode == 3) {
            left += h * k;
            right += h * k;
        }
        const double bottom = (-H / 2 + u + sy) * k, top = (H / 2 + u + sy) * k;
        glFrustum(left, right, bottom, top, zn, zf);
    } else {
        glOrtho(sx + h - W / 2, sx + h + W / 2, sy + u - H / 2, sy + u + H / 2, zn, zf);
    }

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The OpenGL eye looks down -z with x to the right: the right-handed look-at.
    auto view = [&U](const Point3<float>& to, const Point3<float>& from) {
        return ViewMatrix(to, from, U, true);
    };
    Matrix viewM;
    switch (stereoProjectionMode) {
    case 0:
        viewM = view(T, P - O);
        break;
    case 1:
        glTranslated(h, 0, 0);
        // The angle goes in as its radian value: a small toe-in of about 1.6 degrees per eye.
        glRotated(a, 0, 1, 0);
        viewM = view(T, P);
        break;
    case 2: {
        Matrix shear;
        shear.m[2][0] = float(std::sin(a));
        shear.m[3][0] = float(-d * std::sin(a));
        shear.kind = MK_GENERAL;
        glMultMatrixf(&shear.m[0][0]);
        viewM = view(T, P);
        break;
    }
    case 3:
        viewM = view(T - O, P - O);
        break;
    default:
        viewM = view(T, P + O);
        break;
    }
    std::memcpy(viewMatrix, &viewM.m[0][0], sizeof(viewMatrix));
    glMultMatrixf(viewMatrix);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelViewMatrix);
    glGetFloatv(GL_PROJECTION_MATRIX, projectionMatrix);
    modelViewKind = projectionKind = MK_GENERAL;
    // The view alone is loaded now.
    worldMirrored = false;
    SendFrontFace();
    return 1;
}

int GglRenderState::SetWorldMatrixIdentity()
{
    glLoadMatrixf(modelViewMatrix);
    worldMirrored = false;
    SendFrontFace();
    return 1;
}

int GglRenderState::SetWorldMatrix(const Matrix& m)
{
    glLoadMatrixf(modelViewMatrix);
    glMultMatrixf(&m.m[0][0]);
    // The sign of the determinant, not the matrix kind: two mirrors make none.
    worldMirrored = Determinant(m) < 0;
    SendFrontFace();
    return 1;
}

int GglRenderState::SetTexUnit(unsigned unit)
{
    // The unit may come from scene content: only units the driver has and the tables hold.
    if (unit >= unsigned(std::clamp<int>(maxTexUnits, 1, kMaxTextureUnits)))
        return 0;
    currentTexUnit = unit;
    glActiveTextureARB(GL_TEXTURE0 + unit);
    return 1;
}

int GglRenderState::SetTextureMatrix(const Matrix& m)
{
    glMatrixMode(GL_TEXTURE);
    glLoadMatrixf(&m.m[0][0]);
    glMatrixMode(GL_MODELVIEW);
    textureMatrixIdentity[currentTexUnit % kMaxTextureUnits] = m.kind == MK_IDENTITY;
    return 1;
}

int GglRenderState::SetTextureMatrix(const Matrix& m, unsigned long flags)
{
    SetTextureMatrix(m);
    textureTransformFlags = uint32_t(flags);
    textureMatrixIdentity[currentTexUnit % kMaxTextureUnits] = flags == 0;
    return 1;
}

int GglRenderState::SetTextureMatrixIdentity()
{
    const unsigned unit = CurrentUnit();
    if (!vendorIsIntel && textureMatrixIdentity[unit])
        return 1;
    glMatrixMode(GL_TEXTURE);
    if (vendorIsIntel) {
        // Some Intel drivers ignore glLoadIdentity on the texture stack.
        const Matrix identity;
        glLoadMatrixf(&identity.m[0][0]);
    } else {
        glLoadIdentity();
    }
    glMatrixMode(GL_MODELVIEW);
    textureMatrixIdentity[unit] = true;
    return 1;
}
