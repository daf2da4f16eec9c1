/*
 * Gives each test field class its runtime type entry, naming its base.
 */
#include "TestFields.h"

RT_IMPLEMENT_TYPE(TestSFInt, SnSField)
RT_IMPLEMENT_TYPE(TestSFIntDerived, TestSFInt)
RT_IMPLEMENT_TYPE(TestSFFloat, SnSField)
RT_IMPLEMENT_TYPE(TestMFInt, SnMField)
