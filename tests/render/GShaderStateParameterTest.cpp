// Shader parameters bound to the state of the frame, answered by the scene render traversal.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/GCamera.h"
#include "render/GShaderParameters.h"
#include "render/GSnglRenderTraversal.h"

namespace {

// Keeps the last value handed over and the kind of setter used.
class RecordingParameters : public GShaderParameters {
public:
    int SetParameter(unsigned long, bool v) override { return set("bool", Point3<float>(v, 0, 0)); }
    int SetParameter(unsigned long, float v) override
    {
        return set("float", Point3<float>(v, 0, 0));
    }
    int SetParameter(unsigned long, const Point2d<float>& v) override
    {
        return set("vec2", Point3<float>(v.x, v.y, 0));
    }
    int SetParameter(unsigned long, const Point3<float>& v) override { return set("vec3", v); }
    int SetParameter(unsigned long, const Matrix&) override { return set("matrix", {}); }
    int SetParameter(unsigned long, int v) override { return set("int", Point3<float>(v, 0, 0)); }

    int set(const char* kind, const Point3<float>& v)
    {
        kinds.push_back(kind);
        value = v;
        return 1;
    }
    std::vector<std::string> kinds;
    Point3<float> value;
};

TEST(GShaderStateParameterTest, CameraAndPassValues)
{
    GCamera camera;
    camera.position = Point3<float>(0, 0, 4);
    camera.target = Point3<float>(0, 0, 0);
    camera.up = Point3<float>(0, 1, 0);
    camera.zNear = 0.5;
    camera.zFar = 50;
    GSnglRenderTraversal t;
    t.InitializeAttributes();
    t.SetPhysicalCamera(&camera, GDB_BACK);
    t.renderPathIndex = 1;
    t.renderPathCount = 2;
    RecordingParameters p;

    EXPECT_EQ(t.SetStateParameter(GSSP_VIEW_DIRECTION, 0, &p), 1);
    EXPECT_EQ(p.value, Point3<float>(0, 0, -1));
    t.SetStateParameter(GSSP_CAMERA_RIGHT, 0, &p);
    EXPECT_EQ(p.value, Point3<float>(1, 0, 0));
    t.SetStateParameter(GSSP_NEAR_FAR, 0, &p);
    EXPECT_EQ(p.value, Point3<float>(0.5f, 50, 0));
    t.SetStateParameter(GSSP_LOCAL_EYE, 0, &p);
    EXPECT_EQ(p.value, Point3<float>(0, 0, 4));
    t.SetStateParameter(GSSP_RENDER_PATH, 0, &p);
    t.SetStateParameter(GSSP_RENDER_PATH_COUNT, 0, &p);
    EXPECT_EQ(p.value.x, 2);
    t.SetStateParameter(GSSP_RANDOM, 0, &p);
    EXPECT_GE(p.value.x, 0.0f);
    EXPECT_LT(p.value.x, 1.0f);
    EXPECT_EQ(p.kinds,
              (std::vector<std::string> {"vec3", "vec3", "vec3", "vec3", "int", "int", "float"}));

    // Up along the viewing direction: the right vector is the zero vector, not a division by 0.
    camera.up = Point3<float>(0, 0, 1);
    t.SetStateParameter(GSSP_CAMERA_RIGHT, 0, &p);
    EXPECT_EQ(p.value, Point3<float>(0, 0, 0));

    // Past the table: nothing is set and the code minus 40 is answered; state matrices are
    // none in this render state.
    p.kinds.clear();
    EXPECT_EQ(t.SetStateParameter(GShaderStateParameter(54), 0, &p), 14);
    EXPECT_EQ(t.SetStateParameter(GShaderStateParameter(3), 0, &p), 0);
    EXPECT_TRUE(p.kinds.empty());
}

}  // namespace
