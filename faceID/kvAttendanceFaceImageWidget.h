#pragma once
// One face tile: a 74 x 70 picture under a title row (text and check box),
// with an optional bottom row (channel and similarity). The theme styles it
// by the properties "upload", "hover", "selected" and "pressed".
#include <QByteArray>
#include "KvStyleFlagFrame.h"

#include <QFrame>
#include <QString>

class KvFacePicWidget;
class QCheckBox;
class QLabel;

class kvAttendanceFaceImageWidget : public KvStyleFlagFrame {
    Q_OBJECT
public:
    static constexpr int kPictureWidth = 74;
    static constexpr int kPictureHeight = 70;

    // kind: 0 title only, the title row turns red when not uploaded;
    // 1 and 4 both rows, a press does not tick; 2 both rows, no similarity;
    // 3 title only; 5 both rows, no check box.
    kvAttendanceFaceImageWidget(const QByteArray &picture, int kind, QWidget *parent = nullptr);
    ~kvAttendanceFaceImageWidget() override;

    void setTitleText(const QString &text);
    QString getTitleText() const;
    void setChNameText(const QString &text);
    void setSimilarityText(const QString &text);
    bool isSel() const;
    void setChkState(bool checked);
    // Kind 0 only: false shows the not-uploaded title row.
    void setUploadSuccess(bool uploaded);
    void setSelectRes(bool selected);

    QFrame *m_pFrameTitle = nullptr;
    QLabel *m_pLabTime = nullptr;
    QCheckBox *m_pChkSel = nullptr;
    KvFacePicWidget *m_pWidgetPic = nullptr;
    QFrame *m_pFrameBottom = nullptr;
    QLabel *m_pLabCh = nullptr;
    QLabel *m_pLabSimilarity = nullptr;

    const int m_nType;
    int m_nIndex = 0;
    bool m_bLeftPress = false;
    bool m_bSelRes = false;

signals:
    void sendChkStatus(int state);
    void LeftbtnClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    QList<QWidget *> restyledParts() const override { return {m_pFrameTitle, m_pFrameBottom}; }
};
