#pragma once
// SnScript: the Script node, which carries a script program and the interface that a world
// declares for it.
//
// Its own fields url, directOutput and mustEvaluate open its field table; the interface
// declarations read for this node (classic text with the interface syntax, or X3D XML field
// elements) follow from index 3 on in a table of this node's own, and their field objects are
// kept in a list indexed like that table. Readers, writers and routes thus see the interface
// fields as fields of the node.
//
// The program comes from the first usable url entry: inline "vrmlscript:", "javascript:" or
// "ecmascript:" text is compiled while the node is read; a script file is fetched by the first
// traversal that may load. Its field objects are globals of the program, each input field is
// bound to the function of the same name, and the player runs initialize, eventsProcessed once
// per tick and shutdown. Program code is never freed while one of its functions runs: a url
// change during a call takes effect when the outermost call returns.

#include "resources/GFileRef.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldList.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFBool.h"
#include "script/VsRunGuard.h"

class IBrowserContext;
class GTraversal;
class SnScriptHandle;
class SnScriptLine;
class VsFunctionCall;
class VsParseTree;
class VsScriptExecutive;

class SnScript : public SnNode {
    RT_DECLARE_TYPE(SnScript);

public:
    // The class table holds the three own fields; each node copies them into its own table.
    static SnFieldData* fieldData;
    static bool firstInstance;
    static void termClass();

    // The interface declarations follow the own fields from this index on.
    enum { firstInterfaceField = 3 };

    SnScript();
    ~SnScript() override;

    // This node's own table, interface included.
    SnFieldData* getFieldData() const override;
    // 0 url, 1 directOutput, 2 mustEvaluate, 3 and above the interface field objects.
    SnField* getField(int index) const override;
    SnField* getField(const char* name) const override;

    // The node body after "{": field values and interface declarations mixed.
    bool readInstance(SnTextParser* parser) override;
    // Gives every interface declaration its field object: the value read for it, which the
    // declaration gives up, or a new field of its type.
    void instanceFields();

    // Copies: the interface declarations are copied, their values by copyFieldValues.
    SnNode* newInstance() const override;
    // directOutput makes the node and every node its node fields hold copies per instance.
    bool computeCopyOnInstance(SnCopyContext& context) override;

    enum ScriptState {
        scriptNotLoaded = 0,
        scriptFailed = 1,
        scriptParsed = 2,  // compiled, initialize not run yet
        scriptInitializing = 3,
        scriptInitialized = 4,  // running: events and eventsProcessed are delivered
        scriptShuttingDown = 5,
        scriptStopped = 6  // ran too long: gets no more calls until the world is read again
    };
    int getScriptState() const { return scriptState; }
    VsParseTree* getProgram() const { return program; }
    VsScriptExecutive* getExecutive() const { return executive; }

    // Compiles the first inline source that parses, trying "vrmlscript:", then "javascript:",
    // then "ecmascript:" entries; 1 on success.
    int Load(SnTextParser* parser);
    // The loading steps of a traversal: inline entries, then script files in url order.
    int Load(GTraversal& t);
    // Compiles text into a new program (after releasing the old one); 1 on success. While a
    // scene is read (reader given), syntax errors are reported through the reader's reporter.
    int ParseScript(const char* text, int length, IBrowserContext* player,
                    SnTextParser* reader = nullptr);
    // Runs the initialize function once the program is parsed; answers the state.
    int initialize();
    // The per-tick eventsProcessed call for a script that received events.
    void callEventsProcessed();
    // Puts the node on its player's list of scripts owing eventsProcessed.
    void queueEventsProcessed();
    // The player dropped the script from that list without the call: the next event queues it
    // again.
    void dropEventsProcessed() { eventsProcessedPending = false; }
    // Ends every call into the program for good (it ran past its time budget).
    void stopRunaway();
    // How its calls fared against their time within frames (kept by the run guard).
    VsRunGuard::Record& getRunRecord() { return runRecord; }
    // The script whose call made this node (createVrmlFromString, a prototype instance built
    // then), while that script lives; the time this node's calls run is also its maker's.
    SnScript* getMaker() const;
    // Gives a script made without a running script (loaded in the background for maker's
    // request) its maker; it joins maker's line of made scripts.
    void takeMaker(SnScript* maker);
    // Drops the program, running shutdown first when initialized; answers the reference count.
    int ReleaseScript();
    // ReleaseScript, and the url tried again from its first entry by the next traversal.
    int shutdown();
    // A PROTO instance's copy takes the body Script's DEF name and shares its compiled functions
    // (compiling its inline text itself when the original has no program).
    void InitializeFromOther(SnNode* original) override;
    // Binds each input field to the function of its name; prepares the eventsProcessed call.
    void InitializeFieldScriptFunctions(VsParseTree* tree);
    bool getScriptName(GString& out) const;
    bool getScriptLocation(GString& out) const;
    const char* GetBaseUrl() const { return baseUrl.getString(); }
    // The counted record outside holders share; made on first use, its pointer back to this
    // node cleared when the node is destroyed.
    SnScriptHandle* getHandle();

    int OnFieldChanged(SnField* field) override;
    bool flushNodeFields() override;
    using SnNode::Do;
    int Do(GTraversal& t) override;
    int Do(GglRenderTraversal& t) override;

    // Marks a host call into the program: the node and its program stay alive until the
    // outermost call returns, which then performs a release asked for meanwhile.
    class RunScope {
    public:
        explicit RunScope(SnScript* script);
        ~RunScope();
        RunScope(const RunScope&) = delete;
        RunScope& operator=(const RunScope&) = delete;
        // Whether the program may run now (initialized and not about to be released).
        bool canRun() const;

    private:
        SnScript* script;
        bool held;
    };

    SnMFStringWithFileLocation url;
    SnSFBool directOutput;
    SnSFBool mustEvaluate;

    // What the program may do outside the world: 3 (full) until the player judges the origin
    // of a code file.
    int32_t permissionLevel = 3;

private:
    class UrlLoad;

    SnField* adopt(int index) const;
    void releaseProgram(bool runShutdown);
    void resetLoad();
    // Without a base URL yet, the traversal's home URL (else the player's) becomes it.
    void takeBaseUrl(GTraversal& t, IBrowserContext* player);
    // A script file present on this machine: read and compiled.
    int parseScriptFile(const char* path);
    // The host calls the functions initialize and shutdown: no arguments, depth 0.
    void callByName(const char* name);

    int scriptState = scriptNotLoaded;
    bool eventsProcessedPending = false;
    bool releasePending = false;
    VsRunGuard::Record runRecord;
    int running = 0;  // host calls in progress
    VsParseTree* program = nullptr;
    VsFunctionCall* eventsProcessedCall = nullptr;
    VsScriptExecutive* executive;
    int urlIndex = 0;
    bool loadDone = false;  // an entry was used, or every entry failed
    GString baseUrl;
    GFileRef fileRef;
    SnScriptHandle* handle = nullptr;  // one count held while the node lives
    SnScriptHandle* maker = nullptr;   // the maker's handle, one count held
    // The line of made scripts it belongs to (made), or that it started (a maker), one count held.
    friend class SnScriptLine;
    SnScriptLine* line = nullptr;
    bool inLine = false;    // counted among its line's scripts
    int64_t heldNodes = 0;  // what the make that made it brought, held for its line
    int64_t heldBytes = 0;

    SnFieldData instanceFieldData;
    // Interface declarations read after the last instanceFields (the XML reader adds them one
    // by one) are taken over on first use, also through a const lookup.
    mutable SnFieldList interfaceFields;
};
