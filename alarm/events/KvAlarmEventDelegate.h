#pragma once
// The item delegate of the event centre's table: highlights the row of the
// alarm in the details pane, draws the level as a coloured badge and the
// processing state as an icon with a text, toggles the check mark of column
// 0 on a press, and asks for an alarm's picture or video on a press of their
// cells.
#include <QIcon>
#include <QStyledItemDelegate>

#include <memory>

class QPushButton;

class KvAlarmEventDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit KvAlarmEventDelegate(QObject *parent = nullptr);
    ~KvAlarmEventDelegate() override;

    void setSelectID(quint64 id) { m_selectID = id; }
    quint64 selectID() const { return m_selectID; }
    // The orange accent scheme's edition has its own highlight (read once,
    // at construction).
    bool orangeAccent() const { return m_orangeAccent; }

    static QColor highlightColour(bool orangeAccent);
    // Badge colour of a level; invalid for an unknown level.
    static QColor levelColour(int level);
    // Badge rectangle inside a cell rectangle.
    static QRect badgeRect(const QRect &cell);

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

signals:
    void openPicReq(QString path);
    void openVideoReq(QString path);

protected:
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

private:
    void paintProcessed(QPainter *painter, const QStyleOptionViewItem &option, bool processed) const;
    void paintLevel(QPainter *painter, const QRect &cell, int level) const;

    QIcon m_unprocessedIcon;
    QIcon m_processedIcon;
    std::unique_ptr<QPushButton> m_pDrawButton;
    quint64 m_selectID = 0;
    bool m_orangeAccent = false;
};
