#pragma once
// GWalkCountTraversal: counts the work a whole walk over a world makes, so that the player
// knows, once per change of the world's structure, whether its walks end in time.
//
// A walk follows every path: a node shared (DEF/USE) under a node shared in turn is visited once
// for each way down, so a world of a few nodes can take 2^60 visits. The count reaches what the
// drawing and registration walks reach (every Switch choice, every node-valued field but a
// Script's: no drawing walk enters a Script's values) and meets each node once: a node's work is
// its own and its children's, kept in the node (SnNode::WalkTally) for the other ways that lead
// to it, saturating far beyond any bound. A visit weighs what a frame spends there: a passed
// leaf one, a passed group kGroupWeight, a drawn shape kShapeWeight more, and a geometry node
// (with the nodes it holds) one more for every kElementsPerWeight elements of its lists: weights
// measured once on this machine (bench/walk-weight-bench.sh), so that a cut never varies from
// run to run. Inlines and prototype
// instances are counted as far as they are loaded and expanded; the count loads and expands
// nothing.
//
// When the count passes the bound, Select leaves out of the walks the uses of shared nodes that
// would take a walk beyond it, in the drawing walk's order (the choices a Switch hides come
// after everything drawn): a use that fits is kept whole, a node held once is entered and its
// children weighed in turn, and a use of a shared node that does not fit is cut (marked in the
// node against its parent). A node met again inside itself counts as the walks take it: not
// entered there.

#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "player/GWalkCountCache.h"
#include "render/GPathTraversal.h"

class SnMFNode;
class SnNode;

class GWalkCountTraversal : public GPathTraversal {
    RT_DECLARE_TYPE(GWalkCountTraversal);

public:
    GWalkCountTraversal();

    // The work a walk that draws the roots, in order, makes (saturated at kSaturated). With a
    // cache, the nodes it holds clean are not entered again (their tallies are as the cache's
    // count left them) and the nodes entered are filed in it.
    int64_t Count(SnNode* const* roots, int n, GWalkCountCache* cache = nullptr);
    // After Count: leaves out the uses of shared nodes that take a walk over the roots (held by
    // parent, null for a scene walked by itself) past bound; answers how many uses it cut.
    int Select(SnNode* const* roots, int n, int64_t bound, const SnNode* parent = nullptr);
    // After Count, or Select: the work of a walk over the roots through every Switch choice
    // (the registration's), what Select left out met once.
    int64_t getReach() const { return reach; }

    int Do(GNode* node) override;
    void InitializeAttributes() override;

    static constexpr int64_t kSaturated = INT64_MAX / 4;
    // In passed leaf nodes (one, some 60 ns of a frame here): a passed group (its state pushed
    // and unwound, its box handed up) 7; a shape with geometry is drawn, 160 more (a Box); every
    // kElementsPerWeight elements of a geometry's lists (indices, points, normals...) one more.
    static constexpr int64_t kGroupWeight = 7;
    static constexpr int64_t kShapeWeight = 160;
    static constexpr int64_t kElementsPerWeight = 2;

private:
    // The work below a node: over every way down, and over the ways the drawing walks take.
    struct Work {
        int64_t all = 0, drawn = 0;
        void Add(const Work& w, bool wayDrawn)
        {
            all = std::min(all + w.all, kSaturated);
            if (wayDrawn)
                drawn = std::min(drawn + w.drawn, kSaturated);
        }
    };

    int countVisit(SnNode* node);
    int selectVisit(SnNode* node);
    // The work of the node's own visit, without its children's.
    int64_t ownWeight(SnNode* node) const;
    // A Switch's choices and whichChoice, null for any other node.
    static const SnMFNode* switchChoices(SnNode* node, int& which);

    uint32_t number = 0;                  // this count's number, in every node it reached
    bool selecting = false;               // Select's walk, not Count's
    std::vector<Work> sums;               // the work of each node being counted, innermost last
    std::vector<const SnNode*> counting;  // those nodes
    GWalkCountCache* cache = nullptr;
    Work total;
    int64_t nodes = 0;           // the nodes Count met
    int64_t reach = 0;           // see getReach
    int32_t insideGeometry = 0;  // geometry nodes open
    bool hiddenChoice = false;   // the next node met is a choice its Switch hides
    // Select's walk: the nodes it entered (each held once, so met once), the uses of each
    // shared node met from each of them so far, the Switch choices hidden (weighed after all
    // that is drawn), and the work still to give.
    std::vector<const SnNode*> entered;
    std::map<std::pair<const SnNode*, const SnNode*>, uint32_t> uses;
    std::vector<std::pair<const SnNode*, SnNode*>> hidden;
    int64_t budget = 0;
    int cuts = 0;
};
