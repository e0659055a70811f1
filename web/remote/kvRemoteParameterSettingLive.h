#pragma once
// Live page of the simplified remote settings: the first channel as a
// stream of pictures (at most one per 200 ms) with the channel name and the
// date-time overlay, which the operator edits and drags into place.
#include "kvRemoteParameterRecords.h"

#include <QImage>
#include <QList>
#include <QPoint>
#include <QPointer>
#include <QWidget>

#include <atomic>

class DeviceIteminfo;
class KvSessionWait;
class KvXPComboBox;
class PreviewPicStream;
class QCheckBox;
class QLabel;
class QTimer;
class kvLineEdit;
class kvChannelData;
struct KvPictureRenderInfo;

class kvRemoteParameterSettingLive : public QWidget {
    Q_OBJECT
public:
    static constexpr int kOverlayWidth = 704;
    static constexpr int kOverlayHeight = 576;
    static constexpr int kPictureGapMs = 200;
    static constexpr int kRefreshMs = 1000;

    explicit kvRemoteParameterSettingLive(QWidget *parent = nullptr);
    ~kvRemoteParameterSettingLive() override;

    void setCurDevice(DeviceIteminfo *device);
    void startStream(int channel);
    void stopStream();
    void setNameTime(InfoShow *info);
    InfoShow *getNameTime();
    void readImage();

    // The picture callback handed to the session layer (a player thread).
    static void DrawCallback(KvPictureRenderInfo *info, void *user);

    // Overlay space <-> view pixels, truncating like the device does.
    static QPoint toView(QPoint device, QSize view);
    static QPoint toDevice(QPoint view, QSize viewSize);

    void *previewHandle() const { return m_handle; }
    // The picture waits for the device's new session to play again.
    bool waitsForSession() const;
    const QImage &lastPicture() const { return m_lastPicture; }
    PreviewPicStream *view() const { return widget; }
    const InfoShow *record() const { return m_info; }

    QLabel *m_pLabChannel = nullptr;
    KvXPComboBox *m_pComChannel = nullptr;
    QLabel *m_pLabName = nullptr;
    kvLineEdit *m_pLineName = nullptr;
    QLabel *m_pLabHourSys = nullptr;
    KvXPComboBox *m_pComHourSys = nullptr;
    QLabel *m_pLabDateMode = nullptr;
    KvXPComboBox *m_pComDateMode = nullptr;
    QLabel *m_pLabShowName = nullptr;
    QCheckBox *m_pChkShowName = nullptr;
    QLabel *m_pLabShowTime = nullptr;
    QCheckBox *m_pChkShowTime = nullptr;
    PreviewPicStream *widget = nullptr;
    QLabel *m_pLabInformation = nullptr;

public slots:
    void logoutStreamstop(qulonglong id, int code);
    void modifyDataFormat(int index);
    void modifyTimeFormat(int index);

protected:
    void customEvent(QEvent *event) override;

private:
    void init();
    void CreateConnect();
    void refreshTick();
    // Closes the stream; stopStream() also ends a wait for a new session.
    void endStream();

    QPointer<DeviceIteminfo> m_device;
    QList<kvChannelData *> m_channels;
    void *m_handle = nullptr;
    int m_streamChannel = -1;
    KvSessionWait *m_sessionWait = nullptr;
    InfoShow *m_info = nullptr;
    QTimer *m_refresh = nullptr;
    QImage m_lastPicture;
    // When the callback last took a picture (monotonic ms of kv::clock()).
    static std::atomic<qint64> s_oldtime;
};
