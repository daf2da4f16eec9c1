// GioTraversal: writing Script nodes with their own interface fields and inline code.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "base/AStream.h"
#include "io/GioTraversal.h"
#include "scenegraph/SnField.h"
#include "scenegraph/SnFieldData.h"
#include "scenegraph/SnFieldEntry.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnNode.h"
#include "scenegraph/SnSFNode.h"

// Writes a Script node in either encoding: its declared interface, its built-in fields and its
// inline code. DoScript drives the work: table entries below firstUserField are built-in and go
// through DoField, the rest through DoScriptInterface. Classic text holds the interface and then
// the built-in fields in one brace block. XML needs attributes before child elements, so the
// built-in fields are gone through twice, plain values first and node values after the interface,
// and DoCData writes a lone url string last.
int GioTraversal::DoCData(const char* text)
{
    if (!isWriting())
        return 0;
    // "]]>" inside the text would end the section early: it is split across two sections.
    std::string body(text ? text : "");
    // "a]]>b" becomes "a]]]]><![CDATA[>b", which a reader joins to the old text again. The
    // replacement is 15 characters long and itself contains "]]>", so the search steps over all of
    // it; otherwise it would match its own output without end.
    for (size_t at = 0; (at = body.find("]]>", at)) != std::string::npos; at += 15)
        body.replace(at, 3, "]]]]><![CDATA[>");
    stream->w("<![CDATA[");
    stream->wsep(body.c_str());
    stream->wsep("]]>");
    stream->SetNl();
    return 1;
}

int GioTraversal::DoScriptInterface(SnNode* node, int first)
{
    SnFieldData* data = node->getFieldData();
    std::vector<IsLink> links;  // XML: for the IS element after the fields
    for (int i = first; data && i < data->getNumFields(); i++) {
        SnFieldEntry* entry = data->getEntry(i);
        // Inside a PROTO body an interface field may be linked to the PROTO's interface.
        std::vector<IsLink> own;
        gatherIsLinks(node, i, own, nullptr);
        const bool linked = !own.empty();
        const bool event = entry->kind == SnFieldKindEventIn ||
            entry->kind == SnFieldKindEventOut || entry->kind == SnFieldKindEventInHandler;
        const bool nodeValued =
            entry->valueClass == SnSFNodeClass || entry->valueClass == SnMFNodeClass;
        if (!xmlEncoding) {
            stream->w(entry->getFieldType(x3d));
            stream->w(entry->getType());
            if (linked) {
                stream->w(entry->name.getString());
                stream->w("IS");
                stream->w(own[0].protoField.getString());
            } else if (event) {
                stream->w(entry->name.getString());
            } else if (!DoField(node, i, false)) {
                stream->w(entry->name.getString());
            }
            stream->SetNl();
            continue;
        }
        stream->BeginTagOpen("field", true);
        writeXMLAttribute("accessType", GString(entry->getFieldType(true)), '"');
        writeXMLAttribute("name", GString(entry->name.getString()), '"');
        writeXMLAttribute("type", GString(entry->getType()), '"');
        links.insert(links.end(), own.begin(), own.end());
        // Node values are child elements, so the start tag is closed before DoField; other values
        // are attributes and must be written while it is still open. Events and linked fields have
        // no value of their own.
        if (nodeValued) {
            stream->Sep('>');
            stream->SetNl();
            if (!event && !linked)
                DoField(node, i, true);
            stream->EndTag("field", true);
        } else {
            if (!event && !linked)
                DoField(node, i, true);
            stream->EndTagClose();
        }
        stream->SetNl();
    }
    if (xmlEncoding)
        writeIsElement(links);
    return 1;
}

int GioTraversal::DoScript(SnNode* node, int firstUserField)
{
    if (!isWriting())
        return 0;
    SnFieldData* data = node->getFieldData();
    // Clamped to the table: with 2 entries and firstUserField 3, the loops stop at 2. A node
    // without a table gives 0.
    const int builtIns = data ? std::min(firstUserField, data->getNumFields()) : 0;
    if (!xmlEncoding) {
        // Comes before the type keyword, as DEF does in the classic syntax. On 2 the node stands
        // as USE and needs no body.
        if (DoNodeDef(node, false) == 2)
            return 2;
        stream->tok(node->GetType());
        stream->BeginBlockTab();
        stream->SetNl();
        DoScriptInterface(node, firstUserField);
        for (int i = 0; i < builtIns; i++) {
            SnField* field = fieldAt(node, i);
            if (field && !field->isDefaultValue() && DoField(node, i, false))
                stream->SetNl();
        }
        stream->EndBlockTab();
        return 0;
    }
    stream->BeginTagOpen(node->GetType(), true);
    writeContainerField(node);
    if (DoNodeDef(node, false) == 2)
        return 2;
    auto* url = dynamic_cast<SnMFString*>(node->getField("url"));
    // A single url string goes into the CDATA section, whatever it holds; with two or more, url is
    // written as an ordinary attribute.
    const bool inlineCode = url && url->getNum() == 1;
    // Node-valued fields (shader parts) are child elements, after the attributes.
    auto nodeValued = [](SnField* field) {
        return dynamic_cast<SnSFNode*>(field) || dynamic_cast<SnMFNode*>(field);
    };
    for (int i = 0; i < builtIns; i++) {
        SnField* field = fieldAt(node, i);
        if (!field || field->isDefaultValue() || (inlineCode && field == url) || nodeValued(field))
            continue;
        DoField(node, i, false);
    }
    // Ends the start tag: no attribute can be written from here on.
    stream->Sep('>');
    stream->SetNl();
    DoScriptInterface(node, firstUserField);
    for (int i = 0; i < builtIns; i++) {
        SnField* field = fieldAt(node, i);
        if (field && !field->isDefaultValue() && nodeValued(field))
            DoField(node, i, false);
    }
    if (inlineCode)
        DoCData((*url)[0].getString());
    stream->EndTag(node->GetType(), true);
    stream->SetNl();
    return 0;
}
