#pragma once
// Tests of an object's class by the name of a class that may live in a later subsystem (lights,
// Switch, Layer3D, Script ...): true when the object's class, or one of its bases at any depth,
// carries that type-record name. Classes not built yet simply never match. Objects of such
// classes are made the same way, by the name of their type record.

#include "base/TypeInfo.h"

bool SnIsKindOf(const RTRoot* object, const char* className);

// The type record of that name, found on the list of records (every record exists before main
// runs); null for a class that is not linked. Walks that ask of every node keep it and test by
// IsA, which compares no names.
const TypeInfo* SnRecordNamed(const char* className);

// A new object of the concrete class with that type-record name; null when it is not built.
RTRoot* SnNewOfClass(const char* className);
