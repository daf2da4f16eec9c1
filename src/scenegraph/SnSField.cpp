/*
 * Defines the type record of the abstract SnSField, with SnField as parent.
 */
#include "scenegraph/SnSField.h"

RT_IMPLEMENT_ABSTRACT_TYPE(SnSField, SnField)
