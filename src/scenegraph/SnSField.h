#pragma once
// SnSField: the base of the single-value field classes.

#include "scenegraph/SnField.h"

class SnSField : public SnField {
    RT_DECLARE_ABSTRACT_TYPE(SnSField);

public:
    SnFieldClass getSFFieldType() const override { return getFieldType(); }
};
