#pragma once
// VsStatement: the statements a function body is made of; VsStatementList: an owning list of
// them. Executing a statement answers a completion code that tells the enclosing statements how
// to go on.

#include <cstddef>

#include "script/VsRunGuard.h"

struct VsContext;

enum VsCompletion {
    VsNormal = 0,
    VsBreakCode = 1,
    VsContinueCode = 2,
    VsReturnCode = 3,
    VsStopCode = 4  // the run budget ran out or the stack is exhausted: leave everything
};

class VsStatement {
public:
    virtual ~VsStatement() = default;
    virtual int execute(VsContext* ctx) = 0;
    // Gives up the holder's claim: statements are deleted, counted expressions dereferenced.
    virtual void release() { delete this; }
};

class VsStatementList {
public:
    VsStatementList() = default;
    ~VsStatementList();
    VsStatementList(const VsStatementList&) = delete;
    VsStatementList& operator=(const VsStatementList&) = delete;

    // Takes over the statement (the caller's claim passes to the list); null is kept as a no-op.
    void append(VsStatement* statement);
    int getLength() const { return count; }
    VsStatement* operator[](int i) const { return items[i]; }

    // Runs the statements in order up to the first that answers a code other than 0.
    int execute(VsContext* ctx) const
    {
        for (int i = 0; i < count; i++)
            if (VsStatement* s = items[i]) {
                if (const int code = s->execute(ctx))
                    return code;
                // A budget spent inside the statement ends the whole call.
                if (VsRunGuard::stopped())
                    return VsStopCode;
            }
        return VsNormal;
    }

private:
    VsStatement** items = nullptr;
    int count = 0;
    int capacity = 0;
};
