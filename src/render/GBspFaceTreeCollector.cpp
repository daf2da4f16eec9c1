/*
 * Keeps a persistent, key-sorted set of transparent elements in step with the ones gathered each
 * frame, and edits the face tree only where the two differ. Add fills incoming; CompareArrays then
 * walks both maps together, moves new elements into kept and passes vanished ones to Drop. The
 * maps hold raw pointers, and a nonzero refCount tells that the tree's records own an element.
 */
#include "render/GBspFaceTreeCollector.h"

#include "render/GBspFaceTree.h"

GBspFaceTreeCollector::GBspFaceTreeCollector() = default;

GBspFaceTreeCollector::~GBspFaceTreeCollector()
{
    // Kept elements that never entered the tree hold no reference of the tree.
    for (auto& [key, e] : kept)
        if (e->refCount == 0)
            delete e;
    // Must follow the loop above: releasing the tree can destroy elements, whose refCount could
    // then no longer be read.
    tree.reset();
    for (auto& [key, e] : incoming)
        delete e;
    kept.clear();
    incoming.clear();
}

void GBspFaceTreeCollector::Add(GTransparentElement* e)
{
    auto [it, inserted] = incoming.emplace(e->key, e);
    // Adding the same pointer twice must not delete it, since the map still holds it.
    if (!inserted && it->second != e)
        delete e;
}

void GBspFaceTreeCollector::Drop(GTransparentElement* e)
{
    if (tree && e->refCount > 0) {
        // The records hold the only references: keep e alive while the walk still compares
        // its key, and let it go after the last record.
        e->AddRef();
        tree->DeleteObjectFromTree(e);
        if (tree->empty)
            tree.reset();
        e->Release();
    } else if (e->refCount == 0) {
        delete e;
    }
}

void GBspFaceTreeCollector::CompareArrays(GglRenderTraversal& t, const Point3<float>& viewDirection)
{
    auto k = kept.begin();
    for (auto n = incoming.begin(); n != incoming.end();) {
        // Both maps are sorted by key. Kept {1, 3} against incoming {2, 3} drops 1, inserts 2 and
        // leaves 3 alone.
        if (k != kept.end() && k->first < n->first) {
            GTransparentElement* gone = k->second;
            k = kept.erase(k);
            Drop(gone);
        } else if (k != kept.end() && k->first == n->first) {
            delete n->second;  // the shape is unchanged: its faces are in the tree already
            n = incoming.erase(n);
            ++k;
        } else {
            GTransparentElement* e = n->second;
            n = incoming.erase(n);
            // Steps past the new entry, back to the kept element that was being compared.
            k = std::next(kept.emplace_hint(k, e->key, e));
            if (e->GroupableGeometry()) {
                if (!tree)
                    tree = std::make_unique<GBspFaceTree>();
                tree->AddObjectToTree(nullptr, e, t);
                if (tree->empty || (tree->records.empty() && !tree->front && !tree->back))
                    tree.reset();
            }
        }
    }
    while (k != kept.end()) {
        GTransparentElement* gone = k->second;
        k = kept.erase(k);
        Drop(gone);
    }

    if (kept.empty())
        return;
    const GTransparentElement* first = kept.begin()->second;
    worldBox = first->worldBox;
    centre =
        worldBox.IsEmpty() ? first->centre : worldBox.min + (worldBox.max - worldBox.min) * 0.5f;
    depth = viewDirection.Dot(centre);
}

void GBspFaceTreeCollectorList::Clear()
{
    Truncate(0);
}

void GBspFaceTreeCollectorList::Truncate(int n)
{
    // A negative n would otherwise keep popping an empty vector.
    if (n < 0)
        n = 0;
    while (int(items.size()) > n) {
        delete items.back();
        items.pop_back();
    }
}
