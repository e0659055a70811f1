#pragma once
// The value pop-up of the live view page's tool bar: a switch and a slider
// for the sound volume (kind 0), the white-light ruvoziness (kind 1) or the
// siren volume (kind 2). Stands in for the local-playback subsystem's pop-up
// until that subsystem is built: the same calls and signals.
#include <QFrame>

class QLabel;
class QPushButton;
class QSlider;

class KvVolumeWidget : public QFrame {
    Q_OBJECT
public:
    static constexpr int kSound = 0;
    static constexpr int kLight = 1;
    static constexpr int kSiren = 2;
    static constexpr int kInitialValue = 25;
    static constexpr int kMax = 100;

    explicit KvVolumeWidget(QWidget *parent);
    // Chooses the icons of the kind and turns the switch off.
    void init(int kind);
    // Switch, range and value, without signals.
    void Reset(bool on, int value, int min, int max);
    // Toggles the switch and says so with SoundControlReq.
    void openOrCloseSound();
    // A device's alarm report: the switch only.
    void recvHttpAlarmInfo(bool on, int value);

    int kind() const { return m_kind; }
    bool isSoundOn() const { return m_soundOn; }
    int volume() const { return m_volume; }
    // The shown flag the owning page keeps.
    void setOpen(bool on) { m_open = on; }
    bool isOpen() const { return m_open; }
    QSlider *slider() const { return m_slider; }
    QPushButton *switchButton() const { return m_switch; }

signals:
    void setVolumeReq(int);
    void SoundControlReq(bool);
    void volumepageclose();

protected:
    // A pop-up that closes itself (a click outside it) tells its page.
    void closeEvent(QCloseEvent *event) override;

private:
    void setSwitchIcon(bool on);
    void onSliderMoved(int value);

    QLabel *m_label = nullptr;
    QSlider *m_slider = nullptr;
    QPushButton *m_switch = nullptr;
    int m_kind = kSound;
    int m_volume = kInitialValue;
    bool m_soundOn = false;
    bool m_open = false;
};
