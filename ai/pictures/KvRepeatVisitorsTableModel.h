#pragma once
// The repeat-visitor result table: one row per snapped record of a visitor
// (number, channel, start, end, play button). One instance for the program,
// made by the service registry on first use.
#include <QAbstractTableModel>
#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>

class DeviceIteminfo;
class SSPushButton;

// One row: one appearance of the visitor.
struct KvRepeatVisitorsBaseObj {
    QVariant uuid = QVariant(-1);
    QString chName;
    QDateTime startTime;
    QDateTime endTime;
};

class KvRepeatVisitorsTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Column { ColNumber = 0, ColChannel = 1, ColStart = 2, ColEnd = 3, ColPlay = 4 };

    explicit KvRepeatVisitorsTableModel(QObject *parent = nullptr);
    ~KvRepeatVisitorsTableModel() override;

    // Makes the registry answer getKvRepeatVisitorsTableModel with one model.
    static void installInRegistry();

    void setInfo(const QList<QJsonObject> &records, DeviceIteminfo *device);
    void ClearModel();

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<KvRepeatVisitorsBaseObj *> &rows() const { return m_listRows; }
    const QList<QJsonObject> &records() const { return m_listRecords; }

private:
    void setHorizontalHeaderList();
    void deleteRows();

    QStringList m_listHeader;
    QList<QJsonObject> m_listRecords;
    QList<KvRepeatVisitorsBaseObj *> m_listRows;
};

// Draws a play button in the last column and reports its click by row.
class KvRepeatVisitorsTableDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit KvRepeatVisitorsTableDelegate(QObject *parent = nullptr);
    ~KvRepeatVisitorsTableDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    bool PlayEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);

    QRect drawnRect(const QRect &cell) const;
    QRect hitRect(const QRect &cell) const;

signals:
    void playVideo(int row);

private:
    QPoint m_ptMouse;
    SSPushButton *m_pPlayBtn = nullptr;
    int m_nSpacing = 5;
    int m_nBtnWidth = 25;
    int m_nBtnHeight = 25;
    int m_nBtnState = -1;
    bool m_bHandled = false;
};
