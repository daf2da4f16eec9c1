#include "player/GPlayer.h"

#include "base/GReporter.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(GPlayer, SnNode)

GPlayer::GPlayer()
{
    SnFieldRegistration registration(this, fieldData, &termClass, firstInstance);
    setBrowser(this);
    setName(GName("Browser"));
}

GReporter* GPlayer::GetReporter() const
{
    return hostReporter ? hostReporter : GReporter::current;
}
