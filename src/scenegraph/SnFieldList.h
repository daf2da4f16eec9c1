#pragma once
// SnFieldList: an owned list of field objects (the interface fields that prototypes and Script
// nodes keep).

#include "base/SnPList.h"

class SnField;

class SnFieldList : public SnPList {
public:
    SnFieldList() = default;
    ~SnFieldList();
    SnFieldList(const SnFieldList&) = delete;
    SnFieldList& operator=(const SnFieldList&) = delete;

    SnField* get(int i) const { return static_cast<SnField*>((*this)[i]); }
    // Deletes the fields from the last to the first and empties the list.
    void DeleteFields();
};
