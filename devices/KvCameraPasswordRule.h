#pragma once
// Whether a recorder's firmware offers to give its cameras an activation
// password, decided from the software version text. Batch activation and the
// initialisation page each name their own firmware marker (and whether it is
// compared with case); the rest of the rule is shared.
#include <QString>

namespace kvcamerapwd {

// Marker of the batch activation on the online tab.
inline const char *batchMarker() { return "QZ"; }
constexpr Qt::CaseSensitivity kBatchMarkerCase = Qt::CaseSensitive;
// Marker of the initialisation page.
inline const char *initMarker() { return "JX"; }
constexpr Qt::CaseSensitivity kInitMarkerCase = Qt::CaseInsensitive;

// True when version contains the marker; otherwise by the "8.a.b" release
// (from 8.2.4 on) or, without "8.", by the year in the last six characters
// (24 or later).
bool supported(const QString &version, const QString &marker, Qt::CaseSensitivity markerCase);

} // namespace kvcamerapwd
