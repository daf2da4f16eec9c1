/*
 * Owns the node and field factories through their named pointers; createFactories points the
 * defaults nodeFactory and fieldFactory at the VRML97 pair. Node classes hand in termination
 * functions while their field tables are built, and termClass runs these after it has ended the
 * shared element, attribute and name tables.
 */
#include "scenegraph/SnDB.h"

#include <mutex>

#include "base/GName.h"
#include "render/GStackableAttribute.h"
#include "render/SnElement.h"
#include "scenegraph/GOrvaneFieldFactory.h"
#include "scenegraph/GOrvaneNodeFactory.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnNodeFactory.h"

SnNodeFactory* SnDB::nodeFactory;
SnFieldFactory* SnDB::fieldFactory;
SnNodeFactory* SnDB::VRML97nodeFactory;
SnNodeFactory* SnDB::OrvaneNodeFactory;
SnNodeFactory* SnDB::OrvaneX3DNodeFactory;
SnNodeFactory* SnDB::MPEG4nodeFactory;
SnFieldFactory* SnDB::VRML97FieldFactory;
SnFieldFactory* SnDB::X3DFieldFactory;
SnFieldFactory* SnDB::MPEG4FieldFactory;
SnPList SnDB::classTermFuncs;

typedef void (*TermFunc)();

void SnDB::addClassTermFunc(void (*termClass)())
{
    // Entered while a field table is built, under the node-registration lock.
    std::lock_guard<std::recursive_mutex> lock(SnNode::nodeLocker());
    // Held as void* because the list stores plain pointers; termClass casts it back to the same
    // function type before the call.
    classTermFuncs.append(reinterpret_cast<void*>(termClass));
}

void SnDB::createFactories()
{
    // A repeated call replaces the earlier factories instead of leaking them.
    deleteFactories();
    VRML97nodeFactory = new GOrvaneNodeFactory(0x02, 0);
    OrvaneNodeFactory = new GOrvaneNodeFactory(0xFFFFFFBFu, 0);
    OrvaneX3DNodeFactory = new GOrvaneNodeFactory(0xFFFFFFFFu, 0);
    VRML97FieldFactory = new GOrvaneFieldFactory(0x0A, 0);
    X3DFieldFactory = new GOrvaneFieldFactory(0x12, 0);
    nodeFactory = VRML97nodeFactory;
    fieldFactory = VRML97FieldFactory;
}

void SnDB::deleteFactories()
{
    // The defaults share objects with the named pointers deleted below, so they are cleared and
    // not deleted themselves.
    nodeFactory = nullptr;
    fieldFactory = nullptr;
    for (SnNodeFactory** f : {&VRML97nodeFactory, &OrvaneNodeFactory, &OrvaneX3DNodeFactory}) {
        delete *f;
        *f = nullptr;
    }
    for (SnFieldFactory** f : {&VRML97FieldFactory, &X3DFieldFactory}) {
        delete *f;
        *f = nullptr;
    }
}

void SnDB::initClass() { }

void SnDB::termClass()
{
    SnElement::termClass();
    GClassFreeAttributeClasses();
    SnNameEntry::termClass();
    for (int i = 0; i < classTermFuncs.getLength(); i++)
        reinterpret_cast<TermFunc>(classTermFuncs[i])();
    // Emptied so that a second call does not run the same functions again.
    classTermFuncs.truncate(0);
}

SnNode* SnDB::newBuiltInNode(const char* typeName)
{
    SnNodeFactory* factory = OrvaneX3DNodeFactory ? OrvaneX3DNodeFactory : nodeFactory;
    return factory ? factory->createInstance(GName(typeName)) : nullptr;
}
