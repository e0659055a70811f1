#pragma once
#include "recordInfo.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <functional>

class QCheckBox;
class SSPushButton;

// A table model whose button cells keep a state byte (255 normal, 0 hover,
// 1 pressed) that the button delegates change.
class KvButtonCellModel {
public:
    virtual ~KvButtonCellModel() = default;
    virtual void setItemState(const QModelIndex &index, int state) = 0;
    virtual void setFixItemState(const QModelIndex &index, int state) = 0;
    virtual void clearIconState() = 0;
};

// The result table of the event playback search: one page of 20 recordings,
// a check column and three button cells (play, back up, lock).
class KvEventPlayBackModel : public QAbstractTableModel, public KvButtonCellModel {
    Q_OBJECT
public:
    static constexpr int kRowsPerPage = 20;
    static constexpr int kCheckRole = Qt::UserRole + 1024;
    static constexpr int kLockFlagRole = Qt::UserRole + 1;
    enum Column { ColCheck = 0, ColNumber, ColChannel, ColType, ColDate, ColStart, ColEnd, ColSize,
                  ColTag, ColBackup, ColLock, ColumnCount };

    explicit KvEventPlayBackModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;

    void setRecInfo(QList<recordInfo> records, int page);
    void updateHeaderView();
    void ShowRecinfo();
    QList<recordInfo> getRecinfoList() const { return m_records; }
    QList<recordInfo> getCheckRecinfoList() const;
    recordInfo getCurRowInfo(int row) const { return m_records.at(row); }
    void getCheckRemoveinfoList(QStringList &paths, QList<recordInfo> &records) const;
    void ChangeLockState(int recordId, int diskEventId, bool lock);
    void ChangeLockState(QString path, bool lock);

    void setItemState(const QModelIndex &index, int state) override;
    void setFixItemState(const QModelIndex &index, int state) override;
    void clearIconState() override;

signals:
    void changeCheckBox(Qt::CheckState state);

public slots:
    void changeSubCheckBox(Qt::CheckState state);

private:
    Qt::CheckState headerState() const;
    quint8 *cellState(int row, int column);

    QStringList m_headers;
    QList<recordInfo> m_records;
    QList<int> m_checked;
    int m_page = 1;
};

// The header whose first section is a three-state box that checks or
// unchecks all rows.
class KvEventPlayBackHeaderView : public QHeaderView {
    Q_OBJECT
public:
    KvEventPlayBackHeaderView(Qt::Orientation orientation, QWidget *parent = nullptr);
    QRect checkBoxRect(int section) const;
    int checkState() const { return m_state; }

signals:
    void checkStateChange(Qt::CheckState state);

public slots:
    void onCheckStateChangeToTable(Qt::CheckState state);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_state = 0;
    QCheckBox *m_box = nullptr;
};

// Draws three button cells per row and reports clicks as (row, column).
class KvButtonCellDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kButtonSize = 25;

    KvButtonCellDelegate(int firstColumn, QObject *parent);
    ~KvButtonCellDelegate() override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    static QRect buttonRect(const QRect &cell);

signals:
    void SendOperatesig(int row, int column);

protected:
    bool isButtonColumn(int column) const { return column >= m_first && column < m_first + 3; }
    virtual SSPushButton *buttonFor(const QModelIndex &index) const;

    SSPushButton *m_buttons[3] = {nullptr, nullptr, nullptr};
    QPoint m_lastPos;
    int m_width = kButtonSize;
    int m_height = kButtonSize;
    bool m_consume = false;
    mutable QPersistentModelIndex m_lastPainted;

private:
    int m_first;
};

// The event table's delegate: check column and the play, backup and lock cells.
class KvEventPlayBackDelegate : public KvButtonCellDelegate {
    Q_OBJECT
public:
    explicit KvEventPlayBackDelegate(QObject *parent = nullptr);
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    SSPushButton *buttonFor(const QModelIndex &index) const override;

private:
    mutable bool m_lockShown = false;
};

// The tag tables' delegate: play, edit and delete cells (columns 5 to 7).
class KvTagdelegate : public KvButtonCellDelegate {
    Q_OBJECT
public:
    explicit KvTagdelegate(QObject *parent = nullptr);
};

// The backup list: progress bar, delete and stop buttons, and the saved
// file's path as a link that reveals the file.
class kvPBBackUpRecordDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    static constexpr int kProgressRole = Qt::UserRole + 1024;
    static constexpr int kDownloadingRole = Qt::UserRole + 1025;
    static constexpr int kPathRole = Qt::UserRole + 1026;

    explicit kvPBBackUpRecordDelegate(QObject *parent = nullptr);
    ~kvPBBackUpRecordDelegate() override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    // Rectangles of the delete and (while downloading) stop buttons.
    QList<QRect> buttonRects(const QRect &cell, bool downloading) const;

    // Shows a saved file in the desktop's file manager; tests replace it.
    static void setFileRevealer(std::function<void(const QString &path)> revealer);

signals:
    void SendStopOrDeleteRecordSig(int row, bool remove);

private:
    SSPushButton *m_stop = nullptr;
    SSPushButton *m_delete = nullptr;
    int m_width = 48;
    int m_height = 48;
    int m_spacing = 5;
};
