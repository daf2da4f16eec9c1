#pragma once
// SnExternProto: an EXTERNPROTO declaration: a node type declared by its interface alone, whose
// body is a PROTO in another file named by a list of URLs ("file.wrl#Name"; without a name the
// file's first PROTO that is not itself external).
//
// Its own body stays empty. The first traversal allowed to load asks it for its PROTO; it then
// loads the first URL that works (in the background when the player loads in the background),
// hands the file's scene to the player, which keeps it for every declaration naming that file,
// and holds the PROTO found there. Instances map their interface onto that PROTO's by name and
// type. A URL "urn:inet:<domain>:node:<Type>" instead names a built-in node class, which each use
// of the type then creates.

#include "base/GString.h"
#include "base/Ref.h"
#include "render/GNodeRoles.h"
#include "scenegraph/GSceneFileRef.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnProto.h"

class IBrowserContext;
class GTraversal;
class ISceneScope;
class SnTextParser;

class SnExternProto : public SnProto, public GUrlScopeRole {
    RT_DECLARE_TYPE(SnExternProto);

public:
    // The class table is empty: the declaration answers its interface instead.
    static SnFieldData* fieldData;
    static bool firstInstance;
    static void termClass();

    SnExternProto();
    ~SnExternProto() override;

    // Reads an EXTERNPROTO statement after its keyword: name, interface without values, URL
    // list. Answers the declaration or null.
    static SnExternProto* read(SnTextParser* parser);

    // The URLs in the order given, and the base they resolve against: the home URL of the
    // scene that declares the type.
    SnMFUrl url;
    void setBaseUrl(const char* base) { baseUrl = base ? base : ""; }
    const GString& getBaseUrl() const { return baseUrl; }

    // The loaded PROTO's body, or null while nothing is loaded. The traversal form first takes
    // one load step when the traversal allows loading; the other never loads.
    SnProto* getProto() override;
    SnProto* getProto(GTraversal& t) override;
    SnNode* getFirstNode() override;
    // The home URL of the loaded file: the base for URLs inside the PROTO's body.
    GString GetHomeUrl();
    const char* WalkHomeUrl(GString& keep) override
    {
        keep = GetHomeUrl();
        return keep.getString();
    }
    // One step of the load: answers 1 when the declaration is usable (its file processed).
    int Load(GTraversal& t);
    // Drops the loaded PROTO and goes back to a state that loads again.
    void releaseLoaded() override;
    // The load state (GFileState; 1 no URL, 5 every URL failed, 11 processed).
    int getLoadState() const { return fileRef.state; }
    // The index of the URL in use.
    int getUrlIndex() const { return fileRef.urlIndex; }
    // The PROTO name taken from the URL in use.
    const GString& getProtoName() const { return protoName; }

    // The scene writer: the declaration with its interface and URL list, once per writer.
    using SnProto::Do;
    int Do(ISceneWriter& writer) override;

    // A node for one use of the type: a built-in node when a URL names one by URN, else a
    // prototype instance of this declaration.
    SnNode* createInstance(ISceneScope* scene) override;
    // The same declaration (name, interface, URLs and their base), not yet loaded.
    SnNode* newInstance() const override;

    // URN prefixes "urn:inet:" + domain + ":node:". The general domains accept every type of
    // the own-extensions node factory, the follower domain only follower (damper) types.
    static const char* const generalUrnDomains[4];
    static const char* const followerUrnDomain;

private:
    class UrlLoad;

    // Load steps.
    int setUp(IBrowserContext* player);
    int processFile(GTraversal& t, IBrowserContext* player);
    int startLoad(IBrowserContext* player);
    int useProto(SnProto* proto, IBrowserContext* player);
    void prepareTargetScene(IBrowserContext* player);
    void registerPending(IBrowserContext* player);
    void unregisterPending();
    Ref<ISceneScope> newScene(IBrowserContext* player);

    GString baseUrl;
    Ref<SnProto> loaded;
    GString protoName;
    GSceneFileRef fileRef;
    IBrowserContext* pendingWith =
        nullptr;             // the browser whose pending list holds this declaration
    bool resolving = false;  // getProto is running (declarations that load each other)
};
