/*
 * Keeps two lists of counted cursors indexed by cursor kind: the defaults, read from a fixed table
 * of files and stock cursors, and the ones in use. Init must run first, because until the current
 * list is filled the methods that take a kind refuse it as out of range. An override replaces one
 * holder in the current list and leaves the default alone, so a restore needs no file. Both lists
 * may hold the same cursor object, kept alive by its reference count.
 */
#include "app/CCursorList.h"

#include <wx/image.h>

namespace {

// One default cursor: a file of the resource folder, or a stock cursor when name is null.
struct DefaultCursor {
    // Place of the cursor in both lists.
    int32_t kind;
    // File name without folder and extension: "walk" is read from folder + "/walk.cur".
    const char* name;
    // Read only when name is null; the file entries fill it with wxCURSOR_NONE.
    wxStockCursor stock;
};

// In load order. Kinds 3, 37 and 38 have no cursor.
constexpr DefaultCursor kDefaults[] = {
    {0, nullptr, wxCURSOR_ARROW},
    {4, "walk", wxCURSOR_NONE},
    {5, "slide", wxCURSOR_NONE},
    {6, "rotate", wxCURSOR_NONE},
    {7, "examine", wxCURSOR_NONE},
    {8, "fly", wxCURSOR_NONE},
    {10, "walk-rot", wxCURSOR_NONE},
    {11, "walk-slide", wxCURSOR_NONE},
    {12, "zoom", wxCURSOR_NONE},
    {14, "slide-rot", wxCURSOR_NONE},
    {13, "rot-slide", wxCURSOR_NONE},
    {15, "exa-slide", wxCURSOR_NONE},
    {18, "jump-to", wxCURSOR_NONE},
    {19, "follow", wxCURSOR_NONE},
    {21, nullptr, wxCURSOR_HAND},
    {22, nullptr, wxCURSOR_HAND},
    {23, nullptr, wxCURSOR_HAND},
    {24, nullptr, wxCURSOR_HAND},
    {25, nullptr, wxCURSOR_HAND},
    {26, nullptr, wxCURSOR_HAND},
    {27, nullptr, wxCURSOR_HAND},
    {28, nullptr, wxCURSOR_HAND},
    {9, "pan", wxCURSOR_NONE},
    {16, "move", wxCURSOR_NONE},
    {17, "game", wxCURSOR_NONE},
    {2, "no-cursor", wxCURSOR_NONE},
    {1, nullptr, wxCURSOR_NO_ENTRY},
    {20, "unknown", wxCURSOR_NONE},
    {29, nullptr, wxCURSOR_ARROW},
    {30, nullptr, wxCURSOR_IBEAM},
    {31, nullptr, wxCURSOR_WAIT},
    {32, nullptr, wxCURSOR_CROSS},
    {33, nullptr, wxCURSOR_PENCIL},
    {34, nullptr, wxCURSOR_SIZING},
    {35, nullptr, wxCURSOR_SIZENWSE},
    {36, nullptr, wxCURSOR_SIZENESW},
    {39, nullptr, wxCURSOR_QUESTION_ARROW},
    {40, nullptr, wxCURSOR_NO_ENTRY},
    {41, nullptr, wxCURSOR_ARROWWAIT},
};

}  // namespace

bool CCursor::LoadFromFile(const wxString& path, int hotSpotX, int hotSpotY)
{
    // A missing file is an answer here, not a message box.
    wxLogNull quiet;
    wxImage image;
    // Index 0 takes the first image of a file that holds several. On failure mCursor keeps its old
    // value.
    if (!wxFileExists(path) || !image.LoadFile(path, wxBITMAP_TYPE_ANY, 0))
        return false;
    // A negative value leaves the file's own hot spot, for each coordinate separately. Both
    // options must be set before the cursor is built, since wxCursor reads them from the image.
    if (hotSpotX >= 0)
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_X, hotSpotX);
    if (hotSpotY >= 0)
        image.SetOption(wxIMAGE_OPTION_CUR_HOTSPOT_Y, hotSpotY);
    mCursor = wxCursor(image);
    return mCursor.IsOk();
}

bool CCursorList::Init(const wxString& folder)
{
    const bool all = mfLoadAllDefaultCursors(folder);
    // Runs even when some default failed, so the kinds that did load can be used.
    RestoreAllCursors();
    return all;
}

// The pointer leads into a counted object and holds no count itself: an override or restore of
// this kind may end its life, so fetch it again rather than keep it.
const wxCursor* CCursorList::getCursor(NavCursorMode mode) const
{
    if (!mfInRange(mode) || !mCurrentCursors[size_t(mode)])
        return nullptr;
    return &mCurrentCursors[size_t(mode)].get()->mCursor;
}

bool CCursorList::RestoreCursor(NavCursorMode mode)
{
    if (!mfInRange(mode))
        return false;
    // The range check on the current list covers this index too, as that list is a copy of the
    // defaults. An empty default, as for kind 3, is copied as well: the answer is true and the
    // kind has no cursor.
    mCurrentCursors[size_t(mode)] = mDefaultCursors[size_t(mode)];
    return true;
}

int CCursorList::RestoreAllCursors()
{
    // Copies the holders, not the cursors.
    mCurrentCursors.assign(mDefaultCursors.begin(), mDefaultCursors.end());
    return int(mCurrentCursors.size());
}

bool CCursorList::OverrideCursor(NavCursorMode mode, const wxString& path, int hotSpotX,
                                 int hotSpotY)
{
    if (!mfInRange(mode))
        return false;
    // Loaded into a fresh object, so a bad file leaves the current cursor in place and a default
    // that shares it is not changed.
    CCursorRef cursor(new CCursor);
    if (!cursor.get()->LoadFromFile(path, hotSpotX, hotSpotY))
        return false;
    mCurrentCursors[size_t(mode)] = cursor;
    return true;
}

bool CCursorList::OverrideCursorWithEmptyOne(NavCursorMode mode)
{
    if (!mfInRange(mode))
        return false;
    // The blank cursor is made at the first request and then shared by all kinds that are blanked.
    if (!mpEmptyCursor) {
        CCursorRef blank(new CCursor);
        blank.get()->mCursor = wxCursor(wxCURSOR_BLANK);
        if (!blank.get()->mCursor.IsOk())
            return false;
        mpEmptyCursor = blank;
    }
    mCurrentCursors[size_t(mode)] = mpEmptyCursor;
    return true;
}

bool CCursorList::mfSetDefault(NavCursorMode mode, CCursor* cursor)
{
    CCursorRef held(cursor);
    if (!cursor->mCursor.IsOk())
        return false;
    // Grows to kind + 1 and never shrinks; skipped kinds become empty holders. Kind 14 comes
    // before 13 in the table: it makes the length at least 15, and 13 then finds its place already
    // there.
    if (mDefaultCursors.size() < size_t(mode) + 1)
        mDefaultCursors.resize(size_t(mode) + 1);
    mDefaultCursors[size_t(mode)] = held;
    return true;
}

bool CCursorList::mfLoadDefaultCursor(NavCursorMode mode, const char* name, const wxString& folder)
{
    auto* cursor = new CCursor;
    // Keeps a count on the object while it loads and until the list has its own.
    CCursorRef held(cursor);
    if (!cursor->LoadFromFile(folder + "/" + name + ".cur", -1, -1))
        return false;
    return mfSetDefault(mode, cursor);
}

bool CCursorList::mfLoadDefaultStockCursor(NavCursorMode mode, wxStockCursor stockId)
{
    auto* cursor = new CCursor;
    CCursorRef held(cursor);
    cursor->mCursor = wxCursor(stockId);
    return mfSetDefault(mode, cursor);
}

bool CCursorList::mfLoadAllDefaultCursors(const wxString& folder)
{
    bool all = true;
    for (const DefaultCursor& entry : kDefaults) {
        const NavCursorMode mode {entry.kind};
        const bool loaded = entry.name ? mfLoadDefaultCursor(mode, entry.name, folder)
                                       : mfLoadDefaultStockCursor(mode, entry.stock);
        // Each entry has been tried before this line, so one failure turns the answer false
        // without stopping the rest.
        all = loaded && all;
    }
    return all;
}
