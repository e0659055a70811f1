#pragma once
#include <QJsonObject>
#include <QPointer>
#include <QWidget>
#include <functional>

class DeviceIteminfo;
class KvClientSvgPushBtn;
class QLabel;
class QSlider;
class QTimer;

// How the light pop-up reaches a device. The device layer sits above the
// widgets; it installs this at start-up.
struct KvLightDeviceBridge {
    // The device as the QObject that emits SendHttpLightInfo(int, QJsonObject, int).
    std::function<QObject *(DeviceIteminfo *)> object;
    // Posts a request over the device's HTTP JSON client (time-out 20 s, the
    // device's own protocol).
    std::function<void(DeviceIteminfo *, const QString &path, const QJsonObject &body, int msgType)> postAPI;
};

// The pop-up over a camera window's light button: how long the deterrence
// light stays on (5 to 180 s, read from and written to the camera) and a
// switch that asks the owner to turn the light on or off.
class KvLightWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMsgGetFlood = 245;
    static constexpr int kMsgGetVexlor = 246;
    static constexpr int kMsgSet = 247;
    static constexpr int kDelayMs = 800;

    explicit KvLightWidget(QWidget *parent = nullptr);
    // An installer's part: the calls given replace those; empty ones keep
    // what an earlier installer set.
    static void setDeviceBridge(KvLightDeviceBridge bridge);
    static void clearDeviceBridge();

    void setLightType(int type) { m_lightType = type; }
    void getLightTime(DeviceIteminfo *device, int channel);
    void setOpenStatus(bool on);
    void hideLight();

    bool openStatus() const { return m_open; }
    int channelIndex() const { return m_channel; }
    QJsonObject storedSettings() const { return m_settings; }
    QSlider *slider() const { return m_Slider; }
    QLabel *secondsLabel() const { return m_pLabSec; }
    KvClientSvgPushBtn *switchButton() const { return m_pBtnLightSwitch; }
    QTimer *delayTimer() const { return m_delay; }
    QTimer *lightOnTimer() const { return m_lightOn; }
    QString iconName() const { return m_iconName; }

signals:
    void openLight(bool on, int lightType);

public slots:
    void sendLightObjInfo(int msgType, QJsonObject answer, int code);
    void onSinderLightValueChange(int value);
    void onTimeout();
    void openorCloseLight();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void setLightTime();
    void unbind();
    void setIcon(bool on);
    void onLightOnTimeout();
    QString timeKey() const;

    DeviceIteminfo *m_device = nullptr;
    QPointer<QObject> m_deviceObject;
    int m_channel = 0;
    int m_lightType = 0;
    bool m_open = false;
    QJsonObject m_settings;
    // Where the stored settings were read, so that they never reach another device.
    QPointer<QObject> m_settingsFrom;
    int m_settingsChannel = -1;
    QTimer *m_delay = nullptr;
    QTimer *m_lightOn = nullptr;
    QLabel *m_pLabSec = nullptr;
    QSlider *m_Slider = nullptr;
    KvClientSvgPushBtn *m_pBtnLightSwitch = nullptr;
    QString m_iconName;
};
