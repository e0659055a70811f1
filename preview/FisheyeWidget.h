#pragma once
// The large de-warping window of one fisheye channel: its own preview
// session, the mode selector, mouse steering of the de-warped views, sound
// and a time limit for relayed P2P connections.
#include "KvFisheyeModeWidget.h"
#include "Widget_DialogBase.h"

#include <QPoint>

class KvClientSvgPushBtn;
class KvSessionWait;
class PTZControlWidget;
class QLabel;
class QTimer;
class devBase;
class kvChannelData;

class FisheyeWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kRelayLimitMs = 300000;
    static constexpr int kMsgRelayLimit = 907;

    FisheyeWidget(kvChannelData *channel, QWidget *parent = nullptr);
    ~FisheyeWidget() override;

    void stopPreview();
    void getBtnStatus(btnStatus_s &status) const;
    void setBtnStatus(btnStatus_s &status);
    // The state the window was opened with; what it hands back starts from it.
    const btnStatus_s &openedWith() const { return m_openedWith; }
    // The mouse request of an event at a position of a widget of the given size.
    static QJsonObject mouseRequest(const char *flag, const QPoint &pos, const QSize &size);

    void *session() const { return m_pSession; }
    kvChannelData *channel() const { return m_pChannel; }
    QTimer *relayTimer() const { return m_pRelayTimer; }
    QWidget *videoWidget() const { return m_pVideoWidget; }
    KvFisheyeModeWidget *modeWidget() const { return m_pFisheyeWidget; }
    bool isSoundOn() const { return m_bSoundOn; }

public slots:
    void setFisheyeModeRsp(FISHEYE_COMB_TYPE_E mode);
    void openOrCloseSound();
    void ptzNormalRes(int Type, bool flag, int Speed);
    void stopFisheyepreview(quint64 devid, qint32 chno);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void startPreview();
    void relayExpired();
    void endSession();
    void endStream();
    // The device's new session is logged in: the window plays on it.
    void playOnNewSession();
    void send(const QJsonObject &request);

    devBase *m_pDev = nullptr;
    void *m_pSession = nullptr;
    kvChannelData *m_pChannel = nullptr;
    QPoint m_pressPos;
    QPoint m_lastPos;
    bool m_bSoundOn = false;
    btnStatus_s m_openedWith;
    QTimer *m_pRelayTimer = nullptr;
    PTZControlWidget *m_pPtzWidget = nullptr;
    KvFisheyeModeWidget *m_pFisheyeWidget = nullptr;
    QWidget *m_pVideoWidget = nullptr;
    QLabel *m_pLabInfo = nullptr;
    KvClientSvgPushBtn *m_pBtnSound = nullptr;
    // The de-warp mode last asked for, sent again to a new session.
    FISHEYE_COMB_TYPE_E m_mode{};
    bool m_modeAsked = false;
    KvSessionWait *m_sessionWait = nullptr;
};
