#pragma once
// Pop-ups that play the device recording around a snapped picture: one hit
// of the face search page, or the snapshots of one repeat visitor; and the
// small dialog that asks how to export the recording around a face record.
#include "Widget_DialogBase.h"

#include <QDateTime>
#include <functional>
#include <QVariant>
#include <QWidget>

class DeviceIteminfo;
class KvClientSvgPushBtn;
class KvRepeatVisitorsTableDelegate;
class KvRepeatVisitorsTableModel;
class KvXPComboBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTableView;
class QTableWidget;
class Widget_Playback_Fisheye;
class kvChannelData;

class KvFacePlaybackPopWidget : public QWidget {
    Q_OBJECT
public:
    KvFacePlaybackPopWidget(kvChannelData *channel, QDateTime begin, QDateTime end, QWidget *parent = nullptr);

    // The searched span: the snapshot widened by the chosen seconds, not
    // clamped to its day.
    static void searchSpan(const QDateTime &begin, const QDateTime &end, int before, int after, QDateTime &from,
                           QDateTime &to);
    void SetSearchCondition(const QDateTime &from, const QDateTime &to);
    void disConnectSuccessSig();

    Widget_Playback_Fisheye *playback() const { return m_playback; }
    KvXPComboBox *beforeCombo() const { return m_precombox; }
    KvXPComboBox *afterCombo() const { return m_nextcombox; }
    KvClientSvgPushBtn *playButton() const { return m_playbtn; }
    QTableWidget *table() const { return m_table; }

signals:
    void sendRecSuccess(bool found);

public slots:
    void PlayVideo();

private:
    void Init();

    kvChannelData *m_channel = nullptr;
    const QDateTime m_begin;
    const QDateTime m_end;
    Widget_Playback_Fisheye *m_playback = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_prelab = nullptr;
    QLabel *m_nextlab = nullptr;
    KvXPComboBox *m_precombox = nullptr;
    KvXPComboBox *m_nextcombox = nullptr;
    KvClientSvgPushBtn *m_playbtn = nullptr;
    QMetaObject::Connection m_success;
};

class KvRepeatVisitorsPlaybackWidget : public QWidget {
    Q_OBJECT
public:
    KvRepeatVisitorsPlaybackWidget(DeviceIteminfo *device, QWidget *parent = nullptr);

    // The spans of one snapshot: its start moved 10 s earlier within its day
    // (S), its end (T), the search span around them and the tag span.
    struct Plan {
        QDateTime start;
        QDateTime end;
        QDateTime searchFrom;
        QDateTime searchTo;
        QDateTime tagFrom;
        QDateTime tagTo;
    };
    static Plan plan(const QDateTime &start, const QDateTime &end);

    void PlayVideoByUUId(const QVariant &uuid);
    QTableView *table() const { return m_pSnapInfoTable; }
    Widget_Playback_Fisheye *playback() const { return m_playback; }

public slots:
    void PlayVideo(int row);
    void openFisheyeVideo(bool found);

private:
    void InitWidget();

    DeviceIteminfo *m_device = nullptr;
    KvRepeatVisitorsTableModel *m_model = nullptr;
    KvRepeatVisitorsTableDelegate *m_delegate = nullptr;
    Widget_Playback_Fisheye *m_playback = nullptr;
    QTableView *m_pSnapInfoTable = nullptr;
};

class kvExportFaceRecord : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit kvExportFaceRecord(QWidget *parent = nullptr);

    int getBackupType() const;
    int getPreTime() const;
    int getPostTime() const;
    QString folder() const { return m_folder; }

    // The folder question; tests answer it.
    static void setFolderChooser(std::function<QString(QWidget *)> chooser);

public slots:
    void btnOkClicked();
    void btnCancelClicked();

private:
    void init();

    QString m_folder;
    QLabel *m_labelRecordType = nullptr;
    QRadioButton *m_RFradio = nullptr;
    QRadioButton *m_AVIradio = nullptr;
    QRadioButton *m_MP4radio = nullptr;
    QLabel *m_labPreplay = nullptr;
    KvXPComboBox *m_PreCombox = nullptr;
    QLabel *m_labPostPlay = nullptr;
    KvXPComboBox *m_PostCombox = nullptr;
    QPushButton *m_btnOk = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
