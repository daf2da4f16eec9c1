// Type records of the multi-value field classes, registered in this order at start-up. The
// string list's URL and file-location variants answer SnMFString's record.

#include "scenegraph/SnMFBool.h"
#include "scenegraph/SnMFColor.h"
#include "scenegraph/SnMFNumber.h"
#include "scenegraph/SnMFRotation.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnMFVec.h"

RT_IMPLEMENT_TYPE(SnMFColor, SnMField)
RT_IMPLEMENT_TYPE(SnMFFloat, SnMField)
RT_IMPLEMENT_TYPE(SnMFDouble, SnMField)
RT_IMPLEMENT_TYPE(SnMFTime, SnMField)
RT_IMPLEMENT_TYPE(SnMFLong, SnMField)
RT_IMPLEMENT_TYPE(SnMFInt32, SnMFLong)
RT_IMPLEMENT_TYPE(SnMFBool, SnMField)
RT_IMPLEMENT_TYPE(SnMFRotation, SnMField)
RT_IMPLEMENT_TYPE(SnMFVec2f, SnMField)
RT_IMPLEMENT_TYPE(SnMFVec3f, SnMField)
RT_IMPLEMENT_TYPE(SnMFVec4f, SnMField)
RT_IMPLEMENT_TYPE(SnMFVec2d, SnMField)
RT_IMPLEMENT_TYPE(SnMFVec3d, SnMField)
RT_IMPLEMENT_TYPE(SnMFColorRGBA, SnMField)
RT_IMPLEMENT_TYPE(SnMFString, SnMField)
