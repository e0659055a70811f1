#pragma once
// Item painter of the speaker trees. In the associate-cameras dialog (icon
// flag off) it draws a remove button on the row under the mouse pointer and
// clears that item's choice when it is clicked; in the speaker tree of the
// alarm configuration page (icon flag on) it draws each speaker's icon and
// no buttons. The drop-target line is the group trees' own.
#include "kvDevTreeView.h"

#include <QPoint>

#include <memory>

class SSPushButton;

class SpeakerTreeViewDelegate : public TreeViewLineDelegate {
    Q_OBJECT
public:
    static constexpr int kIconWidth = 40;
    static constexpr int kIconHeight = 36;

    explicit SpeakerTreeViewDelegate(bool iconMode);
    ~SpeakerTreeViewDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    void UpDateSpeakerView();

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    QRect slot(const QRect &row, int i) const;

    int m_btnWidth;
    int m_btnHeight;
    int m_btnSpacing;
    int m_btnCount;
    int m_btnOffset;
    int m_pressState = 0; // 0 hover, 1 pressed
    bool m_iconMode;
    QPoint m_lastPos;
    std::unique_ptr<SSPushButton> m_deleteButton;
};
