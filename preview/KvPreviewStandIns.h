#pragma once
// Small stand-ins for the live view's neighbours that later parts of the
// client bring in full: the saved-view tree.
// Each offers the calls and signals the page and the grid use, and nothing
// more.
#include "KvFaceAlarmReport.h"

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QPair>
#include <QMenu>
#include <QObject>
#include <QWidget>

class DeviceIteminfo;
class KvVideoScreen;
class PreviewVideoFrame;
class kvChannelData;
class kvTreeItem;

// The sound, light and siren pop-ups of the tool bar.
#include "KvVolumeWidget.h"

// Local record and snapshot file names, as far as the live window uses
// them; the local-files part of the client replaces these. Manual
// recordings are indexed by KvLocalManualRecordFileInfoTable.
class KvLocalRecordIndex {
public:
    // "<folder>/<device>_<channel no>_<yyyyMMddhhmmsszzz>.<ext>" in the
    // record (video) or snapshot folder of the client settings.
    static QString recordFileName(const QDateTime &now, kvChannelData *channel);
    static QString captureFileName(const QDateTime &now, kvChannelData *channel);
};
