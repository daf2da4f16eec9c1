#pragma once
// GWalkCountTraversal: counts the work a whole walk over a world makes, so that the player
// knows, once per change of the world's structure, whether its walks end in time.
//
// A walk follows every path: a node shared (DEF/USE) under a node shared in turn is visited once
// for each way down, so a world of a few nodes can take 2^60 visits. The count reaches what the
// drawing and registration walks reach (every Switch choice and LOD level, every node-valued
// field but a Script's: no drawing walk enters a Script's values) and meets each node once: a
// node's work is its own and its children's, kept in the world's table (GWalkCountCache) for
// the other ways that lead to it, saturating far beyond any bound. It gives the work of a walk
// through every choice, the work of a frame (a Switch's chosen child, the level an LOD drew
// last, its coarsest before), and what the world as written holds for drawing (every
// reference once, and every value and character a drawing reads: a geometry's, never metadata,
// a WorldInfo's or a Script's), whole and in the part a frame draws, with the uses of shapes a
// frame draws and the Shapes its part writes. A
// visit weighs what a frame spends there: a passed leaf one, a passed group kGroupWeight, a drawn
// shape kShapeWeight more (and its geometry what it draws: by kind, characters and list
// elements): weights measured once on this machine
// (bench/walk-weight-bench.sh), so that a cut never varies from run to run. Inlines and
// prototype instances are counted as far as they are loaded and expanded; the count loads and
// expands nothing.
//
// Select then leaves out of the walks the uses of shared nodes that would take a walk beyond a
// budget, in the drawing walk's order (the choices a Switch hides come after everything drawn):
// a use that fits is kept whole, a node held once is entered and its children weighed in turn
// (a Shape held once is kept whole), a use that costs no more than passing a group (a light, a
// sensor...) is kept wherever its parent is, and a use of a shared node that does not fit is cut
// (marked in the node against its parent): a Shape is left out with its appearance and
// geometry, never without them. A node met again inside itself counts as the walks take it: not entered there.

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

    // The work a walk that draws the roots, in order, makes (saturated at kSaturated). The
    // nodes the table holds clean are not entered again, and the nodes entered are filed in it;
    // without a table the count keeps one of its own, emptied at each such count.
    int64_t Count(SnNode* const* roots, int n, GWalkCountCache* table = nullptr);
    // After Count: the nodes it entered.
    int64_t getEntered() const { return table ? table->entered : 0; }
    // After Count: the work of a walk over the roots through every Switch choice and LOD level
    // (the box measure's and the registration's), and what the world as written holds, whole
    // and in the part a frame draws.
    int64_t getAllWork() const { return total.all; }
    int64_t getWrittenWork() const { return table ? table->written : 0; }
    int64_t getWrittenDrawnWork() const { return table ? table->writtenDrawn : 0; }
    // After Count: the uses of shapes a frame draws, and the Shapes its part of the world
    // writes (each once).
    int64_t getDrawnShapeUses() const { return total.shapes; }
    int64_t getWrittenDrawnShapes() const { return table ? table->writtenDrawnShapes : 0; }
    // After Count: leaves out the uses of shared nodes that take a frame's walk over the roots
    // (held by parent, null for a scene walked by itself) past drawnBudget, or a walk through
    // every choice past what it draws and hiddenBudget more; answers how many uses it cut.
    int Select(SnNode* const* roots, int n, int64_t drawnBudget, int64_t hiddenBudget,
               const SnNode* parent = nullptr);
    // After Count, or Select: the work of a walk through every choice, what Select left out met
    // once; and of a frame's walk, what Select left out not met.
    int64_t getReach() const { return reach; }
    int64_t getDrawnReach() const { return drawnReach; }
    // The nodes Select marked (their marks are cleared before the next selection), and the
    // parents it marked them from (their records hold the cut).
    const std::vector<SnNode*>& getMarked() const { return marked; }
    const std::vector<const SnNode*>& getMarkedParents() const { return markedParents; }
    // After Select: the budgets it left, and the uses it met.
    int64_t getDrawnLeft() const { return drawnLeft; }
    int64_t getHiddenLeft() const { return hiddenBudget; }
    int64_t getUsesMet() const { return usesMet; }
    // After Count: whether it entered again a node holding uses the selection left out, or a
    // choice (the ways a frame takes may have changed there): the last selection no longer
    // holds, where no margin it left covers the change.
    bool hasMetCut() const { return metCut; }

    int Do(GNode* node) override;
    void InitializeAttributes() override;

    static constexpr int64_t kSaturated = INT64_MAX / 4;
    // In passed leaf nodes (one, some 18-25 ns of a frame here): a passed group (its state
    // pushed and unwound, its box handed up) kGroupWeight; a shape with geometry is drawn,
    // kShapeWeight more (a Box), a Sphere kSphereWeight more again, a Cone or Cylinder
    // kConeWeight, a Text kCharacterWeight for each character; every kElementsPerWeight
    // elements of a geometry's lists (indices, points, normals...) one more, but a point set's
    // elements kPointWeight each.
    static constexpr int64_t kGroupWeight = 5;
    static constexpr int64_t kShapeWeight = 100;
    static constexpr int64_t kSphereWeight = 300;
    static constexpr int64_t kConeWeight = 100;
    static constexpr int64_t kCharacterWeight = 220;
    static constexpr int64_t kElementsPerWeight = 2;
    static constexpr int64_t kPointWeight = 4;

private:
    // The work below a node: over every way down, and over the ways the drawing walks take.
    // And the uses of shapes a frame draws.
    struct Work {
        int64_t all = 0, drawn = 0, shapes = 0;
        void Add(const Work& w, bool wayDrawn)
        {
            all = std::min(all + w.all, kSaturated);
            if (!wayDrawn)
                return;
            drawn = std::min(drawn + w.drawn, kSaturated);
            shapes = std::min(shapes + w.shapes, kSaturated);
        }
    };
    // A node being counted: its work so far and the references it holds.
    struct Entered {
        const SnNode* node;
        Work work;
        GWalkCountCache::References children;
    };

    int countVisit(SnNode* node);
    int selectVisit(SnNode* node);
    // The work of the node's own visit, without its children's, from the elements of its lists
    // of values and the characters of its strings.
    int64_t ownWeight(SnNode* node, int64_t elements, int64_t characters) const;
    // The elements of the node's lists of values (its node lists are walked, not weighed) and
    // the characters of its strings.
    static void measureValues(SnNode* node, int64_t& elements, int64_t& characters);
    // A Switch's choices and whichChoice, or an LOD's levels and the one it draws; null for any
    // other node.
    static const SnMFNode* choicesOf(SnNode* node, int& which);

    uint32_t number = 0;            // this count's number, in every record it entered
    bool selecting = false;         // Select's walk, not Count's
    std::vector<Entered> counting;  // the nodes being counted, innermost last (a root frame first)
    GWalkCountCache* table = nullptr;
    GWalkCountCache ownTable;
    Work total;
    int64_t reach = 0;           // see getReach
    int64_t drawnReach = 0;      // see getDrawnReach
    int32_t insideGeometry = 0;  // geometry nodes open
    int32_t insidePoints = 0;    // point sets among them
    bool hiddenChoice = false;   // the next node met is a choice its Switch hides
    // Select's walk: the nodes it entered (each held once, so met once), the uses of each
    // shared node met from each of them so far, the Switch choices hidden (weighed after all
    // that is drawn), and the work still to give to a frame and to what only the walks through
    // every choice take.
    std::vector<const SnNode*> entered;
    std::map<std::pair<const SnNode*, const SnNode*>, uint32_t> uses;
    std::vector<std::pair<const SnNode*, SnNode*>> hidden;
    bool inHidden = false;
    int64_t drawnBudget = 0, hiddenBudget = 0, drawnLeft = 0;
    int cuts = 0;
    int64_t usesMet = 0;
    bool metCut = false;
    std::vector<SnNode*> marked;
    std::vector<const SnNode*> markedParents;
};
