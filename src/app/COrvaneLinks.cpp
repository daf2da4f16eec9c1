// COrvane: following links from Anchors and scripts. A world opens in the window, a viewpoint
// name moves the camera, and anything else may go to the desktop only after the user's click.

#include <cstring>

#include <wx/utils.h>

#include "app/CDesktopOpener.h"
#include "app/COrvaneGlobals.h"
#include "base/GReporter.h"
#include "nodes/grouping/SnAnchor.h"
#include "player/GPlayer.h"
#include "resources/GFile.h"
#include "resources/GFileFormat.h"
#include "resources/PathUtils.h"
#include "scenegraph/SnMFString.h"

#include "app/COrvane.h"

namespace {
constexpr int kMessageLoading = 4;
constexpr int kMessageError = 5;
constexpr int kGeneralFailure = int(0x80004005);

bool StartsWith(const char* text, const char* prefix)
{
    return text && std::strncmp(text, prefix, std::strlen(prefix)) == 0;
}

// The value of the last entry that begins with word; null when there is none.
const char* LastParameter(const SnMFString* parameters, const char* word)
{
    const char* found = nullptr;
    if (!parameters)
        return found;
    for (int i = 0; i < parameters->getNum(); ++i) {
        const char* entry = (*parameters)[i].getString();
        if (StartsWith(entry, word))
            found = entry + std::strlen(word);
    }
    return found;
}

// A world in any encoding the player reads opens in the window.
bool OpensInTheWindow(int format)
{
    return format == kFormatXml || (format >= kFormatVrml && format <= kFormatX3DCompressed);
}
}  // namespace

void COrvane::SetDesktopOpener(std::unique_ptr<CDesktopOpener> opener)
{
    mpDesktopOpener = std::move(opener);
}

int COrvane::loadURLfromFields(const char* description, SnMFUrl* url, SnMFString* parameter,
                               const char* baseUrl)
{
    if (url && url->getNum() > 0 && StartsWith((*url)[0].getString(), "OnEvent"))
        return NavigateToUrl((*url)[0].getString(), nullptr, LastParameter(parameter, "target="), 0,
                             nullptr) == 0;
    GPlayer* player = GetPlayer();
    if (!player || !url || url->getNum() == 0)
        return false;
    // A copy: a world read for an earlier entry may replace the one the base belongs to.
    const GString base(baseUrl ? baseUrl : "");
    for (int i = 0; i < url->getNum(); ++i) {
        const char* entry = (*url)[i].getString();
        if (!entry || !*entry)
            return false;
        if (entry[0] == '#' && player->SetCamera(entry + 1, player->viewpointAnimation))
            return true;
        GString absolute;
        CreateAbsolutePath(baseUrl ? base.getString() : nullptr, entry, absolute);
        if (NavigateToUrl(absolute, nullptr, LastParameter(parameter, "target="), 0,
                          LastParameter(parameter, "application=")) >= 0)
            return true;
    }
    return false;
}

int COrvane::NavigateToUrl(const char* url, const char*, const char* target, unsigned long,
                           const char* application)
{
    if (!url || StartsWith(url, "OnEvent"))
        return 0;
    if (!target && !StartsWith(url, "javascript:"))
        Message((_("Jumping to") + " " + wxString::FromUTF8(url)).utf8_str().data(),
                kMessageLoading);
    if (GetPlayer() && !target) {
        ::Ref<GFile> probe(new GFile);
        probe->SetReporter(GetReporter());
        probe->Set(url, 0, 0);
        probe->ProcessExtension(probe->GetUrl());
        if (const GFileFormat announced = GetDataUrlFormat(url); announced != kFormatNone)
            probe->format = announced;
        const bool internal = application &&
            (std::strcmp(application, "internal") == 0 || std::strcmp(application, "orvane") == 0);
        if (OpensInTheWindow(probe->format) || internal || StartsWith(url, "image:") ||
            StartsWith(url, "stereoimage:")) {
            probe = nullptr;
            // A world that cannot be read answers its failure, so that the link's next URL is
            // tried.
            const int read = ReadUrl(url, nullptr, false, 0);
            return read < 0 ? read : 0;
        }
    }
    // Only a link the user clicked leaves the browser, and only for a few harmless schemes.
    std::string refusal = CDesktopOpener::Refusal(url);
    if (refusal.empty() && !mbFollowingClick)
        refusal = "only a link the user clicked is opened outside the browser";
    if (!refusal.empty()) {
        if (GReporter* reporter = GetReporter())
            reporter->Error("The link \"%s\" is not opened: %s", url, refusal.c_str());
        Message(wxString::Format(_("The link \"%s\" is not opened."), wxString::FromUTF8(url))
                    .utf8_str()
                    .data(),
                kMessageError);
        return kGeneralFailure;
    }
    return mpDesktopOpener && mpDesktopOpener->Open(url) ? 0 : kGeneralFailure;
}

int COrvane::ExecuteAnchorNode(SnNode* node)
{
    if (!GetPlayer() || !node || !node->IsA(SnAnchor::info))
        return 0;
    // A click arrives while the input dispatch holds the player's lock, which opening a world
    // takes again: the link is followed on the next tick, once the lock is free.
    mpPendingAnchor = node;
    return 1;
}

void COrvane::mfFollowPendingLink()
{
    if (!mpPendingAnchor || mbPlayerLocked)
        return;
    // Held while followed: the Anchor belongs to the world the link may replace.
    ::Ref<SnNode> node = mpPendingAnchor;
    mpPendingAnchor = nullptr;
    auto* anchor = static_cast<SnAnchor*>(node.get());
    mbFollowingClick = true;
    loadURLfromFields(anchor->description.getValue().getString(), &anchor->url, &anchor->parameter,
                      anchor->getBaseUrl().getString());
    mbFollowingClick = false;
}
