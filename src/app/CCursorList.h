#pragma once
// CCursor and CCursorList: the window's cursors, one per cursor kind. The defaults come from the
// cursor files of the application's resource folder and from the GUI library's stock cursors;
// the current list starts as a copy of the defaults and a world may override any kind with an
// image file or the blank cursor.

#include <deque>

#include <wx/cursor.h>
#include <wx/string.h>

#include "app/CRefCountedObjectST.h"
#include "app/NavCursorMode.h"

class CCursor : public CRefCountedObjectST {
public:
    // Loads any image file the GUI library reads; a hot spot of 0 or more replaces the file's.
    bool LoadFromFile(const wxString& path, int hotSpotX, int hotSpotY);

    wxCursor mCursor;
};

// A counted holder of a CCursor.
class CCursorRef {
public:
    CCursorRef() = default;
    explicit CCursorRef(CCursor* cursor) : p(cursor)
    {
        if (p)
            p->AddRef();
    }
    CCursorRef(const CCursorRef& other) : CCursorRef(other.p) { }
    CCursorRef& operator=(const CCursorRef& other)
    {
        CCursorRef copy(other);
        std::swap(p, copy.p);
        return *this;
    }
    ~CCursorRef()
    {
        if (p)
            p->Release();
    }
    CCursor* get() const { return p; }
    explicit operator bool() const { return p != nullptr; }

private:
    CCursor* p = nullptr;
};

class CCursorList {
public:
    // Loads every default from folder and makes them current; true when every default loaded.
    bool Init(const wxString& folder);
    // The current cursor of a kind; null outside the list or for an empty entry.
    const wxCursor* getCursor(NavCursorMode mode) const;
    bool RestoreCursor(NavCursorMode mode);
    // The current list becomes a copy of the defaults; answers its length.
    int RestoreAllCursors();
    bool OverrideCursor(NavCursorMode mode, const wxString& path, int hotSpotX, int hotSpotY);
    bool OverrideCursorWithEmptyOne(NavCursorMode mode);
    int GetNumCursors() const { return int(mCurrentCursors.size()); }

    bool mfLoadDefaultCursor(NavCursorMode mode, const char* name, const wxString& folder);
    bool mfLoadDefaultStockCursor(NavCursorMode mode, wxStockCursor stockId);
    bool mfLoadAllDefaultCursors(const wxString& folder);

private:
    bool mfInRange(NavCursorMode mode) const
    {
        return mode >= 0 && size_t(mode) < mCurrentCursors.size();
    }
    bool mfSetDefault(NavCursorMode mode, CCursor* cursor);

    std::deque<CCursorRef> mDefaultCursors;
    std::deque<CCursorRef> mCurrentCursors;
    CCursorRef mpEmptyCursor;
};
