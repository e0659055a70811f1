#pragma once
// The delegate of the attendance record and calculation tables: the row
// check box of column 0, and the play button of the record table (kind 0,
// column 5) or the detail button of the calculation table (kind 1, column 12).
#include "kvButtonCellDelegate.h"

#include <QPoint>

class SSPushButton;

class KvRecordCalculationDelegate : public kvButtonCellDelegate {
    Q_OBJECT
public:
    static constexpr int kRecordKind = 0;
    static constexpr int kCalculationKind = 1;
    static constexpr int kPlayColumn = 5;
    static constexpr int kDetailColumn = 12;

    KvRecordCalculationDelegate(int kind, QObject *parent = nullptr);
    ~KvRecordCalculationDelegate() override;

    // Where the event handlers place the button of a cell.
    static QRect buttonRect(const QRect &cell);
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool PlayEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);
    bool DetailEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

signals:
    void playVideo(int row);
    void detailinfo(int row);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    bool buttonEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index, bool play);
    bool isButtonCell(const QModelIndex &index) const;

    const int m_kind;
    SSPushButton *m_playButton = nullptr;
    SSPushButton *m_detailButton = nullptr;
    int m_btnState = 0;
    QPoint m_mousePos;
    bool m_eventResult = false;
};
