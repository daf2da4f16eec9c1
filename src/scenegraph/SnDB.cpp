#include "scenegraph/SnDB.h"

#include <mutex>

#include "base/GName.h"
#include "render/GStackableAttribute.h"
#include "render/SnElement.h"
#include "scenegraph/SnNode.h"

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
    classTermFuncs.append(reinterpret_cast<void*>(termClass));
}

void SnDB::initClass()
{
}

void SnDB::termClass()
{
    SnElement::termClass();
    GClassFreeAttributeClasses();
    SnNameEntry::termClass();
    for (int i = 0; i < classTermFuncs.getLength(); i++)
        reinterpret_cast<TermFunc>(classTermFuncs[i])();
    classTermFuncs.truncate(0);
}
