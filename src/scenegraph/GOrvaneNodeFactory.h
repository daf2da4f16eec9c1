#pragma once
// GOrvaneNodeFactory: the node factory of the browser, its name table chosen by a word of
// feature bits (SnFactoryNames.h).
//
// Inline scenes and EXTERNPROTO files are parsed on worker threads, so every creation runs under
// the factory's recursive lock, the class's constructor included: a class's first instance
// builds its field table with the factory lock held, which puts the factory lock before the
// node-registration lock.

#include <cstdint>
#include <mutex>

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
    std::recursive_mutex& getLock() { return lock; }

private:
    SnNode* create(const TypeInfo* record);

    // Recursive: a constructor run under it may create further nodes through the factory.
    std::recursive_mutex lock;
    SnFactoryTable table;
};
