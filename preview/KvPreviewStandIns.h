#pragma once
// Small stand-ins for the live view's neighbours that later parts of the
// client bring in full: the face alarm panel and the saved-view tree.
// Each offers the calls and signals the page and the grid use, and nothing
// more.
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

class KvFaceAlarmReport : public QFrame {
    Q_OBJECT
public:
    static constexpr int kWidth = 200;
    explicit KvFaceAlarmReport(QWidget *parent);
    void SetFullScreen(bool on) { m_fullScreen = on; }

signals:
    void Adjustlayout(int);
    void HideFaceReport();
    void OpenAlarmConfigReq();

private:
    bool m_fullScreen = false;
};

// The sound, light and siren pop-ups of the tool bar.
#include "KvVolumeWidget.h"

// Local record and snapshot file names and the index of manual records, as
// far as the live window uses them. The local-files and local-recording
// parts of the client replace these with their tables.
#include "KvLocalRecordFileInfo.h"

class KvLocalRecordIndex {
public:
    static constexpr int kManualRecord = 40;
    // "<folder>/<device>_<channel no>_<yyyyMMddhhmmsszzz>.<ext>" in the
    // record (video) or snapshot folder of the client settings.
    static QString recordFileName(const QDateTime &now, kvChannelData *channel);
    static QString captureFileName(const QDateTime &now, kvChannelData *channel);
    static void AddLocalManualRecordToList(const KvLocalRecordFileInfo &info);
    // Closes the open entry of a channel; false when there is none.
    static bool closeChannelEntry(quint64 channelId, const QDateTime &now);
    static void touchDay(const QDate &day, quint64 channelId, int kind);
    static QList<KvLocalRecordFileInfo> entries();
    static QList<QPair<QDate, quint64>> days();
    static void clear();
};
