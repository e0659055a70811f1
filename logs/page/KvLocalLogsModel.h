#pragma once
// The rows of the last log search (client or device logs alike): the model
// owns them, filters them by a key and shows one page of 30.
#include <QAbstractTableModel>
#include <QList>
#include <QStringList>

class KvLogBaseClass;

class KvLocalLogsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kPageSize = 30;
    static constexpr int kAlignCentre = 132; // Qt::AlignCenter

    explicit KvLocalLogsModel(QObject *parent = nullptr);
    ~KvLocalLogsModel() override;

    void ClearAllLogs();
    // Takes the rows of a new answer (owned from now on).
    void setLogs(const QList<KvLogBaseClass *> &logs);
    // Filters by the key (stored when setKey) and shows the page (clamped);
    // returns the page count (at least 1).
    int onePageLogs(int page, const QString &key, bool setKey);
    // The column set of client logs of a main type, or of device logs.
    void updateHeaderData(int mainType, bool clientLogs);
    int filtercount() const { return m_filtered.size(); }
    KvLogBaseClass *getFilterLogForIndex(int index) const;
    bool isClientLogs() const { return m_clientLogs; }
    int mainType() const { return m_mainType; }
    // The time of a row as shown: parsed in its source's form, written in
    // the user's display format.
    static QString displayTime(const QString &text, bool clientLogs);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    QList<KvLogBaseClass *> m_all;
    QList<KvLogBaseClass *> m_filtered;
    QList<KvLogBaseClass *> m_page;
    QStringList m_headers;
    int m_mainType = 0;
    bool m_clientLogs = true;
    QString m_key;
};
