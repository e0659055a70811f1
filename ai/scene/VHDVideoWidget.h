#pragma once
// The video panel of the face scene page: live windows of the channels of
// one device on a scene screen, one or four at a time, with a button bar
// below to switch (and page) the layouts, choose the channels and switch the
// selected window between its main stream (with the AI marks) and its sub
// stream. A frame of theme pictures is drawn around the video and, when
// asked, a panel under the buttons.
#include <QList>
#include <QPixmap>
#include <QWidget>

class DeviceIteminfo;
class QPushButton;
class kvAISceneScreen;
class kvChannelData;

class VHDVideoWidget : public QWidget {
    Q_OBJECT
public:
    explicit VHDVideoWidget(QWidget *parent = nullptr);

    void setCurDevice(DeviceIteminfo *device);
    DeviceIteminfo *curDevice() const { return m_pCurDevice; }
    void setlistChn(QList<kvChannelData *> channels);
    QList<kvChannelData *> listChn() const { return m_listChn; }
    void setDisplaybar(bool shown);
    void windowBaseMoveRes();
    void setShowBottom(bool shown);
    bool showBottom() const { return m_bShowBottom; }
    bool isLayout4() const { return m_bLayout4; }
    bool aiMark() const { return m_bAiMark; }
    kvAISceneScreen *screen() const { return m_pWidPreview; }
    // The theme picture name each button shows: 0 one window, 1 four
    // windows, 2 channels, 3 AI mark.
    QString iconName(int button) const { return m_iconNames.value(button); }
    QPushButton *button(int index) const;

public slots:
    void switchScreenLayout1();
    void switchScreenLayout4();
    void switchChn();
    void selVideoChangeSlot();
    void onAiMarkClicked();

signals:
    // The channels the operator chose, in device order.
    void saveCurChn(QList<kvChannelData *> selChnlist);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void setButtonIcon(int button, const QString &name);
    void applyLayout();

    DeviceIteminfo *m_pCurDevice = nullptr;
    QList<kvChannelData *> m_listChn;
    bool m_bAiMark = false;
    bool m_bLayout4 = true;
    bool m_bShowBottom = true;
    kvAISceneScreen *m_pWidPreview = nullptr;
    QPushButton *m_pBtnRayout1 = nullptr;
    QPushButton *m_pBtnRayout4 = nullptr;
    QPushButton *m_pBtnSelectChn = nullptr;
    QPushButton *m_pBtnAiMark = nullptr;
    QStringList m_iconNames;
    QPixmap m_hLine;
    QPixmap m_vLine;
    QPixmap m_bottomLeft;
    QPixmap m_bottomMid;
    QPixmap m_bottomRight;
    QPixmap m_panelLeft;
    QPixmap m_panelMid;
    QPixmap m_panelRight;
};
