#pragma once
// One page of a device's face list: a copy of each face object and the
// rows the operator checked, in the order they were checked.
#include <QAbstractTableModel>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QVector>

#include <initializer_list>
#include <iterator>

// The numbers of the checked rows in the order they were checked (a row
// checked twice is listed twice), with a lookup by row: asking whether a row
// is checked, or unchecking it, costs the same for ten rows as for a hundred
// thousand. Reads as a list: iteration, size, and the list of its numbers.
class KvCheckedRows {
public:
    KvCheckedRows() = default;
    KvCheckedRows(std::initializer_list<int> rows);
    KvCheckedRows(const QList<int> &rows);

    void append(int row);
    // Takes out the row's first entry; false when the row is not listed.
    bool removeOne(int row);
    bool contains(int row) const { return m_positions.contains(row); }
    int size() const { return m_count; }
    int count() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    void clear();
    void reserve(int rows);
    QList<int> toList() const;
    operator QList<int>() const { return toList(); }
    bool operator==(const KvCheckedRows &other) const { return toList() == other.toList(); }
    bool operator==(const QList<int> &other) const { return toList() == other; }

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = int;
        using difference_type = int;
        using pointer = const int *;
        using reference = const int &;
        const_iterator(const KvCheckedRows *rows, int at) : m_rows(rows), m_at(rows->nextListed(at)) {}
        const int &operator*() const { return m_rows->m_order.at(m_at); }
        const_iterator &operator++()
        {
            m_at = m_rows->nextListed(m_at + 1);
            return *this;
        }
        bool operator==(const const_iterator &o) const { return m_at == o.m_at; }
        bool operator!=(const const_iterator &o) const { return m_at != o.m_at; }

    private:
        const KvCheckedRows *m_rows;
        int m_at;
    };
    const_iterator begin() const { return const_iterator(this, 0); }
    const_iterator end() const { return const_iterator(this, m_order.size()); }

private:
    int nextListed(int at) const;
    void compact();

    QVector<int> m_order;       // row numbers in check order; taken-out entries stay as gaps
    QVector<bool> m_listed;     // whether the entry at that position is still listed
    QMultiHash<int, int> m_positions; // row -> positions of its entries in m_order
    int m_count = 0;
};

class KvFaceConfigModel : public QAbstractTableModel {
    Q_OBJECT
public:
    static constexpr int kCheckRole = 2304;

    explicit KvFaceConfigModel(QObject *parent = nullptr);
    ~KvFaceConfigModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setInfo(const QList<QJsonObject> &faces);
    QList<int> getChkLs() const { return m_chkList.toList(); }
    void updateHeaderView();
    int headerState() const;

    QList<QJsonObject *> m_infoList;
    KvCheckedRows m_chkList;

signals:
    void checkStateToHeaderView(int state);

public slots:
    void headerViewStateToTable(int state);

private:
    void setHorizontalHeaderList();
    bool isChecked(int row) const;

    QStringList m_headerList;
};
