#pragma once
// SnGroupAntiAlias: a group whose children are drawn smoothed. An anti-aliasing render method
// draws them into a view texture larger than the viewport by "resolution" and lays the weighted
// copies of that texture over the frame. With "enabled" FALSE it is a plain Group.

#include <memory>

#include "nodes/grouping/SnGroup.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFVec.h"

class GRenderMethodAntiAlias;
class GRenderState;

class SnGroupAntiAlias : public SnGroup {
    SN_NODE_DECLARE(SnGroupAntiAlias);

public:
    SnGroupAntiAlias();
    ~SnGroupAntiAlias() override;

    using SnGroup::Do;
    // The children drawn through the render method; the last child's answer.
    int Do(GglRenderTraversal& t) override;
    // Lets go of the render method; the next drawing makes a new one and reads "parameter".
    void Term() override;
    int OnFieldChanged(SnField* field) override;

    GRenderMethodAntiAlias* RenderMethod() const { return renderMethod.get(); }

    SnSFBool enabled {true};
    SnSFVec2f resolution;
    SnMFString parameter;

private:
    // The children drawn once per pass of the render method.
    int drawPasses(GglRenderTraversal& t);
    void MakeRenderMethod(GglRenderTraversal& t);
    void ReleaseRenderMethod();

    std::unique_ptr<GRenderMethodAntiAlias> renderMethod;
    GRenderState* methodState = nullptr;  // the render state that holds the method's targets
    bool resolutionChanged = false;
    bool drawing = false;  // set while the passes draw
};
