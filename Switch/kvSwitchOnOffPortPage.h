#pragma once
// What the PoE, long-distance, mirroring and isolation pages share: an on/off
// table of the switch's ports read from the port configuration reply under
// the page's key, settable per row or for all rows through the header menu.
#include "kvPOEorLongDistanceConfigModel.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QWidget>

#include <functional>

class KvPortSwControlHeaderView;
class QPushButton;
class QTableView;

class kvSwitchOnOffPortPage : public QWidget {
    Q_OBJECT
public:
    ~kvSwitchOnOffPortPage() override;

    kvPOEorLongDistanceConfigModel *model() const { return m_model; }
    kvPOEorLongConfigDelegate *delegate() const { return m_delegate; }
    KvPortSwControlHeaderView *header() const { return m_header; }
    QTableView *table() const { return m_table; }
    const QList<_DevLongDistanceInfo> &rows() const { return m_rows; }

    // Set before a reload that the operator asked for; the next reply shows
    // the "refreshed" notice once.
    bool refreshPending = false;

protected:
    kvSwitchOnOffPortPage(int headerType, int modelKind, const QString &key, QWidget *parent);

    // Table and button set-up; the header menu reaches the model.
    void initTable(QTableView *table, QPushButton *save, QPushButton *refresh);
    // The rows of a reply's ports that `listed` takes (all when null).
    void readRows(const QJsonObject &reply, const std::function<bool(const QJsonObject &)> &listed);
    // Hands the rows to the model and keeps a box open on every row.
    void showRows();
    // {"index", key: on} per table row; the port numbered offIndex goes as off.
    QJsonArray savedPorts(int offIndex = -1) const;

    QList<_DevLongDistanceInfo> m_rows;

private:
    int m_headerType;
    QString m_key;
    QTableView *m_table = nullptr;
    kvPOEorLongDistanceConfigModel *m_model = nullptr;
    kvPOEorLongConfigDelegate *m_delegate = nullptr;
    KvPortSwControlHeaderView *m_header = nullptr;
};
