#pragma once
// SnCursor: the extension node "Cursor", with which a world replaces the window's cursors: each
// CursorURL entry names an image (or "default" for the built-in cursor) for the cursor kind named
// by the CursorType entry of the same index. The images are fetched and applied while traversals
// pass the node; what the node replaced is restored when it goes.

#include <map>
#include <memory>

#include "base/GString.h"
#include "resources/GFileRef.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNodeMetadata.h"

class GPlayer;
class GReporter;

struct SnCursorEntry {
    // kFileSetUp waiting for its file, kFileLoading being fetched, kFileLocal file present,
    // kFileProcessed applied, kFileFailed fetch failed, kFileUnusable cursor kind not in the table.
    int state = kFileSetUp;
    GString localFile;
    GString url;
    int kind = -1;
};

class SnCursor : public SnNodeMetadata {
    SN_NODE_DECLARE(SnCursor);

public:
    SnCursor();
    ~SnCursor() override;

    using SnNodeMetadata::Do;
    // Applies fetched entries and keeps fetching; 0 for empty or unequal lists, else 1.
    int Do(GTraversal& t) override;
    // Fetches the image of each waiting entry in turn; answers 0.
    int Load(GTraversal& t);
    int OnFieldChanged(SnField* field) override;

    // The cursor kind of a name of the table; -1 for any other name.
    static int LookUpKind(const char* name);
    const std::map<int, SnCursorEntry>& GetEntries() const { return mEntries; }

    SnMFString CursorURL;
    SnMFString CursorType;

private:
    class UrlLoad;

    // Moves to the next entry; false at the last one.
    bool mfAdvance();
    void mfReport(GReporter* reporter, const char* format, const char* text);
    // The list text of index, or the entry's own URL once the list has become shorter.
    const char* mfUrlText(int index);
    const char* mfTypeText(int index);

    bool mbBuildEntries = true;
    bool mbPending = true;
    std::map<int, SnCursorEntry> mEntries;
    GFileRef mFileRef;
    int mnCurrentEntry = 0;
    GReporter* mpTraversalReporter = nullptr;
    // The player whose cursors the node replaced, while that player and its world last.
    std::weak_ptr<GPlayer*> mCursorOwner;
};
