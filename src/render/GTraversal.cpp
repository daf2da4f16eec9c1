#include "render/GTraversal.h"

#include "base/GReporter.h"
#include "player/GPlayer.h"
#include "render/GNode.h"

RT_IMPLEMENT_TYPE(GTraversal, RTRoot)

int GTraversal::Do(GNode* node)
{
    return node ? node->Do(*this) : -1;
}

void GTraversal::InitializeAttributes()
{
    attributesInitialised = true;
}

GReporter* GTraversal::getReporter() const
{
    return player ? player->GetReporter() : GReporter::current;
}
