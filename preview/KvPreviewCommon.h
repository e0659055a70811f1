#pragma once
// Numbers shared by the live view's files.
#include "CXmlLanguage.h"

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
} // namespace kvpv
