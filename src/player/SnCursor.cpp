/*
 * Replaces the player's cursors with pictures named in two parallel lists, CursorURL for the file
 * and CursorType for the kind. Do builds one entry per pair, applies entries whose file is local,
 * and calls Load while others are outstanding; UrlLoad then fetches them one at a time. The
 * progress lives in the node (mEntries, mnCurrentEntry, mFileRef), so each traversal resumes where
 * the last stopped. A fetched entry goes from kFileSetUp through kFileLoading to kFileLocal in the
 * loader, and to kFileProcessed in Do. OnFieldChanged sends an entry with a new URL back to the
 * start.
 */
#include "player/SnCursor.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>

#include "base/GReporter.h"
#include "player/GPlayer.h"
#include "render/GTraversal.h"
#include "resources/GUrlLoad.h"
#include "scenegraph/SnFieldRegistration.h"

SN_NODE_IMPLEMENT(SnCursor, SnNodeMetadata)

namespace {

struct CursorName {
    const char* name;
    int kind;
};

// The numbers are cast to NavCursorMode, so they must agree with it. The row with kind -1 ends the
// search in LookUpKind and must stay last.
const CursorName CursorLUT[] = {
    {"NAV_COLLISION", 1},     {"NAV_WALK", 4},           {"NAV_SLIDE", 5},
    {"NAV_ROTATE", 6},        {"NAV_EXAMINE", 7},        {"NAV_FLY", 8},
    {"NAV_PAN", 9},           {"NAV_WALK_ROT", 10},      {"NAV_WALK_SLIDE", 11},
    {"NAV_ZOOM", 12},         {"NAV_ROT_SLIDE", 13},     {"NAV_SLIDE_ROT", 14},
    {"NAV_EXA_SLIDE", 15},    {"NAV_MOVE", 16},          {"NAV_GAME", 17},
    {"NAV_JUMP_TO", 18},      {"NAV_FOLLOW", 19},        {"NAV_UNKNOWN", 20},
    {"NAV_ANCHOR", 21},       {"NAV_NONE_SENSOR", 22},   {"NAV_WALK_SENSOR", 23},
    {"NAV_SLIDE_SENSOR", 24}, {"NAV_ROTATE_SENSOR", 25}, {"NAV_EXAMINE_SENSOR", 26},
    {"NAV_FLY_SENSOR", 27},   {"NAV_ANCHOR_SENSOR", 28}, {"<invalid cursor>", -1},
};

bool IsDefault(const char* url)
{
    std::string lower = url ? url : "";
    for (char& c : lower)
        c = char(std::tolower((unsigned char)c));
    return lower == "default";
}

}  // namespace

SnCursor::SnCursor()
{
    SnFieldRegistration r(this, fieldData, &termClass, firstInstance);
    r.field("CursorURL", CursorURL, SnFieldKindExposedField);
    r.field("CursorType", CursorType, SnFieldKindExposedField);
    addMetadataField(r);
}

SnCursor::~SnCursor()
{
    // The world's cursors go with the node that set them; a node that outlived its world or its
    // player has nothing left to restore.
    if (std::shared_ptr<GPlayer*> owner = mCursorOwner.lock())
        for (const auto& [index, entry] : mEntries)
            if (entry.state == kFileProcessed && entry.kind >= 0)
                (*owner)->RestoreCursor(NavCursorMode(entry.kind));
    mFileRef.Release(false);
}

// The match is exact and case-sensitive: NAV_FLY gives 8, while nav_fly, an unknown name or null
// gives -1.
int SnCursor::LookUpKind(const char* name)
{
    for (const CursorName* row = CursorLUT; row->kind != -1; ++row)
        if (name && std::strcmp(name, row->name) == 0)
            return row->kind;
    return -1;
}

const char* SnCursor::mfUrlText(int index)
{
    // CursorURL may have been shortened since the entry was built; the entry's own copy then still
    // names the file. index must be a key of mEntries, since operator[] would insert a missing
    // one.
    return index < CursorURL.getNum() ? CursorURL[index].getString()
                                      : mEntries[index].url.getString();
}

const char* SnCursor::mfTypeText(int index)
{
    return index < CursorType.getNum() ? CursorType[index].getString() : "";
}

void SnCursor::mfReport(GReporter* reporter, const char* format, const char* text)
{
    if (reporter)
        reporter->Error(format, text);
}

int SnCursor::Do(GTraversal& t)
{
    if (!mpTraversalReporter)
        mpTraversalReporter = t.getReporter();
    if (CursorURL.getNum() == 0) {
        mbPending = false;
        return 0;
    }
    if (CursorURL.getNum() != CursorType.getNum()) {
        if (mpTraversalReporter)
            mpTraversalReporter->Error(
                "CursorURL element length doesn't match CursorType element length");
        mbPending = false;
        return 0;
    }
    if (mbBuildEntries) {
        // Keys are list positions from 0. The table is built once, when both lists have the same
        // length; later changes reach it through OnFieldChanged.
        for (int i = 0; i < CursorURL.getNum(); ++i)
            mEntries.emplace(
                i,
                SnCursorEntry {0, GString(), CursorURL[i], LookUpKind(CursorType[i].getString())});
        mbBuildEntries = false;
    }
    mbPending = false;
    GPlayer* player = GPlayer::From(t.player);
    if (player && !getBrowser())
        setBrowser(player);
    for (auto& [index, entry] : mEntries) {
        // Fetched files are applied before Load runs, so a file that arrives in this pass is
        // applied in the next. For the URLs "default" and a picture, the first pass marks entry 0
        // local and starts fetching entry 1; the second restores entry 0 while entry 1 may still
        // be loading.
        if (entry.state == kFileSetUp || entry.state == kFileLoading) {
            mbPending = true;
        } else if (entry.state == kFileLocal && player) {
            // Recorded before the cursor changes, so that the destructor can reach the player if
            // it still exists.
            if (entry.kind >= 0)
                mCursorOwner = player->CursorOwner();
            if (entry.kind < 0) {
                mfReport(t.getReporter(), "Cursor type %s does not exist", mfTypeText(index));
                entry.state = kFileUnusable;
            } else if (entry.localFile == "default") {
                if (!player->RestoreCursor(NavCursorMode(entry.kind)))
                    mfReport(mpTraversalReporter, "Can not restore cursor %s", mfTypeText(index));
                entry.state = kFileProcessed;
            } else {
                if (!player->DefineCursor(NavCursorMode(entry.kind), entry.localFile))
                    mfReport(mpTraversalReporter, "Can not load cursor with url %s",
                             mfUrlText(index));
                // Set even when DefineCursor fails, so the error is not repeated on each
                // traversal.
                entry.state = kFileProcessed;
            }
        }
    }
    if (mbPending)
        Load(t);
    return 1;
}

bool SnCursor::mfAdvance()
{
    return !mEntries.empty() && NextUrlIndex(mnCurrentEntry, mEntries.rbegin()->first + 1);
}

// The cursors' road: unlike the other loading nodes, every entry is a cursor of its own, fetched
// one after another; a failed entry says its own reason and the next one follows.
class SnCursor::UrlLoad final : public GUrlLoad {
public:
    // Built anew for each Load call; the references to the node's file and index carry the run
    // from one traversal to the next.
    UrlLoad(SnCursor& node, GTraversal& t)
        : GUrlLoad(node.mFileRef, node.mnCurrentEntry, int(node.mEntries.size()), t.requestsStarted,
                   t.getReporter()),
          node(node), t(t)
    {
        kind = "Cursor";
        alternatives = false;
        countedWaits = kCountLoading;
    }

private:
    SnCursorEntry* Current()
    {
        auto current = node.mEntries.find(node.mnCurrentEntry);
        return current == node.mEntries.end() ? nullptr : &current->second;
    }
    // Moves to the next entry and on with state 0, letting go of the fetched file so that its
    // state is not taken for the next entry's; or ends the run at the last one.
    int Advance()
    {
        if (!node.mfAdvance()) {
            Finish(0);
            return ref.state;
        }
        ref.Release(true);
        return kFileSetUp;
    }
    int SetUp() override
    {
        // Entries fetched, applied or failed already, and "default" ones, are passed over.
        for (SnCursorEntry* entry = Current(); entry; entry = Current()) {
            if (entry->state == kFileSetUp && !IsDefault(entry->url))
                return Fetch(*entry);
            if (entry->state == kFileSetUp) {
                entry->state = kFileLocal;
                entry->localFile = "default";
            }
            if (!node.mfAdvance())
                break;
        }
        Finish(0);
        return kFileSetUp;
    }
    int Fetch(const SnCursorEntry& entry)
    {
        if (ref.baseUrl.isEmpty())
            ref.baseUrl = t.GetHomeUrl();
        Poco::Timestamp stamp(0);
        const GString referrer = t.GetUrl(stamp);
        GPlayer* player = GPlayer::From(t.player);
        GFile* world = player ? player->currentFile : nullptr;
        // kFileSetUp: the workers are busy, a later traversal tries again.
        return ref.Load(ref.baseUrl, entry.url, referrer, "CursorNode", kFileReportErrors, player,
                        node.mnCurrentEntry, stamp, player ? t.getReporter() : nullptr, world);
    }
    void Waiting(int state) override
    {
        GUrlLoad::Waiting(state);
        // A wait in another state, such as busy workers, leaves the entry at kFileSetUp, so SetUp
        // can pick it up again.
        if (SnCursorEntry* entry = state == kFileLoading ? Current() : nullptr)
            entry->state = kFileLoading;
    }
    int UseFile() override
    {
        if (SnCursorEntry* entry = Current()) {
            entry->state = kFileLocal;
            // The path must be copied before Advance, which releases the fetched file.
            entry->localFile = ref.GetLocalFile();
        }
        return Advance();
    }
    void Failed() override
    {
        if (SnCursorEntry* entry = Current()) {
            entry->state = kFileFailed;
            node.mfReport(node.mpTraversalReporter, "Can not load cursor with url %s",
                          node.mfUrlText(node.mnCurrentEntry));
        }
        // Advance moves mnCurrentEntry, so it follows the report. The state is stored after the
        // file is released; at the last entry, next is the state already there.
        const int next = Advance();
        ref.state = next;
    }
    void Cancelled() override { Finish(0); }
    int Processed() override
    {
        Finish(0);
        return kFileProcessed;
    }

    SnCursor& node;
    GTraversal& t;
};

int SnCursor::Load(GTraversal& t)
{
    return UrlLoad(*this, t).Run();
}

int SnCursor::OnFieldChanged(SnField* field)
{
    // Until the first traversal builds the table from both lists, a half-filled pair of lists
    // would build entries with the wrong kinds.
    if ((field != &CursorURL && field != &CursorType) || mbBuildEntries)
        return 1;
    // The lists may be set one after the other. With two entries, CursorURL growing to 3 alone
    // leaves common at 2; entry 2 is added once CursorType has 3 as well.
    const int common = std::min(CursorURL.getNum(), CursorType.getNum());
    for (auto& [index, entry] : mEntries) {
        if (index >= common)
            break;
        const int kind = LookUpKind(CursorType[index].getString());
        const bool sameUrl = entry.url == CursorURL[index];
        if (!sameUrl && kind == entry.kind) {
            // The run restarts at 0 and SetUp passes over finished entries: if only entry 1 of
            // three finished ones changed, entry 0 is skipped and 1 is fetched.
            mnCurrentEntry = 0;
            mFileRef.Release(true);
            mFileRef.state = kFileSetUp;
            entry.localFile = "";
            entry.state = kFileSetUp;
            entry.url = CursorURL[index];
        } else if (kind != entry.kind) {
            // A new kind is not taken over: the entry keeps its old kind and URL, so the
            // destructor still restores the cursor that was replaced.
            if (mpTraversalReporter)
                mpTraversalReporter->Warning("Detected cursor change without reset to default "
                                             "cursor! Please set back to default");
        }
    }
    for (int i = int(mEntries.size()); i < common; ++i)
        mEntries.emplace(
            i, SnCursorEntry {0, GString(), CursorURL[i], LookUpKind(CursorType[i].getString())});
    return 1;
}
