/*
 * Produces texture coordinates for one unit of a shell, either by programming OpenGL's coordinate
 * generation or by computing an array and storing it in the shell. Apply tries the device path
 * first and falls back to Generate, which gets the model and view matrices and the eye in a Frame.
 * Both paths choose their work by comparing the mode string, and answer with flags that tell what
 * the result depends on. ApplyOff undoes the device state of a unit; coordinates stored in a shell
 * are not touched by it.
 */
#include "nodes/shape/SnTextureCoordinateGenerator.h"

#include <algorithm>
#include <cstring>

#include "base/math/Noise.h"
#include "geometry/GShell.h"
#include "geometry/TexCoordMaps.h"
#include "render/GMatrixStack.h"
#include "render/GglRenderState.h"
#include "render/GglRenderTraversal.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT_ABSTRACT(SnTexCoordGenerator, SnGeometryAttribute)
SN_NODE_IMPLEMENT(SnTextureCoordinateGenerator, SnTexCoordGenerator)
SN_NODE_IMPLEMENT(SnTextureCoordGen, SnTexCoordGenerator)

namespace {

typedef Point3<float> P3;
using Coords = Array<P3>;
using namespace TexCoordMaps;

// The default directions of "DOT".
constexpr float kDotDefaults[6] = {1, 0, 0, 0, 1, 0};
// Object planes of the device's object-space modes.
constexpr GLfloat kPlaneX[4] = {1, 0, 0, 0}, kPlaneY[4] = {0, 1, 0, 0}, kPlaneZ[4] = {0, 0, 1, 0};
constexpr GLenum kCoord[4] = {GL_S, GL_T, GL_R, GL_Q};
constexpr GLenum kGenCap[4] = {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R,
                               GL_TEXTURE_GEN_Q};

// Clamping keeps the count usable whatever the render state holds: a maxTexUnits of 0 still allows
// unit 0, and a large one stops at kMaxTextureUnits.
unsigned UnitCount(const GglRenderState& rs)
{
    return unsigned(std::clamp<int>(rs.maxTexUnits, 1, GRenderState::kMaxTextureUnits));
}

bool Is(const char* mode, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (std::strcmp(mode, name) == 0)
            return true;
    return false;
}

// The noise scale and offset from the parameter count.
void NoiseParameters(const SnMFFloat& p, P3& scale, P3& offset)
{
    // The count alone selects the meaning: {2} scales by (2, 2, 2), {2, 3} by (2, 3, 0), which
    // makes the noise ignore z, and six values give scale and then offset. Counts such as 0, 4 or
    // 5 keep scale 1 and offset 0.
    const int n = p.getNum();
    scale = P3(1, 1, 1);
    offset = P3(0, 0, 0);
    if (n == 1)
        scale = P3(p[0], p[0], p[0]);
    else if (n == 2)
        scale = P3(p[0], p[1], 0);
    else if (n == 3 || n == 6)
        scale = P3(p[0], p[1], p[2]);
    if (n == 6)
        offset = P3(p[3], p[4], p[5]);
}

P3 Scaled(const P3& a, const P3& b)
{
    return P3(a.x * b.x, a.y * b.y, a.z * b.z);
}

}  // namespace

SnTexCoordGenerator::SnTexCoordGenerator()
{
    mode.editValue() = "SPHERE";
}

void SnTexCoordGenerator::registerFields(SnFieldRegistration& r)
{
    r.field("mode", mode, SnFieldKindExposedField);
    r.field("parameter", parameter, SnFieldKindExposedField);
    addMetadataField(r);
}

SnTextureCoordinateGenerator::SnTextureCoordinateGenerator()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerFields(r);
}

SnTextureCoordGen::SnTextureCoordGen()
{
    // Makes grow in Generate ask for one entry even when the shell has no normals or points, so
    // modes that use it store a list that is not empty.
    atLeastOne = true;
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    registerFields(r);
}

int SnTexCoordGenerator::OnFieldChanged(SnField* field)
{
    setRedraw();
    return SnGeometryAttribute::OnFieldChanged(field);
}

int SnTexCoordGenerator::Apply(GglRenderTraversal& t, GShell* shell, unsigned unit)
{
    GglRenderState* rs = t.renderState;
    if (!rs || !shell || unit >= UnitCount(*rs))
        return 0;
    // An answer of 0 means the mode has no device form here, and the same string is then tried in
    // software. CAMERASPACENORMAL, for example, runs on the device when reflection generation is
    // available and through SphereMap_ otherwise.
    if (rs->hasTexGen) {
        const int answer = ApplyHardwareModes(t, unit);
        if (answer >= 1)
            return answer;
    }
    // With no current matrix stack element the model matrix keeps its default and only the view
    // matrix is filled in.
    Frame frame;
    if (GMatrixStack* element = GMatrixStack::Current(t)) {
        frame.model = element->transformation;
        frame.localEye = element->GetLocalEye(t);
    }
    // The copy writes the raw elements only, so the matrix kind has to be set by hand. The general
    // kind claims no special structure, which holds for whatever the view matrix contains.
    std::memcpy(&frame.view.m[0][0], rs->viewMatrix, sizeof(rs->viewMatrix));
    frame.view.kind = MK_GENERAL;
    return Generate(*shell, unit, frame);
}

int SnTexCoordGenerator::Generate(GShell& shell, unsigned unit, const Frame& frame)
{
    const char* m = mode.getValue().c_str();
    const int n = parameter.getNum();
    // There is no range check in this accessor, so each mode must test n before it reads a
    // parameter.
    const auto p = [&](int i) { return parameter[i]; };
    const int u = int(unit);
    PointArray& points = *shell.GetV();
    const PointArray& normals = *shell.GetVN();
    Matrix toEye;
    // Model is applied first and view second, which takes points from object to world to eye
    // space.
    Multiply(frame.model, frame.view, toEye);
    const Matrix identity;

    // The unit's coordinates as they stand, at least `count` long.
    Coords out;
    // The old coordinates are the starting content, so entries beyond those a mode writes keep
    // their values.
    if (Coords* current = shell.GetVP(u, false))
        for (int i = 0; i < current->getLength(); ++i)
            out.Append((*current)[i]);
    const auto grow = [&](int count) {
        if (atLeastOne)
            count = std::max(count, 1);
        // Grows but never shrinks: with 10 old entries and 4 normals the list stays at 10.
        if (out.getLength() < count)
            out.Resize(count, true);
    };
    const auto store = [&](unsigned dimension, int answer) {
        shell.SetVP(u, out.getLength(), out.getData(), dimension);
        // Coordinates that follow the camera change from frame to frame.
        if (Is(m,
               {"SPHERE", "CAMERASPACENORMAL", "CAMERASPACEREFLECTIONVECTOR", "COORD-EYE",
                "CAMERASPACEPOSITION", "CAMERASPACEPOSITION3", "WORLDSPACEPOSITION",
                "WORLDSPACEPOSITION3", "NOISE-EYE"}))
            shell.MarkDynamic();
        return answer;
    };
    const int positions = std::max(shell.GetVertexCnt(), points.getLength());

    if (Is(m, {"SPHERE", "CAMERASPACENORMAL", "SPHERE-LOCAL"})) {
        grow(normals.getLength());
        if (Is(m, {"CAMERASPACENORMAL"})) {
            SphereMap_(normals, out, toEye);
            return store(3, viewDependent | fromNormals);
        }
        const bool local = Is(m, {"SPHERE-LOCAL"});
        // The identity matrix leaves the normals in object space, so the local form does not
        // change with the camera and its answer omits viewDependent.
        SphereMap(normals, out, local ? identity : toEye);
        return store(2, local ? fromNormals : viewDependent | fromNormals);
    }
    if (Is(m, {"SPHERE-REFLECT", "CAMERASPACEREFLECTIONVECTOR"})) {
        grow(normals.getLength());
        // The factor is read only for SPHERE-REFLECT with exactly one parameter; the camera-space
        // name uses 1 whatever its parameters are.
        const float factor = Is(m, {"SPHERE-REFLECT"}) && n == 1 ? p(0) : 1.0f;
        SphereReflectMap(factor, points, normals, out, frame.localEye);
        return store(3, viewDependent | fromPositions | fromNormals);
    }
    if (Is(m, {"SPHERE-REFLECT-LOCAL"})) {
        grow(normals.getLength());
        // One parameter is the factor, four are the factor and a fixed eye: {0.5, 0, 0, 10}
        // reflects with factor 0.5 as seen from (0, 0, 10). Since this eye does not follow the
        // camera, the answer is not view dependent.
        const float factor = n == 1 || n == 4 ? p(0) : 1.0f;
        const P3 eye = n == 4 ? P3(p(1), p(2), p(3)) : P3(0, 0, 0);
        SphereReflectMap(factor, points, normals, out, eye);
        return store(3, fromPositions | fromNormals);
    }
    if (Is(m, {"BOX", "BOX-LOCAL"})) {
        grow(normals.getLength());
        BoxMap(points, normals, out);
        return store(3, fromPositions | fromNormals);
    }
    if (Is(m, {"CYLINDER", "CYLINDER-LOCAL"})) {
        grow(normals.getLength());
        CylinderMap(points, normals, out);
        return store(2, fromPositions | fromNormals);
    }
    if (Is(m, {"EMBOSS-LOCAL"})) {
        // Embossing starts from the coordinates of the unit before, or from the points for unit 0.
        // If the unit before has none, the unit's own old coordinates stay as the base.
        const Coords* base = u == 0 ? &points : shell.GetVP(u - 1, false);
        if (base && base != shell.GetVP(u, false)) {
            out.Resize(0);
            for (int i = 0; i < base->getLength(); ++i)
                out.Append((*base)[i]);
        }
        grow(normals.getLength());
        P3 light(0, 0, 0);
        float a = 0, b = 0;
        // Four or five values give the light position, then a and optionally b. A single value
        // sets a alone with the light at the origin, and other counts leave everything at 0.
        if (n == 4 || n == 5) {
            light = P3(p(0), p(1), p(2));
            a = p(3);
            b = n == 5 ? p(4) : 0.0f;
        } else if (n == 1) {
            a = p(0);
        }
        EmbossMap(points, normals, out, light, a, b);
        return store(2, fromPositions | fromNormals);
    }
    if (Is(m, {"DOT"})) {
        grow(normals.getLength());
        float params[6];
        // The six values are taken together or not at all: with five parameters all six defaults
        // apply.
        for (int i = 0; i < 6; ++i)
            params[i] = n == 6 ? p(i) : kDotDefaults[i];
        DotMap(normals, out, frame.model, params);
        return store(3, viewDependent | fromPositions | fromNormals);
    }
    if (Is(m, {"COORD-LOCAL", "OBJECTSPACEPOSITION", "OBJECTSPACEPOSITION3"})) {
        // This mode bypasses the working copy, so the unit's list becomes exactly as long as the
        // points and no older entries survive.
        shell.SetVP(u, points.getLength(), points.getData(),
                    Is(m, {"OBJECTSPACEPOSITION3"}) ? 3 : 2);
        return fromPositions;
    }
    const bool eye = Is(m, {"COORD-EYE", "CAMERASPACEPOSITION", "CAMERASPACEPOSITION3"});
    if (eye || Is(m, {"WORLDSPACEPOSITION", "WORLDSPACEPOSITION3"})) {
        grow(positions);
        // Sizing by positions, which is at least the number of points, keeps the writes below in
        // range. The eye modes are stored with three components, the world mode with two unless
        // its name ends in 3.
        const Matrix& by = eye ? toEye : frame.model;
        for (int i = 0; i < points.getLength(); ++i)
            out[i] = by * points[i];
        return store(eye || Is(m, {"WORLDSPACEPOSITION3"}) ? 3 : 2, viewDependent | fromPositions);
    }
    if (Is(m, {"NOISE-EYE", "NOISE", "NOISE3"})) {
        grow(positions);
        P3 scale, offset;
        NoiseParameters(parameter, scale, offset);
        const bool byEye = Is(m, {"NOISE-EYE"});
        for (int i = 0; i < points.getLength(); ++i) {
            // The point is scaled before the offset is added: scale 2 and offset (1, 0, 0) turn
            // (1, 2, 3) into (3, 4, 6). The one noise value found there fills both s and t.
            const P3 q = offset + Scaled(scale, byEye ? toEye * points[i] : points[i]);
            const float value = Noise3(&q.x);
            out[i] = P3(value, value, 0);
        }
        if (byEye)
            return store(2, viewDependent | fromPositions);
        return store(Is(m, {"NOISE3"}) ? 3 : 2, fromPositions);
    }
    if (Is(m, {"COLOR", "VERTEXCOLOR"})) {
        const PointArray& colors = *shell.GetVC();
        shell.SetVP(u, colors.getLength(), colors.getData(), 3);
        return fromPositions;
    }
    if (Is(m, {"TANGENT"})) {
        // {0, 3} reads the coordinates of unit 0 and writes binormals to unit 3. With any count
        // but two, or a second value of -1 or below, no binormals are stored; a negative source
        // becomes unit 0.
        const int sourceUnit = n >= 1 ? int(std::max(0.0f, p(0))) : 0;
        const int binormalUnit = n == 2 ? int(p(1)) : -1;
        // Units name coordinate sets of the shell: others are refused.
        if (sourceUnit >= GShellMaxTexUnits || binormalUnit >= GShellMaxTexUnits)
            return 0;
        PointArray source;
        if (Coords* src = shell.GetVP(sourceUnit, true))
            for (int i = 0; i < src->getLength(); ++i)
                source.Append((*src)[i]);
        PointArray tangents, binormals;
        // Room is made for the longest of the three counts, so each vertex, point and source
        // coordinate has a tangent entry.
        tangents.Resize(std::max({shell.GetVertexCnt(), points.getLength(), source.getLength()}),
                        true);
        shell.ComputeTangentBinormal(source, tangents, binormals);
        shell.SetVP(u, tangents, 3);
        // Binormals are stored after the tangents, so they win if both name the same unit.
        if (binormalUnit >= 0)
            shell.SetVP(binormalUnit, binormals, 3);
        return fromPositions;
    }
    // Reached only when no mode name matched, before anything was stored in the shell.
    return -1;
}

int SnTexCoordGenerator::ApplyHardwareModes(GglRenderTraversal& t, unsigned unit)
{
    GglRenderState& rs = *t.renderState;
    if (rs.GetDeviceType() != GRenderState::kDeviceOpenGL)
        return 0;
    const char* m = mode.getValue().c_str();
    const bool reflection = rs.hasCubeMap || rs.hasTexgenReflection;
    GLint genMode = 0;
    int coordinates = 0;  // S, T, R, Q in order
    // GLSPHERE and the reflection and normal modes leave this at 4, so the enables of the
    // coordinates they do not generate stay as they were.
    int disableFrom = 4;  // coordinates from here on are switched off
    int answer = 0;
    const GLfloat* planes[3] = {nullptr, nullptr, nullptr};
    if (Is(m, {"GLSPHERE"})) {
        genMode = GL_SPHERE_MAP, coordinates = 2, answer = hardware | viewDependent;
    } else if (Is(m, {"COORD-EYE", "CAMERASPACEPOSITION"})) {
        genMode = GL_EYE_LINEAR, coordinates = 2, disableFrom = 2;
        answer = hardware | viewDependent;
    } else if (Is(m, {"CAMERASPACEPOSITION3"})) {
        genMode = GL_EYE_LINEAR, coordinates = 3, disableFrom = 3;
        answer = hardware | viewDependent;
    } else if (Is(m, {"CAMERASPACEPOSITION4"})) {
        genMode = GL_EYE_LINEAR, coordinates = 4, answer = hardware | viewDependent;
    } else if (Is(m, {"OBJECTSPACEPOSITION", "OBJECTSPACEPOSITION3"})) {
        genMode = GL_OBJECT_LINEAR, coordinates = Is(m, {"OBJECTSPACEPOSITION3"}) ? 3 : 2;
        planes[0] = kPlaneX, planes[1] = kPlaneY, planes[2] = kPlaneZ;
        answer = hardware | fromPositions;
    } else if (Is(m, {"OBJECTPLANE", "EYEPLANE"})) {
        genMode = Is(m, {"OBJECTPLANE"}) ? GL_OBJECT_LINEAR : GL_EYE_LINEAR;
        // Each coordinate takes four parameters as its plane: 10 values give S and T and leave two
        // unused, and anything above 16 is ignored. Fewer than four values generate no coordinate,
        // which clears the unit's mask bit below.
        coordinates = std::min(4, parameter.getNum() / 4);
        answer = hardware | fromPositions;
    } else if (Is(m, {"REFLECTION", "CAMERASPACEREFLECTIONVECTOR"}) && reflection) {
        genMode = GL_REFLECTION_MAP, coordinates = 3, answer = hardware | viewDependent | 8;
    } else if (Is(m, {"NORMAL", "CAMERASPACENORMAL"}) && reflection) {
        genMode = GL_NORMAL_MAP, coordinates = 3, answer = hardware | viewDependent | 8;
    } else if (Is(m, {"OFF"})) {
        answer = hardware;
        disableFrom = 0;
    } else {
        return 0;
    }
    // Modes that are refused have returned by now, so the active unit changes only when there is
    // state to set, and it is put back at the end.
    const unsigned previous = rs.currentTexUnit;
    rs.SetTexUnit(unit);
    const bool planeMode = Is(m, {"OBJECTPLANE", "EYEPLANE"});
    for (int k = 0; k < coordinates; ++k) {
        // OpenGL transforms an eye plane by the inverse of the modelview matrix current at the
        // time of the call, so that matrix matters for EYEPLANE. The other eye-linear modes send
        // no plane and use the ones the device already holds.
        rs.glTexGeni(kCoord[k], GL_TEXTURE_GEN_MODE, genMode);
        if (planeMode)
            rs.glTexGenfv(kCoord[k], genMode == GL_OBJECT_LINEAR ? GL_OBJECT_PLANE : GL_EYE_PLANE,
                          &parameter[4 * k]);
        else if (k < 3 && planes[k])
            rs.glTexGenfv(kCoord[k], GL_OBJECT_PLANE, planes[k]);
        rs.Enable(kGenCap[k], true);
    }
    for (int k = disableFrom; k < 4; ++k)
        rs.Enable(kGenCap[k], false);
    // The mask keeps one bit per unit with generation on: unit 2 is bit value 4.
    if (disableFrom == 0 || coordinates == 0)
        rs.texGenMask &= ~(1u << unit);
    else
        rs.texGenMask |= 1u << unit;
    rs.SetTexUnit(previous);
    return answer;
}

int SnTexCoordGenerator::ApplyOff(GglRenderTraversal& t, unsigned unit)
{
    GglRenderState* rs = t.renderState;
    if (!rs || unit >= UnitCount(*rs) || rs->GetDeviceType() != GRenderState::kDeviceOpenGL)
        return 0;
    // All four coordinates are switched off without asking which mode was set, so the call works
    // after any of them. It answers 1 when the state was changed and 0 when the unit or device
    // does not apply.
    const unsigned previous = rs->currentTexUnit;
    rs->SetTexUnit(unit);
    for (GLenum cap : kGenCap)
        rs->Enable(cap, false);
    rs->texGenMask &= ~(1u << unit);
    rs->SetTexUnit(previous);
    return 1;
}
