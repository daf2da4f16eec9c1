#pragma once
// Argument converters for the methods of script objects: getArg evaluates argument i of a list in
// the caller's context and converts it, reporting a value of the wrong kind in one format. A
// missing argument is never reported: the caller decides.

#include "base/GString.h"

struct VsContext;
class VsExprList;

bool getArg(VsExprList& args, int i, VsContext* ctx, bool& out);
bool getArg(VsExprList& args, int i, VsContext* ctx, GString& out);  // "String expected"
bool getArg(VsExprList& args, int i, VsContext* ctx, int& out);      // truncated toward zero
bool getArg(VsExprList& args, int i, VsContext* ctx, float& out);
bool getArg(VsExprList& args, int i, VsContext* ctx, double& out);
