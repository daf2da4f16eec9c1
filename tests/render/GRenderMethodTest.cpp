// Render methods: the pass protocol, the plain method and the solid-and-edges method.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RenderProbeNodes.h"
#include "io/GPovIoTraversal.h"
#include "render/GCamera.h"
#include "render/GRenderMethod.h"
#include "render/GSnglRenderTraversal.h"
#include "support/NodeRef.h"
#include "support/OffscreenGL.h"

namespace {

// A method that records the protocol calls it receives.
class RecordingMethod : public GRenderMethod {
public:
    int Begin(GglRenderTraversal&) override { return log("Begin"); }
    int End(GglRenderTraversal&) override { return log("End"); }
    int BeginPath(GglRenderTraversal&, int pass) override
    {
        return log("BeginPath" + std::to_string(pass));
    }
    int EndPath(GglRenderTraversal&) override { return log("EndPath"); }
    // Forwards to the base method after recording, so the node is really traversed and its answer
    // reaches Traverse.
    int Do(GglRenderTraversal& t, GNode* node) override
    {
        log("Do");
        return GRenderMethod::Do(t, node);
    }
    // Returns 0 so that each protocol override can record and answer in one expression; Traverse
    // carries on to the next step after that 0.
    int log(const std::string& call)
    {
        calls.push_back(call);
        return 0;
    }
    std::vector<std::string> calls;
};

TEST(GRenderMethodTest, TraverseRunsOnePassOverTheNode)
{
    Ref<ProbeNode> node = MakeNode<ProbeNode>();
    GglRenderTraversal t;
    RecordingMethod method;
    // The protocol overrides all answer 0, so the 7 shows that Traverse hands back the result of
    // Do and not that of End.
    EXPECT_EQ(method.Traverse(t, node.get()), 7);
    EXPECT_EQ(method.calls,
              (std::vector<std::string> {"Begin", "BeginPath0", "Do", "EndPath", "End"}));
    EXPECT_EQ(method.SetOption("format", "rgb"), 0);
    GStringT<char> value;
    EXPECT_EQ(method.GetOption("format", value), 0);
}

TEST(GRenderMethodTest, PlainMethodKeepsTheCamera)
{
    GRenderMethodDummy method;
    GglRenderTraversal t;
    GCamera camera;
    EXPECT_EQ(method.GetNumPathes(), 1);
    int w = 0, h = 0;
    EXPECT_EQ(method.GetPathRenderSize(w, h), 0);
    method.SetCamera(t, &camera);
    method.SetPhysicalCamera(t, &camera);
    EXPECT_EQ(t.camera, &camera);
    EXPECT_EQ(t.physicalCamera, &camera);
    // The plain method accepts a null argument in both calls and still reports success.
    EXPECT_EQ(method.Init(nullptr), 1);
    EXPECT_EQ(method.Term(nullptr), 1);
}

// A render method is a bare node to every traversal kind it does not draw for.
TEST(GRenderMethodTest, AnswersOfABareNode)
{
    GRenderMethodDummy method;
    GTraversal generic;
    EXPECT_EQ(generic.Do(&method), -1);
    GglRenderTraversal render;
    EXPECT_EQ(render.Do(&method), -1);
    GPovIoTraversal writer;
    EXPECT_EQ(writer.Do(&method), 0);
}

class GRenderMethodGLTest : public OffscreenGLTest {
protected:
    // The base SetUp has to come first, since the traversal is then pointed at the render state
    // that gl() returns. The methods under test change that same state through the traversal,
    // which lets the tests inspect it directly.
    void SetUp() override
    {
        OffscreenGLTest::SetUp();
        t.renderState = &gl();
    }
    // Asks OpenGL itself, so a test can compare the driver's value with the one the render state
    // remembers.
    GLint Get(GLenum what)
    {
        GLint v = 0;
        gl().glGetIntegerv(what, &v);
        return v;
    }
    GglRenderTraversal t;
};

TEST_F(GRenderMethodGLTest, SolidEdgesRestoresDepthAndMaskAndLeavesOffsetOff)
{
    for (uint8_t variant :
         {GRenderMethodSolidEdges::FACES_WITH_EDGES, GRenderMethodSolidEdges::HIDDEN_LINE}) {
        SCOPED_TRACE(int(variant));
        GRenderMethodSolidEdges method(variant);
        // GREATER and mask 7 differ from OpenGL's defaults of LESS and all channels on, so a
        // method that merely reset to the defaults would fail the checks below.
        gl().SetDepthFunc(GCMP_GREATER);
        gl().SetColorWriteMask(7u);
        method.Begin(t);
        for (int pass = 0; pass < method.GetNumPathes(); ++pass) {
            method.BeginPath(t, pass);
            gl().SetDepthFunc(GCMP_ALWAYS);  // a pass that changes them
            gl().SetColorWriteMask(1u);
            method.EndPath(t);
        }
        method.End(t);
        // The remembered function and the driver's must both be back; if only one were restored,
        // later changes could be judged against a stale value.
        EXPECT_EQ(gl().depthFunc, GCMP_GREATER);
        EXPECT_EQ(Get(GL_DEPTH_FUNC), GL_GREATER);
        EXPECT_EQ(gl().colorWriteMask, 7u);
        EXPECT_FALSE(gl().glIsEnabled(GL_POLYGON_OFFSET_FILL));
        EXPECT_FALSE(gl().glIsEnabled(GL_POLYGON_OFFSET_LINE));
    }
}

TEST_F(GRenderMethodGLTest, SolidEdgesPassesSwitchFacesAndEdges)
{
    GRenderMethodSolidEdges faces(GRenderMethodSolidEdges::FACES_WITH_EDGES);
    // BeginPath is called without Begin or EndPath so that the state a pass sets up can be read
    // while it is still in force.
    faces.BeginPath(t, 0);
    EXPECT_EQ(gl().faceFlags & 0x21u, 0x21u);
    EXPECT_EQ(gl().edges.flags & 0x1u, 0u);
    EXPECT_TRUE(gl().glIsEnabled(GL_POLYGON_OFFSET_FILL));
    faces.BeginPath(t, 1);
    EXPECT_EQ(gl().faceFlags & 0x1u, 0u);
    // Masking with 0x21 and expecting 0x1 tests two bits at once: 0x1 is set and 0x20 is clear.
    EXPECT_EQ(gl().edges.flags & 0x21u, 0x1u);
    // Edges lie at the depth of the faces they bound, so equal depths must pass; the polygon
    // offset of pass 0 helps separate the two.
    EXPECT_EQ(gl().depthFunc, GCMP_LESSEQUAL);
    EXPECT_TRUE(t.facesFilled);

    GRenderMethodSolidEdges hidden(GRenderMethodSolidEdges::HIDDEN_LINE, true);
    // Hidden line works in the opposite order to faces with edges: the wireframe comes in pass 0
    // and the filled faces follow in pass 1.
    hidden.BeginPath(t, 0);
    EXPECT_EQ(gl().fillMode, GFILL_WIREFRAME);
    EXPECT_EQ(gl().silhouettes.flags & 0x21u, 0x1u);
    EXPECT_FALSE(t.facesFilled);
    EXPECT_TRUE(gl().depthTest);
}

TEST_F(GRenderMethodGLTest, HiddenLineHidesInTheCurrentBackgroundColour)
{
    GRenderMethodSolidEdges method(GRenderMethodSolidEdges::HIDDEN_LINE);
    // One method serves both backgrounds, so a colour remembered from the first round would fail
    // the second; BeginPath has to read it afresh.
    for (float green : {0.25f, 0.75f}) {
        gl().SetBackgroundColor(RGBAColor(0, green, 0, 1));
        method.BeginPath(t, 1);
        GLfloat colour[4] = {};
        gl().glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[1], green);
        EXPECT_EQ(gl().fillMode, GFILL_SOLID);
        // With LESS, a face fragment at exactly the depth of a line already drawn does not cover
        // it, while a nearer face still paints over the lines behind it.
        EXPECT_EQ(gl().depthFunc, GCMP_LESS);
        EXPECT_EQ(gl().faceFlags & 0x1u, 0x1u);
    }
}

}  // namespace
