/*
 * Takes a Script node's program from its url entries through compiling and running to release.
 * Inline sources are tried while the node is read; otherwise a traversal works through the
 * entries, files included, and both ways compile in ParseScript, which turns the node's fields
 * into globals and connects handler functions to them. scriptState tells how far the program has
 * come, and loadDone stops further attempts until resetLoad clears it. RunScope counts the open
 * runs, so a program whose url changes while it runs is released only after the outermost run
 * ends. Scripts made by a running script also share a line object that counts them.
 */
#include "script/SnScript.h"

#include "base/ReadableFile.h"
#include "script/SnScriptHandle.h"
#include "script/SnScriptLine.h"

#include <cstdio>
#include <cstring>
#include <string>

#include "render/GTraversal.h"
#include "render/GglRenderTraversal.h"
#include "resources/GFile.h"
#include "resources/GFileFormat.h"
#include "resources/GResourceManager.h"
#include "resources/GUrlLoad.h"
#include "scenegraph/SnCopyContext.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnFieldRegistration.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnSFNode.h"
#include "scenegraph/SnTextParser.h"
#include "script/IScriptHost.h"
#include "script/SnScriptFunctionConnection.h"
#include "script/VsFunction.h"
#include "script/VsParseTree.h"
#include "script/VsScriptExecutive.h"
#include "script/values/VsField.h"
#include "script/values/VsSFNode.h"

namespace {

// The inline source prefixes, in the order they are tried at read time; all are 11 characters.
const char* const kInlinePrefixes[] = {"vrmlscript:", "javascript:", "ecmascript:"};
// sourceAfter compares and skips exactly this many characters, so a prefix of another length would
// break both its test and its answer.
constexpr size_t kPrefixLength = 11;

// Where the source after prefix starts in entry, or -1. Blanks may come before the prefix: an
// X3D XML CDATA section keeps the line break that follows its opening.
int sourceAfter(const GString& entry, const char* prefix)
{
    const char* text = entry.getString();
    const size_t blanks = std::strspn(text, " \t\r\n");
    if (std::strncmp(text + blanks, prefix, kPrefixLength) != 0)
        return -1;
    // For a line break, one blank and then "javascript:f", blanks is 2 and the answer is 13, the
    // index of f.
    return int(blanks + kPrefixLength);
}

int sourceAfterAnyPrefix(const GString& entry)
{
    for (const char* prefix : kInlinePrefixes)
        if (const int at = sourceAfter(entry, prefix); at >= 0)
            return at;
    return -1;
}

bool endsWith(const GString& text, const char* end)
{
    const size_t n = std::strlen(end);
    // The length is tested first, since a text shorter than end would put the compared pointer
    // before its start.
    return size_t(text.getLength()) >= n &&
        std::strcmp(text.getString() + text.getLength() - n, end) == 0;
}

constexpr int kLoadNow = 1;  // a traversal's load level above this may fetch files
constexpr float kScriptPriority = 0;

}  // namespace

RT_IMPLEMENT_TYPE(SnScript, SnNode)
SN_NODE_IMPLEMENT_COMMON(SnScript)

SnScript::SnScript()
{
    {
        // The inner block ends the registration before instanceFieldData is set from the class
        // table.
        SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
        r.field("url", url, SnFieldKindExposedField);
        r.field("directOutput", directOutput, SnFieldKindField);
        r.field("mustEvaluate", mustEvaluate, SnFieldKindField);
    }
    // Scripts declare fields of their own, so each node has its own table, which starts from the
    // class's.
    instanceFieldData.set(*fieldData);
    executive = new VsScriptExecutive(this);
    executive->ref();
    // A script constructed while another one runs counts as made by that one.
    if (SnScript* running = VsRunGuard::runningScript())
        takeMaker(running);
}

// Only the first maker is kept; null, the script itself and later makers change nothing. The maker
// is held by its handle rather than as a node, so this link does not keep it alive.
void SnScript::takeMaker(SnScript* by)
{
    if (maker || !by || by == this)
        return;
    maker = by->getHandle();
    maker->AddRef();
    // The first maker creates the line and holds it without being counted in it. If A makes B and
    // B makes C, B already has A's line, so C joins the same one and scripts has gone up twice.
    if (!by->line) {
        by->line = new SnScriptLine(by);
        by->line->addRef();
    }
    line = by->line;
    line->addRef();
    line->scripts++;
    inLine = true;
}

SnScript::~SnScript()
{
    // Script code never runs from a destructor: shutdown belongs to the world's termination.
    releaseProgram(false);
    // The executive is reference counted and may outlast this node, so it is detached before the
    // node's own count is dropped.
    executive->clearCache();
    executive->detach();
    executive->unref();
    fileRef.Release(true);
    // Scripts made by this one may still hold the handle, so its node pointer is cleared before
    // the release.
    if (handle) {
        handle->node = nullptr;
        handle->Release();
    }
    if (maker)
        maker->Release();
    if (line) {
        // Takes out only what this script added. A first maker holds the line with inLine false
        // and has nothing to subtract.
        if (inLine) {
            line->scripts--;
            line->nodes -= heldNodes;
            line->bytes -= heldBytes;
        }
        line->release();
    }
}

SnScript* SnScript::getMaker() const
{
    return maker ? maker->getNode() : nullptr;
}

SnScriptHandle* SnScript::getHandle()
{
    if (!handle) {
        handle = new SnScriptHandle(this);
        handle->AddRef();  // the node's own count, dropped when it goes
    }
    return handle;
}

SnFieldData* SnScript::getFieldData() const
{
    return const_cast<SnFieldData*>(&instanceFieldData);
}

SnField* SnScript::adopt(int index) const
{
    return interfaceFields.adopt(const_cast<SnFieldData&>(instanceFieldData),
                                 const_cast<SnScript*>(this), index);
}

SnField* SnScript::getField(int index) const
{
    // The cases follow the order of registration in the constructor. Interface fields start at
    // firstInterfaceField, and an index that fits neither range gives null, which callers have to
    // check.
    switch (index) {
    case 0:
        return const_cast<SnMFStringWithFileLocation*>(&url);
    case 1:
        return const_cast<SnSFBool*>(&directOutput);
    case 2:
        return const_cast<SnSFBool*>(&mustEvaluate);
    default:
        break;
    }
    if (index < firstInterfaceField || index >= instanceFieldData.getNumFields())
        return nullptr;
    return adopt(index);
}

SnField* SnScript::getField(const char* name) const
{
    return getField(instanceFieldData.getFieldIndex(name));
}

void SnScript::instanceFields()
{
    for (int i = firstInterfaceField; i < instanceFieldData.getNumFields(); i++)
        adopt(i);
}

bool SnScript::readInstance(SnTextParser* parser)
{
    const bool ok = instanceFieldData.readScriptInterface(parser, this);
    // Done before ok is tested, so the fields declared before a syntax error are adopted too.
    instanceFields();
    if (!ok) {
        SnReadError::post(parser, SnReadErrorSyntax, "Bad interface specification for Script %s",
                          getName().getString());
        return false;
    }
    // The result is not needed: a node without a compiled program still reads as good, and unless
    // url is empty a traversal tries the entries again.
    Load(parser);
    return true;
}

SnNode* SnScript::newInstance() const
{
    auto* copy = static_cast<SnScript*>(SnNode::newInstance());
    if (!copy)
        return nullptr;
    // The class table knows nothing of the interface, so the declarations are copied before the
    // copy can adopt its fields. The program is not copied here; InitializeFromOther does that.
    copy->instanceFieldData.copyDeclarations(instanceFieldData, firstInterfaceField);
    copy->instanceFields();
    return copy;
}

namespace {

// Calls visit for every node that a node-valued field of the script (interface included) holds.
template <class Visit> void forEachHeldNode(const SnScript& script, Visit visit)
{
    const int n = script.getFieldData()->getNumFields();
    for (int i = 0; i < n; i++) {
        SnField* f = script.getField(i);
        if (auto* single = dynamic_cast<SnSFNode*>(f)) {
            if (SnNode* node = single->getValue())
                visit(node);
        } else if (auto* list = dynamic_cast<SnMFNode*>(f)) {
            for (int k = 0; k < list->getNum(); k++)
                if (SnNode* node = list->get1(k))
                    visit(node);
        }
    }
}

}  // namespace

bool SnScript::computeCopyOnInstance(SnCopyContext& context)
{
    if (context.alreadySeen(this))
        return (getFlags() & copyOnInstance) != 0;
    // Marked before the held nodes are asked, so a cycle that leads back to this script ends at
    // the test above instead of recursing without end.
    context.setSeen(this);
    if (directOutput.getValue()) {
        // The script may change the nodes it holds directly: each instance needs its own.
        setFlags(copyOnInstance);
        forEachHeldNode(*this, [](SnNode* node) { node->setFlags(copyOnInstance); });
        return true;
    }
    bool any = false;
    forEachHeldNode(*this, [&](SnNode* node) {
        // The call stands before any, so each held node is asked and can set its own flag even
        // after another has answered true. A script that holds itself is passed over.
        any = (node != this && node->computeCopyOnInstance(context)) || any;
    });
    if (any)
        setFlags(copyOnInstance);
    return (getFlags() & copyOnInstance) != 0;
}

SnScript::RunScope::RunScope(SnScript* s) : script(s), held(s->getRefCount() > 0)
{
    // A node nothing holds yet (being read or built) must not be deleted by this scope.
    if (held)
        script->AddRef();
    // Scopes nest, and running is the number now open on this node; OnFieldChanged reads it to
    // choose between releasing at once and waiting.
    script->running++;
}

SnScript::RunScope::~RunScope()
{
    // The flag is cleared first because shutdown may run script code in a new scope, whose end
    // would otherwise start shutdown again. The node's reference goes last, since dropping it may
    // delete the node.
    if (--script->running == 0 && script->releasePending) {
        script->releasePending = false;
        script->shutdown();
    }
    if (held)
        script->Release();
}

bool SnScript::RunScope::canRun() const
{
    // False as soon as url has changed during a run, although the old program exists until the
    // outermost scope closes.
    return script->scriptState == scriptInitialized && !script->releasePending;
}

// Loading at read time compiles inline sources only. The prefixes form the outer loop, so their
// order counts before that of url: with a javascript: entry at 0 and a vrmlscript: entry at 1,
// entry 1 is tried first. An empty url is final, and loadDone keeps the traversals from trying it.
int SnScript::Load(SnTextParser* parser)
{
    if (url.getNum() == 0) {
        scriptState = scriptFailed;
        loadDone = true;
        return 0;
    }
    for (const char* prefix : kInlinePrefixes)
        for (int i = 0; i < url.getNum(); i++) {
            const GString& entry = url[i];
            const int at = sourceAfter(entry, prefix);
            if (at < 0)
                continue;
            if (ParseScript(entry.getString() + at, entry.getLength() - at, getBrowser(), parser) ==
                1) {
                urlIndex = i;
                loadDone = true;
                return 1;
            }
        }
    // The traversals try every entry again, files included.
    scriptState = scriptNotLoaded;
    resetLoad();
    return 0;
}

// Goes back to the first entry. scriptState is left to the callers, which set scriptNotLoaded as
// well, because Do loads only in that state.
void SnScript::resetLoad()
{
    fileRef.Release(true);
    fileRef.state = kFileSetUp;
    urlIndex = 0;
    loadDone = false;
}

// The first base URL found stays. The traversal's home URL goes before the player's, and with
// neither the field stays empty, so a later call can still fill it.
void SnScript::takeBaseUrl(GTraversal& t, IBrowserContext* player)
{
    if (!baseUrl.isEmpty())
        return;
    const char* home = t.GetHomeUrl();
    if (!home && player)
        home = player->GetHomeUrl();
    if (home)
        baseUrl = home;
}

// The Script's road: an entry is a source with a script prefix or the URL of a script file; a
// request still under way is not counted as a running load.
class SnScript::UrlLoad final : public GUrlLoad {
public:
    // The file reference and entry index belong to the node, so a later traversal can carry on a
    // waiting load with a new UrlLoad.
    UrlLoad(SnScript& node, GTraversal& t, IBrowserContext* player, GReporter* reporter)
        : GUrlLoad(node.fileRef, node.urlIndex, node.url.getNum(), t.requestsStarted, reporter),
          node(node), t(t), player(player)
    {
        kind = "Script";
        countedWaits = 0;
    }

private:
    int SetUp() override
    {
        const GString& entry = node.url[index];
        // An inline source needs no file and is compiled on the spot, before the entry is looked
        // at as a file name.
        if (const int at = sourceAfterAnyPrefix(entry); at >= 0) {
            if (node.ParseScript(entry.getString() + at, entry.getLength() - at, player) == 1) {
                node.loadDone = true;
                Finish(1);
            }
            return kFileFailed;
        }
        if (endsWith(entry, ".java") || endsWith(entry, ".class")) {
            if (urlCount == 1 && reporter)
                reporter->Warning("Java support for Script node not implemented.");
            else
                Why("Java scripts are not supported", GString(), true);
            return kFileFailed;
        }
        // Without a player and with a load mode no higher than kLoadNow no file is fetched.
        // loadDone stays false, so a later traversal can still load the entry.
        if (t.loadModes[0] <= kLoadNow && !t.player) {
            Finish(0);
            return kFileSetUp;
        }
        ref.baseUrl = node.baseUrl;
        const bool background = player && player->LoadsInBackground();
        GString resolved;
        int state = t.SetupLoader(ref, entry, "Script", resolved, kFileReportErrors,
                                  Poco::Timestamp(0), background);
        // States from kFileNothing to kFileLocal stand as SetupLoader gave them. Any other means
        // the file still has to be loaded, through the resource manager's queue in the background
        // or by ref.Load here.
        if (state < kFileNothing || state > kFileLocal) {
            if (background)
                state = player->GetResourceManager()->Add(&ref, kScriptPriority);
            else
                // The file's owner is the browser object as a whole.
                state = ref.Load(node.baseUrl, entry, "", "Script", kFileReportErrors,
                                 dynamic_cast<void*>(player), index, Poco::Timestamp(0), reporter,
                                 nullptr);
        }
        // After an attempt to load, kFileSetUp is answered as a failure; it leaves this method
        // unchanged only where the load mode rules files out.
        return state == kFileSetUp ? kFileFailed : state;
    }
    int UseFile() override
    {
        // Path and format are copied out before Release lets go of the file reference.
        const std::string path = ref.GetLocalFile().getString();
        const GFileFormat format = ref.GetLocalFileFmt();
        ref.Release(true);
        if (format != kFormatScript) {
            Why(("not a script file (file format " + std::to_string(int(format)) + ")").c_str());
            return kFileUnusable;
        }
        if (node.parseScriptFile(path.c_str()) != 1)
            return kFileUnusable;
        // The permission goes with the program, so it is asked for only once the file has
        // compiled.
        if (IScriptHost* host = IScriptHost::From(player))
            host->GetScriptPermissions(&node, node.url[index].getString());
        node.loadDone = true;
        return kFileProcessed;
    }
    void GaveUp(bool everyEntryFailed, int) override
    {
        // Together these end the attempts: later traversals find the script failed and leave it
        // alone until url changes.
        node.loadDone = true;
        node.scriptState = scriptFailed;
        if (everyEntryFailed && reporter)
            reporter->Warning("Can't load Script node URL in %s\n",
                              node.url.getLocation().getString());
    }

    SnScript& node;
    GTraversal& t;
    IBrowserContext* player;
};

int SnScript::Load(GTraversal& t)
{
    // The comparison relies on the order of the state values: scriptParsed and those after it mean
    // that a program was loaded.
    if (loadDone)
        return scriptState >= scriptParsed ? 1 : 0;
    IBrowserContext* player = t.player ? t.player : getBrowser();
    GReporter* reporter = player ? player->GetReporter() : GReporter::current;
    if (url.getNum() == 0) {
        scriptState = scriptFailed;
        loadDone = true;
        return 0;
    }
    // Has to come before Run, because SetUp resolves file entries against node.baseUrl.
    takeBaseUrl(t, player);
    return UrlLoad(*this, t, player, reporter).Run();
}

int SnScript::parseScriptFile(const char* path)
{
    // An unreadable or empty file gives -1 and a source that does not compile gives 0; callers
    // test for 1.
    std::string text;
    if (!ReadWholeFile(path, text) || text.empty())
        return -1;
    return ParseScript(text.c_str(), int(text.size()), getBrowser());
}

int SnScript::ParseScript(const char* text, int length, IBrowserContext* player,
                          SnTextParser* reader)
{
    const GString name(getName().getString());
    // Ends the earlier program, including its shutdown function if it was initialized, so the node
    // never owns two.
    ReleaseScript();
    program = new VsParseTree(this);
    GReporter* reporter = player ? player->GetReporter() : GReporter::current;
    // While a scene is read, syntax errors go where the reader's own errors go.
    if (reader)
        program->setReporter(reader->report ? reader->reporter : nullptr);
    else
        program->setReporter(reporter);
    program->setLocation(url.getLocation().getString());
    SnFieldData* table = getFieldData();
    // The globals are added before parsing, so that the source can name them. Each one carries the
    // field's index i, and an eventIn is read-only to the program.
    for (int i = 0; i < table->getNumFields(); i++) {
        SnField* field = getField(i);
        if (!field)
            continue;
        const SnFieldEntry* entry = table->getEntry(i);
        const auto permission =
            entry->kind == SnFieldKindEventIn ? VsField::ReadOnly : VsField::ReadWrite;
        if (VsField* object = VsField::create(field->getFieldType(), permission, i))
            program->addGlobalVar(entry->name.getString(), object);
    }
    program->addGlobalVar("Browser", VsSFNode::newBrowser());
    const int parsed = program->parse(text, length, name.getString());
    // The reader's reporter serves only for the parse; errors that come up later go to the
    // browser's.
    program->setReporter(reporter);
    // The failed tree stays in program until the next release deletes it.
    if (parsed != 1) {
        scriptState = scriptFailed;
        return 0;
    }
    // Waits for the whole source, since a call may stand before the function it names.
    program->resolveFunctionCalls();
    InitializeFieldScriptFunctions(program);
    scriptState = scriptParsed;
    return 1;
}

// Connects each exposedField or eventIn to the function of the same name, if the program has one.
// The earlier program's connections and eventsProcessedCall must already be gone, or handlers
// would pile up and the old call's reference would be lost.
void SnScript::InitializeFieldScriptFunctions(VsParseTree* tree)
{
    SnFieldData* table = getFieldData();
    for (int i = 0; i < table->getNumFields(); i++) {
        const SnFieldEntry* entry = table->getEntry(i);
        if (entry->kind != SnFieldKindExposedField && entry->kind != SnFieldKindEventIn)
            continue;
        VsFunctionDef* function = tree->findFunction(entry->name.getString());
        SnField* field = getField(i);
        if (function && field)
            field->addConnection(new SnScriptFunctionConnection(this, function, field), false);
    }
    if (VsFunctionDef* function = tree->findFunction("eventsProcessed")) {
        VsExprList none;
        // Built once and used for every eventsProcessed call of this program; releaseProgram drops
        // the reference.
        eventsProcessedCall = new VsFunctionCall(function, none);
        eventsProcessedCall->ref();
    }
}

void SnScript::callByName(const char* name)
{
    // A missing function is no error, as initialize and shutdown are optional. Callers open a
    // RunScope first, so that a url change made by the function does not delete the program under
    // it.
    VsFunctionDef* function = program ? program->findFunction(name) : nullptr;
    if (!function)
        return;
    VsExprList none;
    VsRef<VsFunctionCall> call(new VsFunctionCall(function, none));
    VsContext ctx {call.get(), this, nullptr, 0};
    VsValue out;
    call->evaluate(out, &ctx, this);
}

int SnScript::initialize()
{
    // Only a freshly compiled program goes on, so a second call does not run the initialize
    // function again.
    if (scriptState != scriptParsed)
        return scriptState;
    RunScope running(this);
    scriptState = scriptInitializing;
    // Set before the function runs, so canRun already answers true for code that runs during it.
    scriptState = scriptInitialized;
    callByName("initialize");
    // Read again because the call may have changed it, for instance through stopRunaway. The value
    // is taken before the scope closes and carries out a pending release.
    return scriptState;
}

void SnScript::queueEventsProcessed()
{
    IScriptHost* host = IScriptHost::From(getBrowser());
    // A script is queued once however many events reach it; callEventsProcessed clears the flag
    // for the next round.
    if (!eventsProcessedCall || eventsProcessedPending || !host)
        return;
    host->QueueEventsProcessed(this);
    eventsProcessedPending = true;
}

void SnScript::callEventsProcessed()
{
    if (scriptState == scriptInitialized && eventsProcessedCall) {
        RunScope running(this);
        if (running.canRun()) {
            // The extra reference keeps the call node alive while it is evaluated, even if the
            // member is released meanwhile.
            VsRef<VsFunctionCall> call(eventsProcessedCall);
            VsContext ctx {call.get(), this, nullptr, 0};
            VsValue out;
            call->evaluate(out, &ctx, this);
        }
    }
    // Cleared after the call, so events caused by eventsProcessed itself do not queue it again,
    // and cleared even when nothing ran, so the script can be queued later.
    eventsProcessedPending = false;
}

void SnScript::stopRunaway()
{
    // The program is kept, as it may still be running. The new state makes canRun false, and a
    // later release skips the shutdown function.
    if (program)
        scriptState = scriptStopped;
}

void SnScript::releaseProgram(bool runShutdown)
{
    if (!program)
        return;
    // The state changes before the shutdown function runs, so a release from within it does not
    // call the function a second time.
    if (scriptState == scriptInitialized) {
        scriptState = scriptShuttingDown;
        if (runShutdown) {
            RunScope running(this);
            callByName("shutdown");
        }
    }
    // The connections and the eventsProcessed call refer to functions of the program, so they go
    // before it is deleted. The loop repeats because a field can have several script connections.
    SnFieldData* table = getFieldData();
    for (int i = 0; i < table->getNumFields(); i++)
        if (SnField* field = getField(i))
            while (field->removeConnection(PredIsScriptConnection, nullptr)) {
            }
    if (eventsProcessedCall) {
        eventsProcessedCall->unref();
        eventsProcessedCall = nullptr;
    }
    executive->clearCache();
    delete program;
    program = nullptr;
    scriptState = scriptNotLoaded;
    runRecord = {};  // a new program starts with a clean record
}

int SnScript::ReleaseScript()
{
    releaseProgram(true);
    return getRefCount();
}

int SnScript::shutdown()
{
    // Makes the node ready to load again, not just idle. The state is set here too because
    // ReleaseScript leaves it alone when there is no program, as after an empty url.
    ReleaseScript();
    scriptState = scriptNotLoaded;
    resetLoad();
    return 0;
}

void SnScript::InitializeFromOther(SnNode* original)
{
    auto* other = dynamic_cast<SnScript*>(original);
    if (!other)
        return;
    setName(other->getName());
    // A compiled program is cloned rather than parsed again. The copy starts at scriptParsed
    // whatever the original has reached, so it runs its own initialize, and its handlers are
    // connected anew because connections belong to fields.
    if (other->scriptState >= scriptParsed && other->program) {
        ReleaseScript();
        program = other->program->clone(this);
        scriptState = scriptParsed;
        urlIndex = other->urlIndex;
        permissionLevel = other->permissionLevel;
        fileRef.Release(true);
        fileRef.state = kFileProcessed;
        loadDone = true;
        InitializeFieldScriptFunctions(program);
        return;
    }
    // With no program to clone, the inline entries are compiled here.
    Load(static_cast<SnTextParser*>(nullptr));
}

bool SnScript::getScriptName(GString& out) const
{
    // The program's name was taken when it was compiled; the node's current name serves only
    // without a program.
    if (program) {
        out = program->getName();
        return true;
    }
    out = getName().getString();
    return !out.isEmpty();
}

bool SnScript::getScriptLocation(GString& out) const
{
    if (!url.getLocation().isEmpty()) {
        out = url.getLocation();
        return true;
    }
    // A PROTO instance's copy has no location of its own; its program kept the body's.
    if (const char* location = program ? program->getLocation() : nullptr) {
        out = location;
        return true;
    }
    return false;
}

int SnScript::OnFieldChanged(SnField* field)
{
    // Only a new url ends the program. The next traversal with a player then finds scriptNotLoaded
    // and loads the new entries.
    if (field != &url)
        return SnNode::OnFieldChanged(field);
    // The running program is released when its outermost call returns.
    if (running > 0)
        releasePending = true;
    else
        shutdown();
    return 1;
}

bool SnScript::flushNodeFields()
{
    bool found = false;
    SnFieldData* table = getFieldData();
    for (int i = 0; i < table->getNumFields(); i++) {
        SnField* field = getField(i);
        const bool single = dynamic_cast<SnSFNode*>(field) != nullptr;
        const bool list = dynamic_cast<SnMFNode*>(field) != nullptr;
        if (!single && !list)
            continue;
        found = true;
        // Notification is switched off while the field is emptied and restored only if it was on.
        // The answer tells whether there are node fields at all, even empty ones.
        const bool notified = (field->getFlags() & SnField::mayNotify) != 0;
        field->clearFlags(SnField::mayNotify);
        if (single)
            static_cast<SnSFNode*>(field)->set(nullptr, false);
        else
            static_cast<SnMFNode*>(field)->deleteAll();
        if (notified)
            field->setFlags(SnField::mayNotify);
    }
    return found;
}

int SnScript::Do(GTraversal& t)
{
    // Loading only: the player initializes the scripts of its world on its tick.
    if (!t.player)
        return SnNode::Do(t);
    // Set before loading, because parseScriptFile takes its reporter from the node's browser.
    if (!getBrowser())
        setBrowser(t.player);
    // A program compiled while the node was read still resolves its URLs against its file.
    takeBaseUrl(t, t.player);
    // A load that waits for a file leaves the state at scriptNotLoaded, so each walk carries it
    // on; a failed script is not tried again.
    if (scriptState == scriptNotLoaded)
        Load(t);
    return SnNode::Do(t);
}

int SnScript::Do(GglRenderTraversal& t)
{
    GTraversal& walk = t;
    if (walk.player)
        takeBaseUrl(walk, walk.player);
    if (walk.player && scriptState == scriptNotLoaded)
        Load(walk);
    // A script added after the world was read (made by a script, say) is filed here, so the
    // player's tick starts it.
    IBrowserContext* player = walk.player;
    // A script at scriptParsed is registered even with the flag set, since a program reloaded
    // after a url change has yet to be initialized.
    if (player && (!(getFlags() & registered) || scriptState == scriptParsed)) {
        player->RegisterNode(this);
        // Without scene information the registration would not last, so the flag stays off and the
        // next frame registers the script again.
        if (IScriptHost* host = IScriptHost::From(player); host && host->HasSceneInfo())
            setFlags(registered);
    }
    return 1;
}
