#pragma once
// Records the events that fields send, in order, as "name=value" words.

#include <string>

#include "base/GString.h"
#include "scenegraph/SnConnectionBase.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnNode.h"

class EventLog {
public:
    // Every later send of the field is recorded; the field owns the connection.
    void watch(SnField* field) { field->addConnection(new Entry(this), false); }
    void watch(SnNode* node, std::initializer_list<const char*> names)
    {
        for (const char* name : names)
            watch(node->getField(name));
    }
    // The words recorded since the last take, separated by blanks.
    std::string take()
    {
        std::string s;
        s.swap(text);
        return s;
    }

private:
    class Entry : public SnConnectionBase {
    public:
        explicit Entry(EventLog* l) : log(l) { }
        int OnTrigger(SnField* source) override
        {
            SnNode* node = source->getOwner();
            GString value;
            source->get(value);
            if (!log->text.empty())
                log->text += ' ';
            log->text += node ? node->getFieldName(node->getFieldIndex(source)).getString() : "?";
            log->text += '=';
            log->text += value.getString();
            return 0;
        }
        using SnConnectionBase::OnTrigger;

    private:
        EventLog* log;
    };

    std::string text;
};
