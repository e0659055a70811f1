#pragma once
// Numbers shared by the live view's files.
#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "KvEquipmentModelEnv.h"

#include <QString>

namespace kvpv {
constexpr int kMsgMs = 3000;
// Channel preview states (the tree's icons).
constexpr int kStatusOffline = 0;
constexpr int kStatusOnline = 1;
constexpr int kStatusPlaying = 2;
constexpr int kStatusOfflineShown = 3;
constexpr int kStatusAlarm = 4;
constexpr int kStatusAsleep = 6;

inline QString text(int id) { return LoadStringFromID(id); }

// The message byte of the player's draw report (the first byte of its
// information record); 2 asks the session to reset its player.
inline unsigned char drawInfoMessage(const void *drawInfo) { return *static_cast<const unsigned char *>(drawInfo); }

// The customer edition with the lighter live view: grey idle windows, the
// stream-type mark beside the recording mark and the IP-speaker icon of the
// talk bar.
inline bool greyLiveEdition() { return kvedition::is("EDITIONR"); }

// The style of the live view's lists with alternating rows (device
// information, manual alarm outputs) in the edition's colour scheme.
inline QString schemeListStyle()
{
    const KvAppSettings *s = KvAppSettings::instance();
    if (s && s->greySchemeEdition)
        return QStringLiteral("alternate-background-color:#414345;selection-background-color: #98b7c4;color:#ffffff;");
    if (s && s->darkSchemeEdition)
        return QStringLiteral("alternate-background-color:#4d4d4d;selection-background-color: #6b6b6b;color:#dddddd;");
    if (s && s->lilacSchemeEdition)
        return QStringLiteral("alternate-background-color:#f1e8f8;selection-background-color: #a98fbc;");
    if (s && s->sandSchemeEdition)
        return QStringLiteral("alternate-background-color:#f4ece7;selection-background-color: #d89d83;");
    return QStringLiteral("alternate-background-color:#e7eff4;selection-background-color: #98b7c4;");
}
} // namespace kvpv
