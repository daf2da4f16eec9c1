#pragma once
// Argument converters for the methods of script objects: getArg evaluates argument i of a list in
// the caller's context and converts it, reporting a value of the wrong kind in one format. A
// missing argument is never reported: the caller decides. setArg writes a result back into an
// argument that is a variable.

#include "base/GString.h"
#include "base/math/Matrix.h"
#include "base/math/Point2d.h"
#include "base/math/Point3.h"
#include "base/math/Rotation.h"

struct VsContext;
class SnField;
class SnMFFloat;
class SnMFInt32;
class SnMFNode;
class SnMFRotation;
class SnMFVec3f;
class SnSFNode;
class SnSFRotation;
class SnSFVec2d;
class SnSFVec2f;
class SnSFVec3d;
class SnSFVec3f;
class SnSFVec4f;
class VsExprList;
class VsValue;

bool getArg(VsExprList& args, int i, VsContext* ctx, bool& out);
bool getArg(VsExprList& args, int i, VsContext* ctx, GString& out);  // "String expected"
bool getArg(VsExprList& args, int i, VsContext* ctx, int& out);      // truncated toward zero
bool getArg(VsExprList& args, int i, VsContext* ctx, float& out);
bool getArg(VsExprList& args, int i, VsContext* ctx, double& out);
// An SFVec3f or SFVec3d object (the latter rounded to floats).
bool getArg(VsExprList& args, int i, VsContext* ctx, Point3<float>& out);
bool getArg(VsExprList& args, int i, VsContext* ctx, Point2d<float>& out);
bool getArg(VsExprList& args, int i, VsContext* ctx, Rotation& out);
// out is the identity whenever the answer is false.
bool getArg(VsExprList& args, int i, VsContext* ctx, Matrix& out);

// Field converters: argument i is evaluated into value (which keeps the object alive while the
// caller uses the field); a field object of the type gives its resolved field.
bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnSFVec3f*& out);
bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnSFVec4f*& out);
bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnSFNode*& out);
bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnMFNode*& out);
bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnSFRotation*& out);
bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnMFInt32*& out);
bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnMFFloat*& out);
bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnMFVec3f*& out);
bool getArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, SnMFRotation*& out);

// The single-argument field converters: they act only when the list holds exactly one argument;
// with any other count nothing is evaluated and nothing reported.
bool getArg(VsExprList& args, VsContext* ctx, VsValue& value, SnSFVec2f*& out);
bool getArg(VsExprList& args, VsContext* ctx, VsValue& value, SnSFVec2d*& out);
bool getArg(VsExprList& args, VsContext* ctx, VsValue& value, SnSFVec3f*& out);
bool getArg(VsExprList& args, VsContext* ctx, VsValue& value, SnSFVec3d*& out);

// The field of argument i when it is a field object of type code type; null otherwise (reported
// as "<expected>" unless the argument is missing).
SnField* vsFieldArg(VsExprList& args, int i, VsContext* ctx, VsValue& value, int type,
                    const char* expected);

// Assigns a new object holding value to argument i when it is a variable; false (nothing written,
// nothing reported) for a missing or unassignable argument.
bool setArg(VsExprList& args, int i, VsContext* ctx, Rotation& value);
bool setArg(VsExprList& args, int i, VsContext* ctx, const Point3<float>& value);
