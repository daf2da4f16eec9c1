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

bool SnField::read(SnTextParser* parser, const GName& fieldName)
{
    // A field named twice, a value and a link in either order, is marked changed: a prototype
    // instance that takes its defaults after its read then keeps the value read.
    const bool wasDefault = isDefaultValue();
    setDefault(false);
    char c;
    if (!parser->peek(c))
        return false;
    if (c == '=') {
        if (!wasDefault && !getConnections())
            setFlags(changed);
        parser->read(c);
        auto* link = new SnIsFieldConnection;
        if (!link->read(parser, fieldName)) {
            delete link;
            SnReadError::post(parser, SnReadErrorSyntax,
                              "Couldn't read = field connection for field \"%s\"",
                              fieldName.getString());
            return false;
        }
        addConnection(link, false);
        link->addFromConnection(this);
        return true;
    }
    // A word seen in place that is not IS is left where it stands for the value's reader (a
    // node's type, FALSE), which then takes the name already looked up.
    if ((c == 'I' || c == 'F') && !parser->nextNameIsNoneOf(&SnKeyword::is, 1)) {
        GName word;
        parser->read(word, true);
        if (word == SnKeyword::is) {
            if (!wasDefault && !getConnections())
                setFlags(changed);
            GName name;
            if (!parser->read(name, true)) {
                SnReadError::post(parser, SnReadErrorSyntax,
                                  "Couldn't read IS source field/event field \"%s\"",
                                  fieldName.getString());
                return false;
            }
            if (!parser->proto) {
                SnReadError::post(parser, SnReadErrorSyntax,
                                  "%s IS %s only allowed in PROTO definition",
                                  fieldName.getString(), name.getString());
                return true;
            }
            return readFieldIs(parser, this, fieldName, name);
        }
        if (!word.isEmpty())
            parser->putBack(word.getString());
    }
    if (!readValue(parser)) {
        SnReadError::post(parser, SnReadErrorSyntax, "Couldn't read value for field \"%s\"",
                          fieldName.getString());
        return false;
    }
    if (getConnections())
        setFlags(changed);
    return true;
}

bool SnFieldData::read(SnTextParser* parser, SnNode* node, bool strict)
{
    if (getNumFields() == 0)
        return true;
    for (;;) {
        GName word;
        if (!parser->read(word, true))
            return true;
        if (SnNode::isRouteOrProto(word)) {
            if (!SnNode::readRouteOrProto(parser, word))
                return false;
            continue;
        }
        bool found = false;
        if (!read(parser, node, word, found))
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
    for (int i = 0; i < getNumFields(); i++) {
        const SnFieldEntry& e = *entries[i];
        if (e.name != name)
            continue;
        found = true;
        SnField* field = node ? node->getField(i) : nullptr;  // instances keep their own
        if (e.kind >= SnFieldKindEventIn || !field) {
            if (parser->proto)
                return parser->proto->readEventTranslation(parser, node, name, i) != 0;
            if (!field) {
                SnReadError::post(parser, SnReadErrorFieldOrEvent,
                                  "%s::Can not read event field %s", node ? node->GetType() : "",
                                  name.getString());
                return false;
            }
            if (e.kind == SnFieldKindEventInHandler)
                return false;
        }
        return field->read(parser, name);
    }
    const char* text = name.getString();
    if (getEventInIndex(node, text, false) < 0 && getEventOutIndex(node, text, false) < 0)
        return true;
    found = true;
    if (parser->proto) {
        int index = getEventInIndex(node, text, false);
        if (index < 0)
            index = getEventOutIndex(node, text, false);
        return parser->proto->readEventTranslation(parser, node, name, index) != 0;
    }
    SnReadError::post(parser, SnReadErrorFieldOrEvent,
                      "%s::Can not read event field %s outside PROTO ", node ? node->GetType() : "",
                      text);
    return true;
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
