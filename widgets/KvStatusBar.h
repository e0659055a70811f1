#pragma once
#include "Widget_DialogBase.h"

#include <QFrame>
#include <QLabel>
#include <QList>
#include <QMap>
#include <functional>

class QAction;
class KvClientSvgPushBtn;
class QMenu;
class QPushButton;
class QSpinBox;
class QTimer;
class QToolButton;

// One screen tile of the full-screen pop-up settings.
class kvScreenLabel : public QLabel {
    Q_OBJECT
public:
    kvScreenLabel(QString text, QLabel *parent = nullptr);
    void setStatus(bool selected, bool force);
    bool isSelected() const { return m_selected; }

signals:
    void sendClickedSig();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_selected = false;
};

// How long and on which screen the full-screen alarm pop-up shows.
class KvFullScreenParamSetting : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit KvFullScreenParamSetting(QWidget *parent = nullptr);
    // Explicit screens: count and the index of the panel's own screen.
    KvFullScreenParamSetting(QWidget *parent, int screenCount, int ownScreen);
    QSpinBox *timeBox() const { return m_time; }
    QLabel *timeLabel() const { return m_timeLabel; }
    const QMap<int, kvScreenLabel *> &tiles() const { return m_tiles; }
    // OK ends the hosting dialog with 1 (no object), Cancel with -1.
    void accept();
    void cancel();

private:
    void build(int screenCount, int ownScreen);
    QLabel *m_timeLabel = nullptr;
    QSpinBox *m_time = nullptr;
    QMap<int, kvScreenLabel *> m_tiles;
};

// The bar heading the alarm panel: fold, maximise, clear, sound, pop-up mode
// and the urgent-alarm flash.
class Widget_StatusBar : public QFrame {
    Q_OBJECT
public:
    Widget_StatusBar(bool autoHide, bool hidden, QWidget *parent = nullptr);

    bool m_bTab = false; // the panel is shown as a tab; written by the main window

    bool isHide() const { return m_hidden; }
    void setButtonVisiable(bool visible);
    void setPopVisiable(bool visible);
    void hideRestore(bool hidden);
    void setUrgentAlarmStatus(bool on);
    void SelPopAction(QAction *action);
    void MaskActionSig(bool mask);

    // Alarm sound and pop-up switches of the alarm intake, installed at
    // start-up; called once at construction when present.
    static void setAlarmControls(std::function<void(bool)> sound, std::function<void(bool)> popup);

    // For owners and tests.
    QList<QAction *> popActions() const { return m_actions; }
    QToolButton *button(const char *which) const;
    bool soundOn() const { return m_sound; }
    // The alarms whose linkage an alarm storm skipped so far (they are still
    // logged); shown on the bar from the first one.
    void setLinkageDropped(quint64 total);
    QString linkageDroppedText() const { return m_dropped ? m_dropped->text() : QString(); }
    bool popupOn() const { return m_popup; }
    bool autoHide() const { return m_autoHide; }
    QTimer *flashTimer() const { return m_flash; }
    KvClientSvgPushBtn *restoreButton() const { return m_restore; }
    QMenu *popModeMenu() const { return m_menu; }
    // Theme picture name shown by a tool button.
    static QString iconName(const QToolButton *button);

signals:
    void AlarmClicked();
    void EventClicked();
    void ClearClicked();
    void AutoHideClicked(bool autoHide);
    void MaxClicked();
    void HideClicked(bool hidden);
    void AlarmSoundClicked(bool on);
    void RestoreClicked();
    void AlarmPopupClicked(bool on);
    void OpenUrgentAlarm();

public slots:
    void setHide(bool hidden);
    void setAutoHide(bool hidden);
    void smartPalyBackResp(bool running);
    void btnMaxClicked();
    void btnAlarmSoundClicked();
    void StartUrgentFlash();
    void btnAlarmClicked();
    void btnEventClicked();
    void btnClearClicked();
    void btnAutoHideClicked();
    void btnHideClicked();
    void btnAlarmPopupClicked();
    void SwitchPopMode();
    void PopMenu();

protected:
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void CreateWidget();
    void CreateConnection();
    void CreateLayout();
    void SetStyle();
    void setIcon(QToolButton *button, const QString &name);
    bool blockedBySmartPlayback();
    void urgentClicked();

    bool m_autoHide;
    bool m_hidden;
    bool m_sound = false;
    bool m_popup = false;
    bool m_smartPlayback = false;
    bool m_urgent = false;
    QList<QAction *> m_actions;
    QMenu *m_menu = nullptr;
    QTimer *m_flash = nullptr;

    QPushButton *m_alarm = nullptr;
    QPushButton *m_event = nullptr;
    QToolButton *m_clear = nullptr;
    QToolButton *m_autoHideBtn = nullptr;
    QToolButton *m_max = nullptr;
    KvClientSvgPushBtn *m_restore = nullptr;
    QToolButton *m_hide = nullptr;
    QToolButton *m_soundBtn = nullptr;
    QToolButton *m_popMode = nullptr;
    QToolButton *m_urgentBtn = nullptr;
    QLabel *m_dropped = nullptr;
};
