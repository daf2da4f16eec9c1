#pragma once
// GBspFaceTreeCollector: one group of overlapping transparent shapes, drawn through one face
// tree. Collectors persist from frame to frame in the player's list: each frame's grouping
// fills a collector's incoming set, and the merge updates the tree by key, so only the faces of
// shapes that appeared or disappeared are inserted or removed.

#include <map>
#include <memory>
#include <vector>

#include "base/math/BBox3.h"
#include "base/math/Point3.h"
#include "render/GTransparentElement.h"

class GBspFaceTree;
class GglRenderTraversal;

class GBspFaceTreeCollector {
public:
    GBspFaceTreeCollector();
    // Deletes the tree (releasing the kept elements) and every incoming element.
    ~GBspFaceTreeCollector();
    GBspFaceTreeCollector(const GBspFaceTreeCollector&) = delete;
    GBspFaceTreeCollector& operator=(const GBspFaceTreeCollector&) = delete;

    // Takes e into the incoming set; an element whose key is there already is an exact
    // duplicate of a shape gathered before and is deleted. The collector owns e from here.
    void Add(GTransparentElement* e);
    // Merges the incoming set into the kept set and the tree, then takes box, centre and depth
    // (along viewDirection) from the kept element with the smallest key.
    void CompareArrays(GglRenderTraversal& t, const Point3<float>& viewDirection);

    std::map<GTransparentKey, GTransparentElement*> kept;
    std::map<GTransparentKey, GTransparentElement*> incoming;
    BBox3<float> worldBox;
    Point3<float> centre;
    float depth = 0;
    std::unique_ptr<GBspFaceTree> tree;

private:
    // Removes a kept element from the tree (or deletes it when it never entered the tree).
    void Drop(GTransparentElement* e);
};

// The player's collectors, kept across frames and deleted with the list.
class GBspFaceTreeCollectorList {
public:
    GBspFaceTreeCollectorList() = default;
    ~GBspFaceTreeCollectorList() { Clear(); }
    GBspFaceTreeCollectorList(const GBspFaceTreeCollectorList&) = delete;
    GBspFaceTreeCollectorList& operator=(const GBspFaceTreeCollectorList&) = delete;

    // Deletes every collector.
    void Clear();
    // Deletes the collectors from index n on.
    void Truncate(int n);

    std::vector<GBspFaceTreeCollector*> items;
};
