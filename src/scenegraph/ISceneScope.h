#pragma once
// ISceneScope: what the node model, the readers and the node families below the player ask of a
// scene root while they fill it: its URLs, the X3D header statements, the PROTO declarations,
// the routes and the IMPORT and EXPORT records; its DEF names; and reading a downloaded file
// into it.
//
// The scene root (SnScene) is a grouping node of the player and implements it; code below the
// player calls it through these virtuals and makes scene roots by class name (SnNewOfClass with
// "SnScene"), so the scene core does not link against the player.

#include "base/GString.h"
#include "resources/GFileFormat.h"

class GFile;
class GName;
class GReporter;
class SnExport;
class SnImport;
class SnNameSpace;
class SnNode;
class SnProto;

class ISceneScope {
public:
    virtual void SetUrl(const char* url) = 0;
    virtual void SetBaseUrl(const char* url) = 0;

    virtual void setProfile(const GName& name) = 0;
    virtual bool addComponent(const GString& name, int level) = 0;
    virtual bool addMeta(const GString& name, const GString& content) = 0;

    virtual bool addProto(SnProto* proto) = 0;
    virtual bool addRoute(SnNode* from, int fromIndex, SnNode* to, int toIndex, bool trace) = 0;
    virtual bool addDelayedRoute(SnNode* from, const GName& eventOut, SnNode* to,
                                 const GName& eventIn) = 0;
    virtual bool deleteRoutesOf(SnNode* node) = 0;
    virtual bool addImport(const GName& inlineName, const GName& exportedName,
                           const GName& localName, SnImport*& out) = 0;
    virtual bool addExport(const GName& localName, const GName& exportedName, SnExport*& out) = 0;

    // The DEF names of the file (scripts look nodes up in it).
    virtual SnNameSpace* getNameSpace() const = 0;

    // Reads the local file at path into the scene (the background parse of a scene file, under
    // the scene's lock). Below 0 is failure.
    virtual int ReadSceneFile(const char* path, GFileFormat format, GFile* file,
                              GReporter* reporter) = 0;

protected:
    ~ISceneScope() = default;
};
