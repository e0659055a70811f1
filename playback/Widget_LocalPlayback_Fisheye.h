#pragma once
// The panel of the local playback page that shows one fisheye recording large:
// a picker of display modes, play controls and a one-row time line. It plays
// through a window of its own that takes over a grid window's files and play
// position; the mouse over that window steers the de-warped view.
#include "Widget_DialogBase.h"
#include "kv_sdk_wrapper.h"

#include <QString>

class KvClientSvgPushBtn;
class KvFisheyeModeWidget;
class QLabel;
class Widget_LocalPlayback_TimeCtrl;
class Widget_LocalPlayback_Video;

class Widget_LocalPlayback_Fisheye : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit Widget_LocalPlayback_Fisheye(QWidget *parent = nullptr);
    ~Widget_LocalPlayback_Fisheye() override;

    // Takes over a grid window: it stops, and the panel's window plays its
    // files from where it was.
    void SetCurPlayVideoInfo(Widget_LocalPlayback_Video *source);
    void setPlayOrPauseState(bool pauseLook);
    void updateSpeed(unsigned int code);
    // Ends the view: the panel's window stops and the page takes over again.
    void endView();

    Widget_LocalPlayback_Video *video() const { return m_video; }
    KvFisheyeModeWidget *picker() const { return m_picker; }
    Widget_LocalPlayback_TimeCtrl *timeLine() const { return m_timeCtrl; }
    KvClientSvgPushBtn *button(const char *name) const;
    kvFISHEYE_COMB_TYPE_E panelMode() const { return m_mode; }
    QString speedImage() const { return m_speedImage; }
    bool pauseLookShown() const { return m_pauseLook; }

signals:
    void restoreRequest();
    void setCurTime(const QString &time);

public slots:
    void playOrPause();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setImage(KvClientSvgPushBtn *b, const QString &image, int tip = 0);

    kvFISHEYE_COMB_TYPE_E m_mode = kvFISHEYE_COMB_TYPE_E(0);
    KvFisheyeModeWidget *m_picker = nullptr;
    Widget_LocalPlayback_Video *m_video = nullptr;
    Widget_LocalPlayback_TimeCtrl *m_timeCtrl = nullptr;
    QLabel *m_speed = nullptr;
    QString m_speedImage;
    bool m_pauseLook = false;
};
