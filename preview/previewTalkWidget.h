#pragma once
// The one floating talk bar of the live view: an icon of the kind of talk,
// the name of what is being talked to (with a broadcast's progress) and a
// stop button. Shown at the top of the grid of the window or page that
// talks; the stop button reaches every live window and the page.
#include <QIcon>
#include <QPointer>
#include <QWidget>

class DeviceIteminfo;
class QLabel;
class QToolButton;
class kvChannelData;

class previewTalkWidgetPrvate : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHeight = 38;

    explicit previewTalkWidgetPrvate(QWidget *parent = nullptr);
    void SetLabelText(const QString &text);
    void SetShowBtnIcon(const QIcon &icon);
    QLabel *label() const { return m_label; }
    QToolButton *stopButton() const { return m_pBtntalkstop; }

signals:
    void closeTalkBtnClicked();

protected:
    void resizeEvent(QResizeEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    void Init();
    void CreateConnect();
    void elide();

    QToolButton *m_pBtntalkshow = nullptr;
    QLabel *m_label = nullptr;
    QToolButton *m_pBtntalkstop = nullptr;
    QString m_text;
};

class previewTalkWidget : public QObject {
    Q_OBJECT
public:
    static constexpr int kFloodlightCommand = 125;
    static constexpr int kFloodlightTimeoutSec = 20;
    static constexpr int kStrOpenTotal = 3299;

    static previewTalkWidget *GetInstance();
    ~previewTalkWidget() override;

    void ShowWidget(QWidget *parent);
    void HideWidget();
    void CreateTalkWidget();
    void ConnectWindowMove(QWidget *window);
    void AdjustPos();
    bool isVisible() const;
    QWidget *widgetParent() const;
    void setDevice(DeviceIteminfo *device);
    void setChannel(kvChannelData *channel);
    void setReportProgress(int done, int total);
    int getReportProgress() const { return m_nReportProgress; }
    DeviceIteminfo *device() const { return m_device; }
    kvChannelData *channel() const { return m_channel; }
    previewTalkWidgetPrvate *bar() const { return m_pTalkWidget; }
    // The theme picture of the bar's left button ("preview/talkShow" or
    // "preview/ipspeakerShow").
    QString showIconName() const { return m_showIconName; }

    // The floodlight audio alarm of a device is switched off while it talks.
    static void postAudioAlarmOff(DeviceIteminfo *device, int channel);

signals:
    void closetalkSig();

public slots:
    void closeTalk();
    void UpdatePos();

private:
    previewTalkWidget();
    void applyLook();
    void setShowIcon(const QString &name);

    QPointer<previewTalkWidgetPrvate> m_pTalkWidget;
    QIcon m_showIcon;
    QString m_showIconName;
    QString m_labelText;
    int m_nReportProgress = 0;
    DeviceIteminfo *m_device = nullptr;
    kvChannelData *m_channel = nullptr;
    QMetaObject::Connection m_moveConnection;

    static previewTalkWidget *s_TalkWidget;
    static bool s_delp;
};
