#pragma once
// One picture tile of the AI pages: a title line (text, edit button, check
// box) over the picture, and a bottom line (channel, buttons). The tile knows
// nothing of the record it shows; its owner sets texts, id and check state.
// States show through dynamic properties that the theme selects on.
#include <QByteArray>
#include "KvStyleFlagFrame.h"

#include <QFrame>
#include <QString>
#include <QVariant>

class KvClientSvgPushBtn;
class KvFacePicWidget;
class QAction;
class QCheckBox;
class QLabel;
class kvPopMenuWidget;

class KvFaceImageWidget : public KvStyleFlagFrame {
    Q_OBJECT
public:
    static constexpr int kDefaultWidth = 135;
    static constexpr int kDefaultHeight = 180;

    // kind: 0 no bottom line, only kind whose upload mark changes; 1 bottom
    // buttons by the parent grid's object name; 2, 3 no bottom line; 4 both
    // bottom buttons; 5 no check box; 6 no bottom line, right-click menu;
    // 7 no edit button, both bottom buttons when bottomButtons is set.
    KvFaceImageWidget(const QByteArray &picture, int kind, QWidget *parent = nullptr,
                      bool showEditButton = false, bool bottomButtons = false);
    ~KvFaceImageWidget() override;

    void setTitleText(const QString &text);
    void setLabText(const QString &text);
    void setChNameText(const QString &text);
    void setSimilarityText(const QString &text);
    QString getTitleText() const;
    QString getName() const;
    bool isSel() const;
    void setChkState(bool checked);
    void setChkVisible(bool visible);
    void setSelectRes(bool selected);
    void setUploadSuccess(bool uploaded);
    // Negative: no group; 3: block list; any other: allow list.
    void setFaceGroupID(int groupId);
    // Back to the state of a new tile of the same kind showing picture:
    // no id, texts, check, selection, press or group mark. A grid that shows
    // page after page keeps its tiles instead of building them anew.
    void resetForPicture(const QByteArray &picture);
    // Shortens text in place to width; true when it was shortened.
    static bool geteElidedText(const QFont &font, QString &text, int width);

    int kind() const { return m_kind; }
    const QByteArray &picture() const { return m_picData; }
    kvPopMenuWidget *menu() const { return m_picMenu; }
    QAction *moveToAction() const { return m_moveToAction; }
    QAction *deleteAction() const { return m_deleteAction; }

    QVariant id;
    qint64 faceId = -1;
    bool selectRes = false;
    int listIndex = 0;

    QFrame *m_pFrameTitle = nullptr;
    QLabel *m_pLabTime = nullptr;
    KvClientSvgPushBtn *m_pBtnInfo = nullptr;
    QCheckBox *m_pChkSel = nullptr;
    KvFacePicWidget *m_pWidgetPic = nullptr;
    QFrame *m_pFrameBottom = nullptr;
    QLabel *m_pLabCh = nullptr;
    QLabel *m_pLabSimilarity = nullptr;
    KvClientSvgPushBtn *m_BtnFaceInfo = nullptr;
    KvClientSvgPushBtn *m_BtnPlayBack = nullptr;

public slots:
    void OnInfoClick();
    void updateLabToolTips(QLabel *label, const QString &newText = QString());
    void ShowBottomInfoBtn();
    void ShowBottomPlaybackBtn();

signals:
    void picIsClick(QVariant id);
    void DoubleClicked(QVariant id);
    void sendChkStatus(int state);
    void SendCurPicStatus(KvFaceImageWidget *FaceWidget, int status);
    void LeftbtnClicked();
    void OpenInfo(QVariant id);
    void setFaceInfoEdit();
    void setFaceInfoDelete();
    void setFaceInfoMoveTo();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    QList<QWidget *> restyledParts() const override { return {m_pFrameTitle}; }
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void showBottomButton(KvClientSvgPushBtn *button, bool *request);
    void relayoutLabels();

    const int m_kind;
    bool m_pressStarted = false;
    const bool m_showEditButton;
    bool m_titleElided = false;
    bool m_infoRequested = false;
    bool m_playbackRequested = false;
    QByteArray m_picData;
    kvPopMenuWidget *m_picMenu = nullptr;
    QAction *m_moveToAction = nullptr;
    QAction *m_editAction = nullptr;
    QAction *m_deleteAction = nullptr;
};
