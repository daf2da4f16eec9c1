/*
 * Classifies node type names by comparing them with a fixed list of damper names.
 */
#include "scenegraph/SnFollowerNames.h"

#include "base/GName.h"

bool IsDamperNode(const GName& typeName)
{
    static const GName names[] = {"ScalarDamper",      "ColorDamper",     "CoordinateDamper",
                                  "OrientationDamper", "PositionDamper",  "PositionDamper2D",
                                  "PositionDamper4D",  "TexCoordDamper2D"};
    for (const GName& name : names)
        if (name == typeName)
            return true;
    return false;
}

bool IsFollowerNode(const GName& typeName, int* kind)
{
    const bool damper = IsDamperNode(typeName);
    // Written on a miss too: "ScalarDamper" gives 1 and true, an unlisted name 0 and false.
    if (kind)
        *kind = damper ? 1 : 0;
    return damper;
}
