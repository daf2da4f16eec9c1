#pragma once
// SnFieldList: an owned list of field objects (the interface fields that prototypes and Script
// nodes keep).

#include <cstddef>

#include "base/SnPList.h"

class SnField;
class SnFieldData;
class SnNode;

class SnFieldList : public SnPList {
public:
    SnFieldList() = default;
    ~SnFieldList();
    SnFieldList(const SnFieldList&) = delete;
    SnFieldList& operator=(const SnFieldList&) = delete;

    SnField* get(int i) const { return static_cast<SnField*>((*this)[i]); }
    // Deletes the fields from the last to the first and empties the list.
    void DeleteFields();
    // Replaces the fields by one of each entry of the table, holding the entry's default and
    // owned by owner (a hole for a type without a class, so indexes stay those of the table).
    // They are built in one allocation where every type can be built in place.
    void makeFields(const SnFieldData& table, SnNode* owner);
    // The field at index of a node's own table, made on first use: the entry's read default is
    // taken over, else a new field of the entry's type (none for a type without a class, so
    // indexes stay those of the table), owned by owner.
    SnField* adopt(SnFieldData& table, SnNode* owner, int index);

private:
    char* block = nullptr;  // the storage of the fields made together, if any
    size_t blockSize = 0;
};
