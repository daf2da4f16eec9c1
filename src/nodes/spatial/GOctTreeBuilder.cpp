#include "nodes/spatial/GOctTreeBuilder.h"

#include <utility>
#include <vector>

#include <Poco/Exception.h>
#include <Poco/ThreadPool.h>

std::atomic<Poco::Event*> GOctTreeBuilder::holdForTest {nullptr};

GOctTreeBuilder::GOctTreeBuilder() = default;

bool GOctTreeBuilder::Start(const std::shared_ptr<GOctTreeBuilder>& self)
{
    running = self;
    try {
        Poco::ThreadPool::defaultPool().start(*this);
        return true;
    } catch (const Poco::Exception&) {
        running.reset();
        return false;
    }
}

void GOctTreeBuilder::run()
{
    // Whichever side lets go last destroys the job; after this the job is touched only through
    // keep, which goes out of scope as run returns.
    std::shared_ptr<GOctTreeBuilder> keep = std::move(running);
    if (Poco::Event* hold = holdForTest.load())
        hold->wait();
    std::vector<int> list(items.size());
    for (size_t i = 0; i < list.size(); i++)
        list[i] = int(i);
    result = SpatialPartition(items).BuildOctree(std::move(list), splitDimensions);
    done.set();
}
