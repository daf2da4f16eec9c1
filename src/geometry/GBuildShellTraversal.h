#pragma once
// GBuildShellTraversal: merges every shell below the node it walks into one plain GShell, each
// placed by the transformations above it (the caller's matrix element first): a group of shapes
// becomes one mesh, for export and collision. Geometry nodes build their shells on demand;
// indexed shells are expanded and NURBS surfaces tessellated before they are merged; materials
// do not colour the result.

#include <cstdint>

#include "base/Ref.h"
#include "base/math/Point3.h"
#include "render/GRenderTraversal.h"

class GShell;

class GBuildShellTraversal : public GRenderTraversal {
    RT_DECLARE_TYPE(GBuildShellTraversal);

public:
    GBuildShellTraversal();
    ~GBuildShellTraversal() override;

    // A shell is appended; a node with a transformation of its own walks its children with it
    // pushed; anything else takes its generic visit.
    int Do(GNode* node) override;

    // Merges shell into result under the current matrix element; with color, the new faces get
    // that colour when the shell has no face colours of its own. 0 for a null shell, else 1.
    int Append(GShell* shell, const Point3<float>* color);

    Ref<GShell> result;      // null until the first shell is appended
    int32_t appendMode = 0;  // GShell::Append's merge argument: 0 keeps every vertex
};
