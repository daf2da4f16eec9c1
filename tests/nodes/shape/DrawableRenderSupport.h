#pragma once
// Drawing shapes offscreen for the tests of this folder: a camera at z = 5 looking at the origin,
// a headlight, a frame drawn with transparent shapes collected and then the transparent pass,
// and pixel checks.

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "nodes/shape/SnAppearance.h"
#include "nodes/shape/SnBox.h"
#include "nodes/shape/SnMaterial.h"
#include "nodes/shape/SnShape.h"
#include "render/GCamera.h"
#include "render/GSnglRenderTraversal.h"
#include "support/OffscreenGL.h"

// A camera at z = 5 looking at the origin, as the tests of the scene traversal set it up.
inline void LookAtOrigin(GCamera& camera)
{
    camera.width = camera.height = 5;  // a default Box fills half the view
    camera.position = Point3<float>(0, 0, 5);
    camera.target = Point3<float>(0, 0, 0);
    camera.zNear = 0.5;
    camera.zFar = 100;
}

inline void StartFrame(GSnglRenderTraversal& t, GglRenderState& rs, GCamera& camera)
{
    t.renderState = &rs;
    t.InitializeAttributes();
    t.SetCamera(&camera);
    t.SetPhysicalCamera(&camera, GDB_BACK);
}

// A Shape with a Box (or the given geometry) and a Material of the given colour.
inline SnShape* ColouredShape(const Point3<float>& colour, float transparency = 0,
                              SnNode* geometry = nullptr)
{
    auto* material = new SnMaterial;
    material->diffuseColor.setValue(colour);
    material->transparency.setValue(transparency);
    auto* appearance = new SnAppearance;
    appearance->material.set(material, true);
    auto* shape = new SnShape;
    shape->appearance.set(appearance, true);
    shape->geometry.set(geometry ? geometry : new SnBox, true);
    return shape;
}

class DrawableRenderTest : public OffscreenGLTest {
protected:
    void SetUp() override
    {
        OffscreenGLTest::SetUp();
        LookAtOrigin(camera);
        gl().depthTest = true;
        gl().SetZBuffer();
        gl().SetBackgroundColor(RGBAColor(0, 0, 0, 1));
        gl().Clear(true, true, false, false);
        gl().SetCamera(&camera, GDB_BACK);
        // The headlight: slot 0, white, along the viewing direction.
        const float white[3] = {1, 1, 1};
        gl().SetDirectionalLight(headlight, 0, 0, 1, white, Point3<float>(0, 0, -1));
        gl().SetMaxLight(0);
    }

    // Draws the scene with transparent shapes collected, then the transparent pass.
    void Draw(SnNode* scene, int* deferred = nullptr, int* answer = nullptr)
    {
        GSnglRenderTraversal t;
        StartFrame(t, gl(), camera);
        t.playerNodes[GTraversal::defaultAppearanceNode] = defaultAppearance;
        t.transparencyDeferral = 1;
        const int a = scene->Traverse(t);
        if (answer)
            *answer = a;
        if (deferred)
            *deferred = t.GetNumTransparentElements();
        t.RenderTransparentElements(0);
    }

    GCamera camera;
    GLightHandle headlight;
    SnNode* defaultAppearance = nullptr;  // what a player would give
};

inline bool Near(const Rgba& px, int r, int g, int b, int tolerance = 12)
{
    return std::abs(px[0] - r) <= tolerance && std::abs(px[1] - g) <= tolerance &&
        std::abs(px[2] - b) <= tolerance;
}

inline std::string Show(const Rgba& px)
{
    return std::to_string(px[0]) + " " + std::to_string(px[1]) + " " + std::to_string(px[2]);
}
