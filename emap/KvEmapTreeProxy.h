#pragma once
// The search filter over the map tree: shows the maps whose names contain the
// search text and every map with such a descendant.
#include <QMap>
#include <QRegExp>
#include <QSortFilterProxyModel>

class KvEmap;

class KvEmapTreeProxy : public QSortFilterProxyModel
{
    Q_OBJECT
public:
    enum rexType : int {
        NameMatch = 0,
    };

    explicit KvEmapTreeProxy(QWidget *parent = nullptr);

    Q_INVOKABLE void setRegExp(const QRegExp &exp) { m_exp = exp; }
    void setRexType(rexType type) { m_type = type; }
    // Rebuilds the match cache from the tree model's root and re-filters.
    Q_INVOKABLE void update();

    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex &sourceParent) const override;
    bool lessThan(const QModelIndex &left, const QModelIndex &right) const override;

private:
    bool updateCompare(KvEmap *map);

    QRegExp m_exp;
    rexType m_type = NameMatch;
    QMap<KvEmap *, bool> m_cache;
};
