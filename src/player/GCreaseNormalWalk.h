#pragma once
// GCreaseNormalWalk: the short walk at the start of a world's first frame that files, in the
// order the draw builds them, the crease-normal computations of the face sets that frame will
// build, so that workers can make them ahead of the draw. It follows what the draw reaches: a
// Switch's choice, every level of an LOD (the draw picks one by distance), loaded Inlines and
// expanded prototype instances; it loads, expands and changes nothing.

#include <vector>

#include "base/Ref.h"
#include "render/GTraversal.h"

class GCreaseNormalJobs;
class SnNode;

class GCreaseNormalWalk : public GTraversal {
    RT_DECLARE_TYPE(GCreaseNormalWalk);

public:
    GCreaseNormalWalk();
    // Files into jobs (none without).
    explicit GCreaseNormalWalk(GCreaseNormalJobs* jobs);

    int Do(GNode* node) override;

    // The face sets filed, held until the jobs are finished: nothing the frame does may free
    // what a worker reads.
    std::vector<Ref<SnNode>> held;

private:
    GCreaseNormalJobs* jobs = nullptr;
};
