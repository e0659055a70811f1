#pragma once
// The picture viewer: one local picture stretched over 800 x 600 under a
// chooser holding the pictures opened in this window.
#include "Widget_DialogBase.h"

#include <QPixmap>

class KvFileComboBox;
class QLabel;

class Widget_Menu_OpenPicture : public Widget_DialogBase
{
    Q_OBJECT
public:
    static constexpr int kPictureWidth = 800;
    static constexpr int kPictureHeight = 600;
    static constexpr int kChooserWidth = 550;
    static constexpr int kMsgChooserTitle = 649;
    static constexpr int kMsgViewerTitle = 165;

    Widget_Menu_OpenPicture(QObject *receiver = nullptr, QWidget *parent = nullptr);

    void InitWindows();
    void openNewPicture(const QString &path);
    KvFileComboBox *chooser() const { return m_pSelectPicture; }
    QLabel *pictureLabel() const { return showPictureLabel; }

public slots:
    void OpenFile(QString path);

private:
    KvFileComboBox *m_pSelectPicture = nullptr;
    QLabel *showPictureLabel = nullptr;
    QPixmap m_picture;
};

// The picture source question of the face pages: local image (0) or
// captured image (1). Closed without a choice the source stays -1.
class AddOptionDialog : public Widget_DialogBase
{
    Q_OBJECT
public:
    static constexpr int kMsgLocal = 739;
    static constexpr int kMsgCaptured = 740;
    static constexpr int kMsgTitle = 607;

    explicit AddOptionDialog(QWidget *parent = nullptr);
    ~AddOptionDialog() override;

    int m_nType = -1;
    QPushButton *localButton() const { return m_pBtnLocal; }
    QPushButton *capturedButton() const { return m_pBtnCaptrue; }

private:
    QPushButton *m_pBtnLocal = nullptr;
    QPushButton *m_pBtnCaptrue = nullptr;
};
