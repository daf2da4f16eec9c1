#pragma once
// Picks a scene along the ray from one point to another as the pointer pick does, optionally
// seen from a camera (the LOD, Billboard and HUD nodes read it), and names the hit's sensors.

#include <string>

#include "geometry/GRaySelectTraversal.h"
#include "render/GCamera.h"
#include "scenegraph/SnNode.h"

// Picks the scene along the ray from `from` to `to`.
struct ScenePick {
    ScenePick(SnNode* root, const Point3<float>& from, const Point3<float>& to,
              GRaySelectTraversal::Mode mode = GRaySelectTraversal::PICK_SENSORS,
              GCamera* camera = nullptr)
    {
        t.precision = 2;
        t.hitDetails = t.recordPath = true;
        t.mode = mode;
        t.ray.Set(from, to);
        if (camera) {
            t.SetCamera(camera);
            t.SetPhysicalCamera(camera, GDB_BACK);
        }
        t.eye = from;
        t.InitializeAttributes();
        root->Traverse(t);
    }
    // The DEF names of the hit's sensors, in the hit's order.
    std::string sensors()
    {
        std::string s;
        if (GHitInfo* hit = t.GetHit())
            for (SnNode* n : hit->sensors)
                s += std::string(s.empty() ? "" : " ") + n->getName().getString();
        return s;
    }
    GRaySelectTraversal t;
};
