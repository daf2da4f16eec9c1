#pragma once
// GTriangulationBudget: the tessellator's work beyond what their corners cost that the costly
// faces of several geometries share (GTriangulateGLU, in its units), held by the player for the
// world it shows: the shells built while a world loads, until its first frame is shown, share
// one budget; those built for each later frame, and by the ticks and picks until the next, a
// fresh one. The geometries whose costly faces were fanned for it wait here for a later frame,
// which builds them again within its own. A budget is in force on the thread that made it while
// it lives (the last made, when several live); triangulations on other threads are bounded by
// their geometry's own.

#include <cstdint>
#include <deque>
#include <unordered_set>
#include <vector>

#include "base/Ref.h"
#include "scenegraph/SnNode.h"

class GTriangulationBudget {
public:
    // About two seconds for a load, one for a frame.
    static constexpr int64_t loadWork = int64_t(1) << 30;
    static constexpr int64_t frameWork = int64_t(1) << 29;

    GTriangulationBudget();
    ~GTriangulationBudget();
    GTriangulationBudget(const GTriangulationBudget&) = delete;
    GTriangulationBudget& operator=(const GTriangulationBudget&) = delete;

    // A new world: loadWork left, nothing said yet and no geometry waiting.
    void StartLoad();
    // A later frame of the same world: frameWork left; a fanned face said stays said.
    void StartFrame();
    int64_t Left() const { return left; }

    // The budget in force on this thread, or null.
    static GTriangulationBudget* Current();
    // Takes work when that much is left; false, taking nothing, when it is not.
    bool Take(int64_t work);
    // True the first time after StartLoad: a face fanned for the budget is to be reported.
    bool SayOnce();

    // A geometry whose costly faces were fanned for this budget waits to be built again by a
    // later frame, whose budget has room for the work its costly faces take (`work`). One that
    // would not fit in a whole frame's budget stays fanned.
    void Wait(SnNode* geometry, int64_t work);
    bool HasWaiting() const { return !waiting.empty(); }
    // The waiting geometries, first come first, whose work fits in `room` together: no longer
    // waiting once taken.
    std::vector<Ref<SnNode>> TakeWaiting(int64_t room);

    // What a load and a frame give (tests lower them to keep their worlds small).
    int64_t loadGives = loadWork;
    int64_t frameGives = frameWork;

private:
    struct Waiting {
        Ref<SnNode> geometry;
        int64_t work;
    };

    int64_t left = frameWork;
    bool said = false;
    GTriangulationBudget* outer;
    std::deque<Waiting> waiting;
    std::unordered_set<const SnNode*> waitingNodes;
};
