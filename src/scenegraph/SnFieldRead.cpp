// Reading field values, node bodies and interface declarations in the classic encoding.

#include <memory>

#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnIsFieldConnection.h"
#include "scenegraph/SnKeyword.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnParser.h"
#include "scenegraph/SnProto.h"
#include "scenegraph/SnProtoConnection.h"
#include "scenegraph/SnReadError.h"
#include "scenegraph/SnTextParser.h"

bool SnIsFieldConnection::read(SnTextParser* parser, const GName& target)
{
    node = SnNode::readReference(parser);
    if (!node)
        return false;
    char c;
    if (!parser->read(c) || c != '.') {
        parser->putBack(c);
        SnReadError::post(parser, SnReadErrorSyntax,
                          "Couldn't read = field target connection for field \"%s\"",
                          target.getString());
        return false;
    }
    if (!parser->read(fieldName, true)) {
        SnReadError::post(parser, SnReadErrorSyntax,
                          "Couldn't read = field target connection for field \"%s\"",
                          target.getString());
        return false;
    }
    return true;
}

// A field's IS link inside a PROTO body: the interface entry must exist and its type match the
// field's. Fields and exposed fields take their value from the instance (a value link on the
// field); exposed fields and events are also linked for events by the PROTO. Errors are
// reported and the link skipped; reading goes on.
static bool readFieldIs(SnTextParser* parser, SnField* field, const GName& fieldName,
                        const GName& name)
{
    SnProto* proto = parser->proto;
    const int index = proto->getInterface().getFieldIndex(name.getString());
    if (index < 0) {
        SnReadError::post(parser, SnReadErrorSyntax, "%s IS %s ,no such Event in PROTO interface",
                          fieldName.getString(), name.getString());
        return true;
    }
    const SnFieldEntry* entry = proto->getInterface().getEntry(index);
    if (!entry->matchFieldType(field)) {
        SnReadError::post(parser, SnReadErrorTypeMismatch, "%s IS %s ,type mismatch ",
                          fieldName.getString(), name.getString());
        return true;
    }
    SnNode* node = field->getOwner();
    if (entry->kind == SnFieldKindField || entry->kind == SnFieldKindExposedField) {
        auto* link = new SnProtoIsConnection;
        link->proto = proto;
        link->interfaceIndex = index;
        field->addConnection(link, false);
        if (node)
            node->setFlags(SnNode::copyOnInstance);
    }
    if (entry->kind != SnFieldKindField && node)
        proto->DoIs(parser, node, field, fieldName, name);
    return true;
}

namespace {

// What a field's value stands in for after its name, when it is not a plain value: "=" and a
// reference, or "IS" and an interface name. Kept apart from the value's road, which every field
// read takes. Answers 1 or 0 for a link read or refused, -1 for a word that is not IS (put back:
// the value follows).
__attribute__((noinline)) int readLink(SnField* field, SnTextParser* parser, const GName& fieldName,
                                       bool wasDefault, char c)
{
    if (c == '=') {
        parser->read(c);
        if (!wasDefault && !field->getConnections())
            field->setFlags(SnField::changed);
        auto* link = new SnIsFieldConnection;
        if (!link->read(parser, fieldName)) {
            delete link;
            SnReadError::post(parser, SnReadErrorSyntax,
                              "Couldn't read = field connection for field \"%s\"",
                              fieldName.getString());
            return 0;
        }
        field->addConnection(link, false);
        link->addFromConnection(field);
        return 1;
    }
    GName word;
    parser->read(word, true);
    if (word == SnKeyword::is) {
        if (!wasDefault && !field->getConnections())
            field->setFlags(SnField::changed);
        GName name;
        if (!parser->read(name, true)) {
            SnReadError::post(parser, SnReadErrorSyntax,
                              "Couldn't read IS source field/event field \"%s\"",
                              fieldName.getString());
            return 0;
        }
        if (!parser->proto) {
            SnReadError::post(parser, SnReadErrorSyntax,
                              "%s IS %s only allowed in PROTO definition", fieldName.getString(),
                              name.getString());
            return 1;
        }
        return readFieldIs(parser, field, fieldName, name) ? 1 : 0;
    }
    if (!word.isEmpty())
        parser->putBack(word.getString());
    return -1;
}

__attribute__((noinline)) bool valueFailed(SnTextParser* parser, const GName& fieldName)
{
    SnReadError::post(parser, SnReadErrorSyntax, "Couldn't read value for field \"%s\"",
                      fieldName.getString());
    return false;
}

}  // namespace

bool SnField::read(SnTextParser* parser, const GName& fieldName)
{
    // A field named twice, a value and a link in either order, is marked changed: a prototype
    // instance that takes its defaults after its read then keeps the value read.
    const bool wasDefault = isDefaultValue();
    setDefault(false);
    char c;
    if (!parser->peek(c))
        return false;
    // A word seen in place that is not IS is left where it stands for the value's reader (a
    // node's type, FALSE), which then takes the name already looked up.
    if (c == '=' || ((c == 'I' || c == 'F') && !parser->nextNameIsNoneOf(&SnKeyword::is, 1))) {
        const int link = readLink(this, parser, fieldName, wasDefault, c);
        if (link >= 0)
            return link != 0;
    }
    if (!readValue(parser))
        return valueFailed(parser, fieldName);
    if (getConnections())
        setFlags(changed);
    return true;
}

namespace {

// A listed name whose entry is an event, or that the node keeps no field for: inside a PROTO
// body the name is linked, elsewhere it is refused.
__attribute__((noinline)) bool readListedEvent(SnTextParser* parser, SnNode* node,
                                               const GName& name, int index, SnFieldType kind,
                                               SnField* field)
{
    if (parser->proto)
        return parser->proto->readEventTranslation(parser, node, name, index) != 0;
    if (!field) {
        SnReadError::post(parser, SnReadErrorFieldOrEvent, "%s::Can not read event field %s",
                          node ? node->GetType() : "", name.getString());
        return false;
    }
    if (kind == SnFieldKindEventInHandler)
        return false;
    return field->read(parser, name);
}

// A name the table does not list: an event the node answers to by that name is linked inside a
// PROTO body and reported elsewhere; any other name is not the node's.
__attribute__((noinline)) bool readUnlisted(const SnFieldData& table, SnTextParser* parser,
                                            SnNode* node, const GName& name, bool& found)
{
    const char* text = name.getString();
    if (table.getEventInIndex(node, text, false) < 0 &&
        table.getEventOutIndex(node, text, false) < 0)
        return true;
    found = true;
    if (parser->proto) {
        int index = table.getEventInIndex(node, text, false);
        if (index < 0)
            index = table.getEventOutIndex(node, text, false);
        return parser->proto->readEventTranslation(parser, node, name, index) != 0;
    }
    SnReadError::post(parser, SnReadErrorFieldOrEvent,
                      "%s::Can not read event field %s outside PROTO ", node ? node->GetType() : "",
                      text);
    return true;
}

}  // namespace

bool SnFieldData::read(SnTextParser* parser, SnNode* node, bool strict)
{
    if (getNumFields() == 0)
        return true;
    int next = 0;  // where the search for the next name begins
    for (;;) {
        GName word;
        if (!parser->read(word, true))
            return true;
        // A statement's word is a statement, even where an entry bears it; where none does it is
        // asked only of a word no entry bears.
        if (statementNames && SnNode::isRouteOrProto(word)) {
            if (!SnNode::readRouteOrProto(parser, word))
                return false;
            continue;
        }
        // Most words name a field the node keeps: its value is read here, without the look-up
        // by name that other readers call. Bodies mostly name fields in the order they are
        // declared, so the search begins after the field named last (from the first where a
        // name repeats, as the first entry of the name is the one read).
        const int n = getNumFields();
        if (repeatedNames)
            next = 0;
        const int start = next < n ? next : 0;
        int i = start;
        while (i < n && entries[i]->name != word)
            i++;
        if (i == n) {
            i = 0;  // on from the first, up to where the search began
            while (i < start && entries[i]->name != word)
                i++;
            if (i == start)
                i = n;
        }
        if (i < n) {
            next = i + 1;
            const SnFieldEntry& e = *entries[i];
            SnField* field = node ? node->getField(i) : nullptr;  // instances keep their own
            const bool ok = __builtin_expect(e.kind < SnFieldKindEventIn && field != nullptr, 1)
                ? field->read(parser, word)
                : readListedEvent(parser, node, word, i, e.kind, field);
            if (!ok)
                return false;
            continue;
        }
        if (SnNode::isRouteOrProto(word)) {
            if (!SnNode::readRouteOrProto(parser, word))
                return false;
            continue;
        }
        bool found = false;
        if (!readUnlisted(*this, parser, node, word, found))
            return false;
        if (found)
            continue;
        if (strict) {
            SnReadError::post(parser, SnReadErrorFieldOrEvent, "Unknown field \"%s\" for a %s node",
                              word.getString(), node ? node->GetType() : "");
            return false;
        }
        parser->putBack(word.getString());
        return true;
    }
}

bool SnFieldData::read(SnTextParser* parser, SnNode* node, const GName& name, bool& found)
{
    const int n = getNumFields();
    for (int i = 0; i < n; i++) {
        const SnFieldEntry& e = *entries[i];
        if (e.name != name)
            continue;
        found = true;
        SnField* field = node ? node->getField(i) : nullptr;  // instances keep their own
        if (__builtin_expect(e.kind < SnFieldKindEventIn && field != nullptr, 1))
            return field->read(parser, name);
        return readListedEvent(parser, node, name, i, e.kind, field);
    }
    return readUnlisted(*this, parser, node, name, found);
}

bool SnFieldData::declaresName(SnNode* node, const char* name) const
{
    const int existing = getFieldIndex(name);
    return (existing >= 0 && getField(node, (short)existing)) ||
        getEventInIndex(node, name, false) >= 0 || getEventOutIndex(node, name, false) >= 0;
}

bool SnFieldData::readInterfaceElement(SnTextParser* parser, bool discard, SnNode* node,
                                       bool withValue)
{
    GName kindWord, typeName, fieldName;
    if (!parser->read(kindWord, true) || !parser->read(typeName, true) ||
        !parser->read(fieldName, true))
        return false;
    const char* defName = node ? node->getName().getString() : "";

    static const struct {
        const GName* word;
        SnFieldType kind;
    } kinds[] = {
        {&SnKeyword::eventIn, SnFieldKindEventIn},
        {&SnKeyword::inputOnly, SnFieldKindEventIn},
        {&SnKeyword::eventOut, SnFieldKindEventOut},
        {&SnKeyword::outputOnly, SnFieldKindEventOut},
        {&SnKeyword::field, SnFieldKindField},
        {&SnKeyword::initializeOnly, SnFieldKindField},
        {&SnKeyword::exposedField, SnFieldKindExposedField},
        {&SnKeyword::inputOutput, SnFieldKindExposedField},
    };
    int kind = -1;
    for (const auto& k : kinds)
        if (*k.word == kindWord)
            kind = k.kind;
    if (kind < 0) {
        SnReadError::post(parser, SnReadErrorFieldOrEvent,
                          "%s : Unknown event/field type \"%s\" for \"%s\"", defName,
                          kindWord.getString(), fieldName.getString());
        return false;
    }

    // The carrier of the type lives for this declaration only.
    std::unique_ptr<SnField> carrier(parser->createField(typeName));
    if (!carrier) {
        SnReadError::post(parser, SnReadErrorFieldOrEvent,
                          "%s : Unknown field type \"%s\" for \"%s\"", defName,
                          typeName.getString(), fieldName.getString());
        return false;
    }

    // A name the node already has, as a field or an event, is refused with a message.
    const auto refuseClash = [&] {
        if (!declaresName(node, fieldName.getString()))
            return false;
        SnReadError::post(parser, SnReadErrorFieldOrEvent,
                          "%s : %s %s %s , event/field with this name already defined", defName,
                          kindWord.getString(), typeName.getString(), fieldName.getString());
        return true;
    };

    if (parser->proto) {
        GName word;
        if (parser->read(word, true)) {
            if (word == SnKeyword::is) {
                GName name;
                if (!parser->read(name, true)) {
                    SnReadError::post(parser, SnReadErrorSyntax,
                                      "Couldn't read IS source field/event field \"%s\"",
                                      fieldName.getString());
                    return false;
                }
                if (!discard) {
                    // A linked declaration clashes as an unlinked one does.
                    if (refuseClash())
                        return false;
                    auto* e = new SnFieldEntry;
                    e->name = fieldName;
                    e->type = carrier->Id().get();
                    e->kind = (SnFieldType)kind;
                    e->valueClass = carrier->getFieldType();
                    addField(e);
                }
                if (node)
                    parser->proto->DoIs(parser, node, nullptr, fieldName, name);
                return true;
            }
            parser->putBack(word.getString());
        }
    }

    std::unique_ptr<SnField> value;
    if (withValue && (kind == SnFieldKindField || kind == SnFieldKindExposedField)) {
        value.reset(parser->createField(typeName));
        if (value)
            value->read(parser, fieldName);
    }
    if (discard)
        return true;

    if (refuseClash())
        return false;

    auto* e = new SnFieldEntry;
    e->name = fieldName;
    e->type = carrier->Id().get();
    e->kind = (SnFieldType)kind;
    e->valueClass = carrier->getFieldType();
    e->defaultValue = value.release();
    e->flags = 0;
    addField(e);
    return true;
}

bool SnFieldData::readProtoInterface(SnTextParser* parser, SnNode* proto, bool external)
{
    char c;
    if (!parser->read(c) || c != '[') {
        parser->putBack(c);
        return false;
    }
    if (!parser->read(c))
        return false;
    if (c == ']')
        return true;
    parser->putBack(c);
    // A second reading of an interface leaves the first in place.
    const bool discard =
        (proto && (proto->getFlags() & SnNode::interfaceFixed)) || getNumFields() > 0;
    for (;;) {
        if (!readInterfaceElement(parser, discard, proto, !external))
            return false;
        if (!parser->read(c))
            return false;
        if (c == ']')
            return true;
        parser->putBack(c);
    }
}

bool SnFieldData::readScriptInterface(SnTextParser* parser, SnNode* node)
{
    char c;
    if (parser->read(c)) {
        parser->putBack(c);
        if (c == '}')
            return true;
    }
    for (;;) {
        GName word;
        if (!parser->read(word, true))
            return false;
        if (SnNode::isRouteOrProto(word)) {
            if (!SnNode::readRouteOrProto(parser, word))
                return false;
        } else if (getFieldIndex(word.getString()) >= 0) {
            bool found = false;
            if (!read(parser, node, word, found))
                return false;
        } else {
            parser->putBack(word.getString());
            if (!readInterfaceElement(parser, false, node, true))
                return false;
        }
        if (!parser->read(c))
            return false;
        parser->putBack(c);
        if (c == '}')
            return true;
    }
}
