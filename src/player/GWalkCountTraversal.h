#pragma once
// GWalkCountTraversal: counts the visits a whole walk over a world makes, so that the player
// knows, once per change of the world's structure, whether its walks end in time.
//
// A walk follows every path: a node shared (DEF/USE) under a node shared in turn is visited once
// for each way down, so a world of a few nodes can take 2^60 visits. The count reaches what the
// registration reaches (every Switch choice, every node-valued field) and meets each node once:
// a node's visits are its own and its children's, kept in the node (SnNode::WalkTally) for the
// other ways that lead to it, saturating far beyond any bound. Inlines and prototype instances
// are counted as far as they are loaded and expanded; the count loads and expands nothing.
//
// When the count passes the bound, Select leaves out of the walks (marks cut) the shared nodes
// that would take a walk beyond it, in walk order: what fits is kept whole, a node held once is
// entered and its children weighed in turn, and a shared node that does not fit is cut. A node
// met again inside itself counts as the walks take it: not entered there.

#include <cstdint>
#include <vector>

#include "render/GPathTraversal.h"

class SnNode;

class GWalkCountTraversal : public GPathTraversal {
    RT_DECLARE_TYPE(GWalkCountTraversal);

public:
    GWalkCountTraversal();

    // The visits a walk over the roots, in order, makes (saturated at kSaturated).
    int64_t Count(SnNode* const* roots, int n);
    // After Count: marks cut the shared nodes that take a walk over the roots past bound
    // visits; answers how many it marked.
    int Select(SnNode* const* roots, int n, int64_t bound);

    int Do(GNode* node) override;
    void InitializeAttributes() override;

    static constexpr int64_t kSaturated = INT64_MAX / 4;

private:
    int countVisit(SnNode* node);
    int selectVisit(SnNode* node);

    uint32_t number = 0;        // this count's number, in every node it reached
    bool selecting = false;     // Select's walk, not Count's
    std::vector<int64_t> sums;  // the visits of each node being counted, innermost last
    int64_t total = 0;
    int64_t budget = 0;  // visits Select has still to give
    int cuts = 0;
};
