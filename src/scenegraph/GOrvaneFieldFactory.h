#pragma once
// GOrvaneFieldFactory: the field factory of the browser, its name table chosen by a word of
// feature bits (SnFactoryNames.h). Complete once constructed and only read afterwards, so it
// takes no lock.

#include <cstdint>

#include "scenegraph/SnFactoryTable.h"
#include "scenegraph/SnFieldFactory.h"

class GOrvaneFieldFactory : public SnFieldFactory {
public:
    // n > 0 makes an (empty) by-code table of n entries.
    GOrvaneFieldFactory(uint32_t features, int n);

    SnField* createInstance(int code) override;
    SnField* createInstance(const GName& typeName) override;

    const SnFactoryTable& getTable() const { return table; }

private:
    SnFactoryTable table;
};
