#pragma once
// GOrvaneNodeFactory: the node factory of the browser, its name table chosen by a word of
// feature bits (SnFactoryNames.h).
//
// Inline scenes and EXTERNPROTO files are parsed on worker threads. The name table is complete
// once the factory is built and never written again, so creation takes no lock of its own; a
// class's first instance builds its field table under the node-registration lock.

#include <cstdint>

#include "scenegraph/SnFactoryTable.h"
#include "scenegraph/SnNodeFactory.h"

class GOrvaneNodeFactory : public SnNodeFactory {
public:
    // Feature bits: 0x08 the own extension nodes, 0x18 the X3D additions, 0x0C the NURBS nodes,
    // 0x40 the X3D meaning of Collision, LOD, Switch and KeySensor (clear: those classes under
    // the names with the suffix "X3D"). n > 0 makes an (empty) by-code table of n entries.
    GOrvaneNodeFactory(uint32_t features, int n);

    SnNode* createInstance(int code) override;
    SnNode* createInstance(const GName& typeName) override;

    const SnFactoryTable& getTable() const { return table; }

private:
    SnNode* create(const TypeInfo* record);

    SnFactoryTable table;
};
