#include "kvSwitchOnOffPortPage.h"

#include "KvPortSwControlHeaderView.h"
#include "kvSwitchPortTables.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

using namespace kvswitchports;

kvSwitchOnOffPortPage::kvSwitchOnOffPortPage(int headerType, int modelKind, const QString &key, QWidget *parent)
    : QWidget(parent), m_headerType(headerType), m_key(key)
{
    m_model = new kvPOEorLongDistanceConfigModel(this, modelKind);
    m_delegate = new kvPOEorLongConfigDelegate(this);
}

kvSwitchOnOffPortPage::~kvSwitchOnOffPortPage() = default;

void kvSwitchOnOffPortPage::initTable(QTableView *table, QPushButton *save, QPushButton *refresh)
{
    m_table = table;
    setupPageButtons(save, refresh);
    m_header = new KvPortSwControlHeaderView(m_headerType, Qt::Horizontal);
    setupPortTable(table, m_header, m_model, m_delegate);
    connect(m_header, &KvPortSwControlHeaderView::ChangeSwStateSig, m_model,
            &kvPOEorLongDistanceConfigModel::setBatchdropdown);
}

void kvSwitchOnOffPortPage::readRows(const QJsonObject &reply, const std::function<bool(const QJsonObject &)> &listed)
{
    m_rows.clear();
    for (const QJsonValue &value : replyPorts(reply)) {
        const QJsonObject port = value.toObject();
        if (listed && !listed(port))
            continue;
        _DevLongDistanceInfo row;
        row.index = port.value(QStringLiteral("index")).toInt();
        row.portName = port.value(QStringLiteral("port_name")).toString();
        row.on = port.value(m_key).toBool();
        m_rows << row;
    }
}

void kvSwitchOnOffPortPage::showRows()
{
    m_model->setdataInfo(m_rows);
    openRowEditors(m_table, {kvPOEorLongDistanceConfigModel::kOnColumn});
}

QJsonArray kvSwitchOnOffPortPage::savedPorts(int offIndex) const
{
    QJsonArray ports;
    for (const _DevLongDistanceInfo &row : m_model->rows())
        ports.append(QJsonObject{{QStringLiteral("index"), row.index}, {m_key, row.index != offIndex && row.on}});
    return ports;
}
