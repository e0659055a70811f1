#pragma once
// The picture area of the face group editor: the face picture stretched over
// the widget, and on a click a menu to take a new picture from a local file
// or from the device's snapped faces. It only announces the choice.
#include <QByteArray>
#include <QWidget>

class QAction;
class kvPopMenuWidget;

class kvFaceConfigWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 134;
    static constexpr int kDefaultHeight = 173;

    explicit kvFaceConfigWidget(QWidget *parent = nullptr);
    ~kvFaceConfigWidget() override;

    void setPicName(const QByteArray &picture);
    QByteArray getPicName() const { return m_PicName; }
    kvPopMenuWidget *menu() const { return m_pMenu; }
    QAction *localAction() const { return m_pActLocal; }
    QAction *remoteAction() const { return m_pActRemote; }

signals:
    void getLocalPicture();
    void getRemotePicture();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QByteArray m_PicName;
    kvPopMenuWidget *m_pMenu = nullptr;
    QAction *m_pActLocal = nullptr;
    QAction *m_pActRemote = nullptr;
};
