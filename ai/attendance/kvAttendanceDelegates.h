#pragma once
// Delegates of the face attendance page: the attendance table (detail button,
// one status icon per date) and the device tree (attendance check boxes).
#include <QIcon>
#include <QPoint>
#include <QStyledItemDelegate>

class QPushButton;
class SSPushButton;

class KvAttendanceTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // Pointer states over the detail button.
    enum PointerState {
        PointerNone = -1,
        PointerOver = 0,
        PointerPressed = 1,
    };
    static constexpr int DetailColumn = 3;
    static constexpr int FirstDateColumn = 4;

    explicit KvAttendanceTableDelegate(QObject *parent = nullptr);
    ~KvAttendanceTableDelegate() override;

    void setEndIndex(int column) { m_endColumn = column; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool DetailEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

    // The 25 by 25 icon square centred in a cell.
    static QRect iconRect(const QRect &cell);

signals:
    void openDetail(int row);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    QPoint m_mousePos;
    SSPushButton *m_detailButton = nullptr;
    SSPushButton *m_lateButton = nullptr;
    SSPushButton *m_leaveEarlyButton = nullptr;
    QPushButton *m_iconButton = nullptr;
    int m_iconGap = 5;
    int m_iconWidth = 25;
    int m_iconHeight = 25;
    int m_pointerState = PointerNone;
    int m_endColumn = 0;
    bool m_handled = false;
    QIcon m_normalIcon;
    QIcon m_lateIcon;
    QIcon m_leaveEarlyIcon;
    QIcon m_absenceIcon;
};

class KvAttendanceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    // The device tree's attendance check role.
    static constexpr int AttendanceCheckRole = 372;

    explicit KvAttendanceDelegate(QObject *parent = nullptr);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
};
