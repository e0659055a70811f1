#pragma once
// The captures of one person on one day: one row per capture with a check
// box and row number, the channel, start, end and a play button. One model
// per process, shown by the attendance detail window.
#include <QAbstractTableModel>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QStringList>
#include <QStyledItemDelegate>
#include <QVariant>

class DeviceIteminfo;
class kvChannelData;
class SSPushButton;

// One row: a capture of the shown day.
struct KvAttendanceDetailObj {
    qint64 personId = -1;
    QVariant uuid = -1;
    int isChecked = 0;
    int status = 0;
    QString channelName;
    QDateTime startDateTime;
    QDateTime endDateTime;
};

class KvAttendanceDetailTableModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int CheckRole = Qt::UserRole + 1024;
    static constexpr int ColumnCheck = 0;
    static constexpr int ColumnChannel = 1;
    static constexpr int ColumnStart = 2;
    static constexpr int ColumnEnd = 3;
    static constexpr int ColumnPlay = 4;

    explicit KvAttendanceDetailTableModel(QObject *parent = nullptr);
    ~KvAttendanceDetailTableModel() override;

    // Makes getAttendanceDetailModel answer the one model of the process.
    static void installInRegistry();

    // The tree's first channel node of a device's channel number (the
    // device's own channels, not those of custom groups); null for none.
    static kvChannelData *deviceChannel(DeviceIteminfo *device, int channelNo);

    void setHorizontalHeaderList();
    // Rebuilds the rows from the person's captures of the date.
    void setInfo(qint64 personId, const QDate &date, DeviceIteminfo *device);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    void updateHeaderView();
    QList<int> getChkLs() const { return chkList; }
    void clearChkList() { chkList.clear(); }
    // 0 none, 1 some, 2 every row ticked.
    int headerState() const;

    QStringList headers;
    QList<int> chkList;
    QList<KvAttendanceDetailObj *> rows; // owned

public slots:
    void headerViewStateToTable(int state);

signals:
    void checkStateToHeaderView(int state);
};

class KvAttendanceDetailDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit KvAttendanceDetailDelegate(QObject *parent = nullptr);
    ~KvAttendanceDetailDelegate() override;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    static QRect getCheckBoxRect(const QStyleOptionViewItem &option);
    bool PlayEvent(QEvent *event, const QStyleOptionViewItem &option, const QModelIndex &index);
    // Where the play button is drawn in a cell.
    QRect playButtonRect(const QRect &cell) const;

    QPoint mousePos;
    SSPushButton *playButton = nullptr; // owned, never shown
    int buttonSpacing = 5;
    int buttonWidth = 25;
    int buttonHeight = 25;
    int playState = -1;
    bool eventHandled = false;

signals:
    void playVideo(int row);
};
