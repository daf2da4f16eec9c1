#pragma once
// Worlds of many face sets of one costly face each (a comb, which the tessellator takes dearly),
// and how to tell what became of them: whether a face set's shell is its face's fan, and the
// work beyond its corners that one such face takes from a budget.

#include <cstdio>
#include <string>

#include "base/Ref.h"
#include "geometry/GShell.h"
#include "geometry/GTriangulationBudget.h"
#include "nodes/shape/SnGeometryNode.h"
#include "player/SnScene.h"
#include "support/LargeFaces.h"

namespace costlyfaces {

// `count` face sets named <name>0 … of one comb of `corners` each, on one Coordinate, side by
// side under a moved, turned and scaled parent, with a bare Shape after them.
inline std::string CombsWorld(int count, int corners, const char* name = "Comb")
{
    const largefaces::Contour comb = largefaces::Comb(corners, false);
    std::string points, index;
    char text[64];
    for (auto const& [x, y] : comb) {
        std::snprintf(text, sizeof text, "%.4f %.4f 0,", x, y);
        points += text;
    }
    for (int i = 0; i < corners; ++i)
        index += std::to_string(i) + " ";
    std::string world = "#VRML V2.0 utf8\nViewpoint { position 0 0 30 }\n"
                        "Transform { translation 2 -1 -3 rotation 0 0 1 0.3 scale 1.5 1.5 1.5 "
                        "children [\n";
    for (int k = 0; k < count; ++k) {
        char at[32];
        std::snprintf(at, sizeof at, "%.2f %.2f", (k % 6) * 2.2 - 6, (k / 6) * 2.2 - 4);
        world += std::string("Transform { translation ") + at +
            " 0 children Shape { geometry DEF " + name + std::to_string(k) +
            " IndexedFaceSet { convex FALSE solid FALSE coord ";
        world += k == 0 ? "DEF Teeth Coordinate { point [ " + points + " ] }" : "USE Teeth";
        world += " coordIndex [ " + index + "-1 ] } } }\n";
    }
    return world + "Transform { translation 4 4 0 children Shape { geometry Box { } } }\n] }\n";
}

// Whether the node's shell is its one face's fan: the first triangle's first corner is in every
// triangle.
inline bool Fanned(SnScene* scene, const std::string& name)
{
    auto* node = static_cast<SnGeometryNode*>(scene->getNode(GName(name.c_str())));
    GShell* shell = node ? node->getShell() : nullptr;
    if (!shell)
        return false;
    GFaceList const& out = shell->Faces();
    if (out.getLength() < 4)
        return false;
    const int first = out[1];
    for (int t = 0; t + 3 < out.getLength(); t += 4)
        if (out[t + 1] != first && out[t + 2] != first && out[t + 3] != first)
            return false;
    return true;
}

inline int FannedOf(SnScene* scene, int count, const char* name = "Comb")
{
    int n = 0;
    for (int k = 0; k < count; ++k)
        n += Fanned(scene, name + std::to_string(k));
    return n;
}

// How many of the face sets have a shell whose face is tessellated, not fanned.
inline int TessellatedOf(SnScene* scene, int count, const char* name = "Comb")
{
    int n = 0;
    for (int k = 0; k < count; ++k) {
        const std::string node = name + std::to_string(k);
        auto* geometry = static_cast<SnGeometryNode*>(scene->getNode(GName(node.c_str())));
        n += geometry && geometry->getShell() && !Fanned(scene, node);
    }
    return n;
}

// The work beyond its corners that one comb of `corners` takes from a budget in force.
inline int64_t CombWork(int corners)
{
    const largefaces::Contour comb = largefaces::Comb(corners, false);
    PointArray points;
    GFaceList faces;
    faces.Append(corners);
    for (int i = 0; i < corners; ++i) {
        points.Append(
            Point3<float>(float(comb[size_t(i)].first), float(comb[size_t(i)].second), 0));
        faces.Append(i);
    }
    Ref<GShell> shell = new GShell;
    shell->SetV(points);
    shell->SetFaceList(faces);
    GTriangulationBudget budget;
    budget.StartLoad();
    shell->Triangulate();
    return GTriangulationBudget::loadWork - budget.Left();
}

}  // namespace costlyfaces
