// GioTraversal: writing whole scenes: the file frame with the scene's profile, components and
// META statements, then its declarations, nodes, IMPORTs, routes and EXPORTs; and Inlines.

#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "base/AStream.h"
#include "io/GioTraversal.h"
#include "render/GBBoxTraversal.h"
#include "scenegraph/ISceneScope.h"
#include "scenegraph/SnImportExport.h"
#include "scenegraph/SnMFNode.h"
#include "scenegraph/SnMFString.h"
#include "scenegraph/SnMetadata.h"
#include "scenegraph/SnRoute.h"
#include "scenegraph/SnSFBool.h"
#include "scenegraph/SnSFVec.h"

// Writes a whole scene as classic or XML text, with xmlEncoding choosing between keywords and
// tags. WriteScene sets headScene, which DoFileHeader (classic X3D) and DoBeginScene (XML) read
// for the profile and hand to writeSceneHead, and then traverses the scene's node. DoScene puts
// out the content in a fixed order: declarations, root nodes, IMPORTs, routes, pending updates,
// EXPORTs. DoInline writes an Inline through writeGenericNode while suppressedField keeps its
// loaded children out of the text.
void GioTraversal::writeSceneHead(ISceneScope* scene)
{
    if (!scene)
        return;
    const SnMFString& components = scene->getComponents();
    const int n = components.getNum();
    for (int i = 0; i < n; i++) {
        const std::string text = components[i].getString();
        if (xmlEncoding) {
            // An entry is a name with an optional level: "Geometry3D:2" gives name Geometry3D and
            // level 2. Without a colon, find answers npos, so substr takes the whole text and no
            // level is written. The classic form takes the entry as it stands, colon included.
            const size_t colon = text.find(':');
            stream->BeginTagOpen("component", true);
            writeXMLAttribute("name", GString(text.substr(0, colon).c_str()), '"');
            if (colon != std::string::npos)
                writeXMLAttribute("level", GString(text.substr(colon + 1).c_str()), '"');
            stream->EndTagClose();
        } else {
            stream->SetNl();
            stream->w("COMPONENT");
            stream->w(text.c_str());
        }
    }
    // META statements are kept as the MetadataString nodes of the scene's MetadataSet.
    auto* set = dynamic_cast<SnMetadataSet*>(scene->getMetadata());
    for (int i = 0; set && i < set->value.getNum(); i++) {
        auto* meta = dynamic_cast<SnMetadataString*>(set->value.get1(i));
        // A META statement pairs one name with one content, so a node with no value or several is
        // passed over.
        if (!meta || meta->value.getNum() != 1)
            continue;
        const GString& name = meta->name.getValue();
        const GString& content = meta->value[0];
        if (xmlEncoding) {
            stream->BeginTagOpen("meta", true);
            writeXMLAttribute("name", name, '"');
            writeXMLAttribute("content", content, '"');
            stream->EndTagClose();
        } else {
            stream->SetNl();
            stream->w("META");
            stream->wstr(name.getString());
            stream->wstr(content.getString());
        }
    }
    stream->SetNl();
}

int GioTraversal::DoInline(SnNode* node)
{
    if (!isWriting())
        return 0;
    auto* children = dynamic_cast<SnMFNode*>(node->getField("children"));
    auto* loaded = dynamic_cast<SnSFBool*>(node->getField("isLoaded"));
    const bool isLoaded = loaded && loaded->getValue();
    const std::string name = node->getName().getString();
    // The length test comes first because size() - 7 would wrap around for a shorter name. For
    // "Room_EXPAND", 11 characters, the comparison starts at 4.
    const bool expand = name.size() >= 7 && name.compare(name.size() - 7, 7, "_EXPAND") == 0;
    if (mpeg4 && !xmlEncoding && expand && isLoaded && children) {
        DoFieldValue(children);
        return 1;
    }
    // Runs ahead of writeGenericNode so that the text holds the new values. The node itself is
    // changed, not just the output.
    if (updateInlineBbox && !mpeg4 && isLoaded && children) {
        // The box of the loaded world, when it has one, is what bboxCenter and bboxSize say.
        GBBoxTraversal measure;
        measure.InitializeAttributes();
        for (int i = 0; i < children->getNum(); i++)
            if (SnNode* child = children->get1(i))
                child->Traverse(measure);
        const BBox3<float>& box = measure.worldBox;
        auto* center = dynamic_cast<SnSFVec3f*>(node->getField("bboxCenter"));
        auto* size = dynamic_cast<SnSFVec3f*>(node->getField("bboxSize"));
        if (!box.IsEmpty() && center && size) {
            // A box from (0, 0, 0) to (2, 4, 6) gives center (1, 2, 3) and size (2, 4, 6). An
            // empty box leaves both fields as they were.
            center->setValue((box.min + box.max) * 0.5f);
            size->setValue(box.max - box.min);
        }
    }
    // The former value is put back after the write, so an Inline written while another field is
    // suppressed does not lift that suppression.
    SnField* outer = suppressedField;
    suppressedField = children;
    const int result = writeGenericNode(node);
    suppressedField = outer;
    return result;
}

int GioTraversal::WriteScene(ISceneScope* scene, const char* comment)
{
    if (!isWriting() || !scene)
        return 0;
    // Has to be set before DoFileHeader and DoBeginScene: with a null headScene they fall back to
    // the profile "Immersive".
    headScene = scene;
    InitializeAttributes();
    enterEachNodeOnce();
    DoFileHeader(comment);
    DoBeginScene();
    const int result = scene->getSceneNode()->Traverse(*this);
    DoEndScene();
    headScene = nullptr;
    return result;
}

int GioTraversal::DoScene(ISceneScope* scene)
{
    if (!isWriting())
        return 0;
    // Held until the method returns, so the lists stay locked across all the loops. The mutex is
    // recursive, so a thread that holds it already can enter.
    std::lock_guard<std::recursive_mutex> hold(scene->getLock());
    // Instances written as their expansion need no declarations.
    const SnMFNode& protos = scene->getProtos();
    for (int i = 0; !protosAsGroups && i < protos.getNum(); i++)
        if (SnNode* proto = protos.get1(i))
            proto->Traverse(*this);
    int result = 0;
    const SnMFNode& children = scene->getChildren();
    std::vector<SnNode*> roots;
    for (int i = 0; i < children.getNum(); i++)
        roots.push_back(children.get1(i));
    declareAhead(roots);
    for (int i = 0; i < children.getNum(); i++) {
        if (SnNode* node = children.get1(i)) {
            // A root is no field's value, so a name left over from an earlier node must not reach
            // it.
            pendingContainerField = nullptr;
            stream->SetNl();
            // Each root overwrites the answer, so the last non-null one counts; a scene without
            // roots answers 0.
            result = node->Traverse(*this);
            stream->SetNl();
        }
    }
    // IMPORT and EXPORT are X3D statements; an IMPORT comes before the routes that use it.
    if (x3d) {
        const SnMFNode& imports = scene->getImports();
        for (int i = 0; i < imports.getNum(); i++) {
            auto* record = static_cast<SnImport*>(imports.get1(i));
            if (!record)
                continue;
            if (xmlEncoding) {
                stream->BeginTagOpen("IMPORT", true);
                writeXMLAttribute("inlineDEF", GString(record->inlineName.getString()), '"');
                writeXMLAttribute("importedDEF", GString(record->exportedName.getString()), '"');
                writeXMLAttribute("AS", GString(record->localName.getString()), '"');
                stream->EndTagClose();
            } else {
                stream->SetNl();
                stream->w("IMPORT");
                stream->w(record->inlineName.getString());
                // Classic form: IMPORT Car.Door AS CarDoor, where Car is the Inline, Door its
                // exported name and CarDoor the name used here.
                stream->Sep('.');
                stream->w(record->exportedName.getString());
                stream->w("AS");
                stream->w(record->localName.getString());
            }
            stream->SetNl();
        }
    }
    // Routes name their nodes by DEF, so they come after the nodes that define those names.
    const SnMFNode& routes = scene->getRoutes();
    for (int i = 0; i < routes.getNum(); i++) {
        if (SnNode* route = routes.get1(i))
            route->Traverse(*this);
    }
    // Pending timed update commands follow the routes in their textual form.
    const SnMFNode& updates = scene->getUpdates();
    for (int i = 0; i < updates.getNum(); i++) {
        if (SnNode* update = updates.get1(i))
            update->Traverse(*this);
    }
    const SnMFNode& exports = scene->getExports();
    for (int i = 0; x3d && i < exports.getNum(); i++) {
        auto* record = static_cast<SnExport*>(exports.get1(i));
        if (!record)
            continue;
        if (xmlEncoding) {
            stream->BeginTagOpen("EXPORT", true);
            writeXMLAttribute("localDEF", GString(record->localName.getString()), '"');
            // The local name comes first here, the reverse of IMPORT: localDEF is the node in this
            // scene, AS the name others see.
            writeXMLAttribute("AS", GString(record->exportedName.getString()), '"');
            stream->EndTagClose();
        } else {
            stream->SetNl();
            stream->w("EXPORT");
            stream->w(record->localName.getString());
            stream->w("AS");
            stream->w(record->exportedName.getString());
        }
        stream->SetNl();
    }
    return result;
}
