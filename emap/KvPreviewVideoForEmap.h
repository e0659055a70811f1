#pragma once
// A small framed live window of one channel: the video cell in its map mode,
// an optional title above it and a control bar that slides in over the
// bottom edge while the pointer is over the picture. The alarm screens use
// it without a channel and give it one per alarm; the topology view shows a
// fixed-size window for one camera.
#include <QFrame>
#include <memory>

class KvAlarmLiveView;
class KvVideoControlBar;
class PreviewVideo;
class QLabel;
class kvChannelData;

class KvPreviewVideoForEmap : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kBarHeight = 30;
    static constexpr int kTitleHeight = 25;
    static constexpr int kFixedWidth = 352;
    static constexpr int kFixedHeight = 288;
    static constexpr int kSmallWidth = 400;
    static constexpr int kSmallHeight = 300;
    static constexpr int kLargeWidth = 800;
    static constexpr int kLargeHeight = 600;
    static constexpr int kLargeFrom = 701;
    static constexpr int kBarInset = 10;

    KvPreviewVideoForEmap(kvChannelData *channel, QWidget *parent, bool fixedSize, bool alarmMode);
    ~KvPreviewVideoForEmap() override;

    void setChannel(kvChannelData *channel);
    void stopPreview();
    void setTitleVisible(bool visible);

    kvChannelData *channel() const { return m_channel; }
    PreviewVideo *video() const { return m_video; }
    KvVideoControlBar *controlBar() const { return m_bar; }
    QLabel *titleLabel() const { return m_title; }

    // The alarm screens' live view: an alarm-mode window.
    static std::unique_ptr<KvAlarmLiveView> makeAlarmLiveView();
    // Installs makeAlarmLiveView as the alarm screens' live view maker.
    static void installAsAlarmLiveView();

public slots:
    void enlargeWidget();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void placeBar();

    PreviewVideo *m_video = nullptr;
    KvVideoControlBar *m_bar = nullptr;
    QLabel *m_title = nullptr;
    kvChannelData *m_channel = nullptr;
    bool m_fixedSize;
    bool m_alarmMode;
};
