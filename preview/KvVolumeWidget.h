#pragma once
// The value pop-up that pages open over a sound, light or buzzer button: the
// value on top, a vertical slider and an on/off button below. It only shows
// and reports: the owning page passes setVolumeReq and SoundControlReq on to
// its player or device. Reset, init and recvHttpAlarmInfo change the state
// without a report; closing the pop-up hides it with its state kept.
#include <QString>
#include <QWidget>

class KvClientSvgPushBtn;
class QLabel;
class QSlider;

class KvVolumeWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kSound = 0;
    static constexpr int kLight = 1;
    static constexpr int kSiren = 2;
    static constexpr int kInitialValue = 25;
    static constexpr int kMax = 100;

    explicit KvVolumeWidget(QWidget *parent = nullptr);

    // Images of the kind (sound, light, buzzer; any other kind keeps the
    // current ones), then off. No signal.
    void init(int kind);
    // Switch, range and value, without signals; the label shows `value`
    // even where the slider bounds its own.
    void Reset(bool on, int value, int min, int max);
    // A device's report of the switch; the value is not used. No signal.
    void recvHttpAlarmInfo(bool on, int value);

    int kind() const { return m_kind; }
    bool isSoundOn() const { return m_bSoundOn; }
    int volume() const;
    // The shown flag that the owning page keeps for its pop-up.
    void setOpen(bool on) { m_open = on; }
    bool isOpen() const { return m_open; }
    QSlider *slider() const { return m_sldVolume; }
    QLabel *valueLabel() const { return m_LabValue; }
    KvClientSvgPushBtn *switchButton() const { return m_btnSound; }
    QString shownImage() const { return m_bSoundOn ? m_strOnIcon : m_strOffIcon; }

    // Whether the controlled output is on; pages read it directly.
    bool m_bSoundOn = false;

signals:
    void volumepageclose();
    void setVolumeReq(int volume);
    void SoundControlReq(bool on);

public slots:
    // Flips the switch and reports the new state.
    void openOrCloseSound();
    void valueChangedResp(int v);

protected:
    // Hides instead of closing, so the pop-up opens again with its state.
    void closeEvent(QCloseEvent *event) override;

private:
    void showSwitchImage();

    QString m_strOnIcon;
    QString m_strOffIcon;
    QLabel *m_LabValue = nullptr;
    QSlider *m_sldVolume = nullptr;
    KvClientSvgPushBtn *m_btnSound = nullptr;
    int m_kind = kSound;
    bool m_open = false;
};
