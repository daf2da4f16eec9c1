/*
 * Implements two nodes whose constructors open a registration without adding fields, and whose
 * OnChanged answers 0 without passing the change on to SnNode.
 */
#include "view/SnNavigator.h"

#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnNavigator, SnNode)
SN_NODE_IMPLEMENT(SnGeoNavigator, SnNode)

// Each builds its table empty.
SnNavigator::SnNavigator()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
}

int SnNavigator::OnChanged()
{
    return 0;
}

SnGeoNavigator::SnGeoNavigator()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
}

int SnGeoNavigator::OnChanged()
{
    return 0;
}
