#pragma once
// SnMFScriptValue: the list field under a script Array, whose elements are script values of any
// kind. It exists only for scripts: it has no field type code, and reading or writing it as scene
// text always fails.

#include <vector>

#include "scenegraph/SnMField.h"
#include "script/VsValue.h"

class SnMFScriptValue : public SnMField {
    RT_DECLARE_TYPE(SnMFScriptValue);

public:
    explicit SnMFScriptValue(int n = 0) : values(size_t(n > 0 ? n : 0)) { }

    SnFieldClass getSFFieldType() const override { return SnNoFieldClass; }
    SnFieldClass getFieldType() const override { return SnNoFieldClass; }
    using SnMField::operator=;
    // Copies the other list's values (objects are shared), clears the default flag, notifies.
    SnField& operator=(const SnField& other) override;

    // Resizing keeps the values below n; new ones are undefined; 0 frees the storage.
    void makeRoom(int n, bool init) override;
    void makeRoomExpand(int n, bool init, bool trim) override { makeRoom(n, init); }
    void allocValues(int n, bool init) override { makeRoom(n, init); }
    int getNum() const override { return int(values.size()); }
    int getMaxNum() const override { return int(values.capacity()); }

    bool read1Value(SnTextParser*, int) override { return false; }
    int io1Value(AStream&, int) override { return -1; }
    int set(SnSField*) override { return 0; }
    int set1(int, SnSField*) override { return 0; }
    SnSField* get1Field(int) override { return nullptr; }

    VsValue& operator[](int i) { return values[size_t(i)]; }
    const VsValue& operator[](int i) const { return values[size_t(i)]; }

private:
    std::vector<VsValue> values;
};
