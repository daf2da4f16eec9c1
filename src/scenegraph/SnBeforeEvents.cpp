/*
 * Links the live objects of each thread into a stack, newest first, which Run walks.
 */
#include "scenegraph/SnBeforeEvents.h"

namespace {

thread_local SnBeforeEvents* installed = nullptr;

}  // namespace

SnBeforeEvents::SnBeforeEvents(Finish finish, void* context)
    : finish(finish), context(context), previous(installed)
{
    installed = this;
}

SnBeforeEvents::~SnBeforeEvents()
{
    installed = previous;
}

void SnBeforeEvents::Run()
{
    for (SnBeforeEvents* e = installed; e; e = e->previous)
        if (Finish f = e->finish) {
            // Cleared before the call, so a nested Run cannot start it again.
            e->finish = nullptr;
            f(e->context);
        }
}
