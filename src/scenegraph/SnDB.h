#pragma once
// SnDB: the class database: the field and node factories in use, and the class-termination
// functions that node classes enter when they build their field table, run in that order at exit.

#include "base/SnPList.h"

class SnFieldFactory;
class SnNode;
class SnNodeFactory;

class SnDB {
public:
    static SnNodeFactory* nodeFactory;
    static SnFieldFactory* fieldFactory;
    static SnNodeFactory* VRML97nodeFactory;
    static SnNodeFactory* OrvaneNodeFactory;
    static SnNodeFactory* OrvaneX3DNodeFactory;
    static SnNodeFactory* MPEG4nodeFactory;
    static SnFieldFactory* VRML97FieldFactory;
    static SnFieldFactory* X3DFieldFactory;
    static SnFieldFactory* MPEG4FieldFactory;

    // Class-termination functions, in the order of registration.
    static SnPList classTermFuncs;
    static void addClassTermFunc(void (*termClass)());
    // A node of a built-in type, made by the X3D factory (which knows every type the browser
    // makes on its own), else by the current one; null without either or for an unknown name.
    static SnNode* newBuiltInNode(const char* typeName);

    // The browser window makes the factories before the player exists and deletes them when it
    // goes: the three node factories, the two field factories, then the two defaults (VRML97).
    static void createFactories();
    static void deleteFactories();

    static void initClass();
    // At exit, once: the node base, the traversal state elements, the attribute classes, the
    // interned-name table, then every class termination in the order of registration. No name
    // may be used afterwards.
    static void termClass();
};
