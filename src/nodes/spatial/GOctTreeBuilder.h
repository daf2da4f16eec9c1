#pragma once
// GOctTreeBuilder: the background job of a tree group. The GUI thread collects the shapes (their
// boxes, planes and vertex copies as PartitionItems; the nodes themselves stay with the tree
// group), a worker of the default thread pool partitions the items, and the GUI thread takes the
// result once `done` is set. The worker touches nothing but the job: no scene node, no lock held
// while building.

#include <atomic>
#include <memory>
#include <vector>

#include <Poco/Event.h>
#include <Poco/Runnable.h>

#include "geometry/SpatialPartition.h"

class GOctTreeBuilder : public Poco::Runnable {
public:
    GOctTreeBuilder();

    // Hands the job to the default pool; the job keeps itself alive until its run ends. False
    // (nothing started) when the pool has no thread free.
    bool Start(const std::shared_ptr<GOctTreeBuilder>& self);
    // Partitions items into result, then sets done.
    void run() override;
    // True once result is final; never waits.
    bool isDone() { return done.tryWait(0); }

    int splitDimensions = 3;
    std::vector<PartitionItem> items;
    PartitionTree result;
    Poco::Event done {Poco::Event::EVENT_MANUALRESET};

    // Tests hold the workers here (before they build) to show that frames go on meanwhile.
    static std::atomic<Poco::Event*> holdForTest;

private:
    std::shared_ptr<GOctTreeBuilder> running;  // the worker's reference, dropped when run ends
};
