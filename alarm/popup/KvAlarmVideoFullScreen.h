#pragma once
// The live video of an alarm channel over a whole screen for the pop-up time
// of the settings (or until Escape, or until the channel's alarm processing
// ends), used instead of the pop-up screen in pop-up mode 2.
#include "KvAlarmLiveView.h"

#include <QWidget>

#include <functional>
#include <memory>

class QTimer;
class kvChannelData;

class KvAlarmVideoFullScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultSeconds = 6;
    static constexpr int kScreenOfWidget = -1;

    // The live view maker (the e-map monitor's live window); a plain
    // placeholder view until one is installed.
    using LiveViewMaker = KvAlarmLiveView::Maker;
    static void setLiveViewMaker(LiveViewMaker maker);
    // Where the settings are read; tests give their own.
    struct Settings {
        int seconds = kDefaultSeconds;       // "function-customize/AlarmPopupTIME"
        int screen = kScreenOfWidget;        // "function-customize/AlarmPopupPosition"
    };
    static void setSettingsSource(std::function<Settings()> source);

    explicit KvAlarmVideoFullScreen(QWidget *parent = nullptr);
    ~KvAlarmVideoFullScreen() override;

    void addChannelPreview(kvChannelData *channel);
    kvChannelData *getChannel() const;
    // The screen to cover: the setting when it names an existing screen,
    // otherwise the screen the widget is on.
    static int screenIndex(int setting, int screenCount, int widgetScreen);

    QTimer *closeTimer() const { return m_closeTimer; }
    KvAlarmLiveView *liveView() const { return m_view.get(); }

public slots:
    void ClosePreviewWidget();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    std::unique_ptr<KvAlarmLiveView> m_view;
    QTimer *m_closeTimer = nullptr;
};
