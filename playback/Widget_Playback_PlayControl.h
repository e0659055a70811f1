#pragma once
// The pop-up speed bar of the playback pages: nine buttons from 1/16 to 16
// times normal speed. A click reports the speed code (1 to 9, 5 normal);
// the page shows the speed in force with SetCurPlaySpeed.
#include <QFrame>

class KvClientSvgPushBtn;
class QButtonGroup;

class Widget_Playback_PlayControl : public QFrame {
    Q_OBJECT
public:
    static constexpr int kCodes = 9;
    static constexpr unsigned char kNormal = 5;

    explicit Widget_Playback_PlayControl(QWidget *parent = nullptr);

    void SetCurPlaySpeed(unsigned char code);
    void updateBtnStatus(KvClientSvgPushBtn *button);
    void SetBtnStatus();
    // The button of a code (1 to 9), null outside.
    KvClientSvgPushBtn *button(int code) const;
    KvClientSvgPushBtn *currentButton() const { return m_current; }

signals:
    void updatePlaySpeed(unsigned char code);

public slots:
    void onBtnClicked();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void InitWindow();
    void CreateConnection();

    KvClientSvgPushBtn *m_buttons[kCodes] = {};
    QButtonGroup *m_group = nullptr;
    KvClientSvgPushBtn *m_current = nullptr;
};
