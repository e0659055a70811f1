#pragma once
// One extra face picture of a repeat visitor in the picture selection strip:
// the picture, a delete button in the top-right corner, and the states
// "hover", "pressed" and "selected" for the theme's style sheet.
#include <QByteArray>
#include <QFrame>

class KvClientSvgPushBtn;
class KvFacePicWidget;

class KvRepeatVisitorsFaceImage : public QFrame {
    Q_OBJECT
public:
    explicit KvRepeatVisitorsFaceImage(const QByteArray &picture, QWidget *parent = nullptr);
    ~KvRepeatVisitorsFaceImage() override;

    void ShowBtn(bool shown);
    void setSelectRes(bool selected);

    bool m_clickEnabled = true;
    int m_picId = 0;
    KvClientSvgPushBtn *m_pBtnDel = nullptr;
    KvFacePicWidget *m_FacePic = nullptr;

public slots:
    void OnDelBtnClick();

signals:
    void DelPicReq(KvRepeatVisitorsFaceImage *tile);
    void RepeatPicIsClick(int id);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    bool setState(const char *name, bool on);
};
