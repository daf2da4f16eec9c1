// Type records of the single-value field classes, registered in this order at start-up.

#include "scenegraph/SnSFBlob.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFColor.h"
#include "scenegraph/SnSFEnum.h"
#include "scenegraph/SnSFImage.h"
#include "scenegraph/SnSFMatrix.h"
#include "scenegraph/SnSFNumber.h"
#include "scenegraph/SnSFRotation.h"
#include "scenegraph/SnSFString.h"
#include "scenegraph/SnSFVec.h"

// The second argument names the parent type record, which need not be the direct C++ base:
// SnSFFloat derives from the SnSFValue template, which has no record here, and so names SnSField.
// SnSFInt32 names SnSFLong, its real base. SnSFTimeAbs has no line because it declares no record
// of its own. Moving a line changes the registration order.
RT_IMPLEMENT_TYPE(SnSFBitMask, SnSFEnum)
RT_IMPLEMENT_TYPE(SnSFBool, SnSField)
RT_IMPLEMENT_TYPE(SnSFColor, SnSField)
RT_IMPLEMENT_TYPE(SnSFEnum, SnSField)
RT_IMPLEMENT_TYPE(SnSFFloat, SnSField)
RT_IMPLEMENT_TYPE(SnSFDouble, SnSField)
RT_IMPLEMENT_TYPE(SnSFTime, SnSField)
RT_IMPLEMENT_TYPE(SnSFImage, SnSField)
RT_IMPLEMENT_TYPE(SnSFLong, SnSField)
RT_IMPLEMENT_TYPE(SnSFInt32, SnSFLong)
RT_IMPLEMENT_TYPE(SnSFMatrix, SnSField)
RT_IMPLEMENT_TYPE(SnSFRotation, SnSField)
RT_IMPLEMENT_TYPE(SnSFString, SnSField)
RT_IMPLEMENT_TYPE(SnSFVec2f, SnSField)
RT_IMPLEMENT_TYPE(SnSFVec3f, SnSField)
RT_IMPLEMENT_TYPE(SnSFVec4f, SnSField)
RT_IMPLEMENT_TYPE(SnSFVec2d, SnSField)
RT_IMPLEMENT_TYPE(SnSFVec3d, SnSField)
RT_IMPLEMENT_TYPE(SnSFVec4d, SnSField)
RT_IMPLEMENT_TYPE(SnSFColorRGBA, SnSField)
RT_IMPLEMENT_TYPE(SnSFBlob, SnSField)
