#pragma once
// Format classes: what kind of resource a format code stands for, and which URLs name streamed
// media that goes to the media player instead of being downloaded.

#include "resources/GFileFormat.h"

bool isVrmlFmt(GFileFormat format);          // 10 to 15: the VRML and X3D family
bool isSceneFmt(GFileFormat format);         // 10 to 21 and 80: scene formats and generic XML
bool isArchiveFmt(GFileFormat format);       // 97 and 98: zip archives
bool isImageTextureFmt(GFileFormat format);  // 24 to 42: images
bool isAudioFmt(GFileFormat format);         // 49 to 51

// The media namespace of the streamed-media URNs: "urn:inet:" + this domain + ":wm:" and so on.
extern const char* const kMediaUrnDomain;

bool IsWmFmt(const char* url, GFileFormat format);          // Windows-media format or URL
bool IsWmStreamedFmt(const char* url, GFileFormat format);  // streamed or captured (URL only)
bool IsWmProtocol(const char* url);                         // any Windows-media or capture URL
bool IsRmaFmt(const char* url, GFileFormat format);         // RealMedia format or URL
