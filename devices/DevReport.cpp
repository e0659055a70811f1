#include "DevReport.h"

#include "DeviceIteminfo.h"

#include <QJsonArray>
#include <QRegularExpression>
#include <QTimer>
#include <algorithm>

namespace {

constexpr int kMediaProtocol = 2;
const char kLineEnd[] = "\r\n";

// The value of a member as text (a member that is no string gives empty text).
QString textOf(const QJsonObject &o, const char *key) { return o.value(QLatin1String(key)).toString(); }

qint64 integerOf(const QJsonObject &o, const char *key)
{
    const QJsonValue v = o.value(QLatin1String(key));
    if (!v.isDouble())
        return 0;
    const double d = v.toDouble();
    return d == double(qint64(d)) ? qint64(d) : 0;
}

int channelNumber(const QString &key)
{
    QString digits = key;
    digits.remove(QStringLiteral("CH"));
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : 0;
}

} // namespace

DevReport::DevReport(QObject *parent) : QObject(parent)
{
    m_stepTimer = new QTimer(this);
    m_stepTimer->setSingleShot(true);
    m_stepTimer->setInterval(kStepMs);
    connect(m_stepTimer, &QTimer::timeout, this, &DevReport::nextDevice);
    m_limitTimer = new QTimer(this);
    m_limitTimer->setSingleShot(true);
    m_limitTimer->setInterval(kLimitMs);
    connect(m_limitTimer, &QTimer::timeout, this, [this] {
        m_busy = false;
        m_stepTimer->stop();
        emit getInfoFinish();
    });
}

DevReport::~DevReport() { clearData(); }

QByteArray DevReport::csvCell(const QString &text)
{
    QString cell = text;
    if (!cell.isEmpty() && QStringLiteral("=+-@").contains(cell.at(0)))
        cell.prepend(QLatin1Char('\''));
    cell.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return '"' + cell.toUtf8() + '"';
}

bool DevReport::SetDeviceList(const QList<DeviceIteminfo *> &devices)
{
    if (m_busy)
        return false;
    m_busy = true;
    m_report.clear();
    m_queue.clear();
    for (DeviceIteminfo *d : devices)
        m_queue << d;
    m_stepTimer->start();
    m_limitTimer->start();
    return true;
}

void DevReport::clearData()
{
    setCurrent(nullptr);
    m_busy = false;
    m_stepTimer->stop();
    m_queue.clear();
    m_baseInfo.clear();
    m_channels.clear();
    m_disks.clear();
    m_report.clear();
}

void DevReport::setCurrent(DeviceIteminfo *device)
{
    if (m_current)
        disconnect(m_current, &DeviceIteminfo::SendHttpDevInfo, this, &DevReport::RecvHttpDevInfo);
    m_current = device;
    if (device)
        connect(device, &DeviceIteminfo::SendHttpDevInfo, this, &DevReport::RecvHttpDevInfo, Qt::UniqueConnection);
}

void DevReport::nextDevice()
{
    if (m_queue.isEmpty()) {
        m_limitTimer->stop();
        m_busy = false;
        setCurrent(nullptr);
        emit getInfoFinish();
        return;
    }
    m_baseInfo.clear();
    m_channels.clear();
    m_disks.clear();
    DeviceIteminfo *device = m_queue.takeFirst();
    if (!device || device->m_realProtocol == kMediaProtocol) {
        m_stepTimer->start();
        return;
    }
    m_address = device->m_address;
    m_p2pId = device->m_p2pId;
    setCurrent(device);
    device->PostHttpApi(kBaseInfo);
}

void DevReport::RecvHttpDevInfo(int type, QJsonObject reply, int)
{
    if (!m_busy || sender() != m_current.data())
        return;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (type == kBaseInfo) {
        for (auto it = data.begin(); it != data.end(); ++it)
            m_baseInfo.insert(it.key(), it.value().toString());
        if (m_baseInfo.isEmpty())
            m_stepTimer->start();
        else
            m_current->PostHttpApi(kDiskInfo);
    } else if (type == kDiskInfo) {
        for (const QJsonValue &v : data.value(QStringLiteral("disk_info")).toArray())
            m_disks << v.toObject();
        m_current->PostHttpApi(kChannelInfo);
    } else if (type == kChannelInfo) {
        const QJsonObject channels = data.value(QStringLiteral("channel_info")).toObject();
        for (auto it = channels.begin(); it != channels.end(); ++it)
            m_channels.insert(it.key(), it.value().toObject());
        setData();
        m_stepTimer->start();
    }
}

void DevReport::setData()
{
    auto line = [this](const QList<QByteArray> &cells) {
        QByteArray out;
        for (int i = 0; i < cells.size(); ++i)
            out += (i ? "," : "") + cells.at(i);
        m_report += out + kLineEnd;
    };
    line({csvCell(QStringLiteral("Information: "))});
    const QList<QPair<const char *, const char *>> rows{{"Device Name", "device_name"},
                                                        {"Software Version", "software_version"},
                                                        {"IE Client Version", "ie_client_version"},
                                                        {"IP Address", "ip_address"},
                                                        {"P2P ID", "p2p_id"},
                                                        {"MAC", "mac_address"},
                                                        {"HDD Volume", "hdd_volume"}};
    for (const auto &row : rows) {
        const QString key = QLatin1String(row.second);
        // The client's own address and P2P ID stand in for missing members;
        // they pass the same cell quoting and formula guard as the device's texts.
        QByteArray value;
        if (m_baseInfo.contains(key))
            value = csvCell(m_baseInfo.value(key));
        else if (key == QLatin1String("ip_address"))
            value = csvCell(m_address);
        else if (key == QLatin1String("p2p_id"))
            value = csvCell(m_p2pId);
        line({csvCell(QLatin1String(row.first)), value});
    }
    m_report += kLineEnd;
    line({csvCell(QStringLiteral("Disk: "))});
    line({csvCell(QStringLiteral("No.")), csvCell(QStringLiteral("Serial No.")), csvCell(QStringLiteral("Model")),
          csvCell(QStringLiteral("Free/Total")), csvCell(QStringLiteral("Free/Total Time"))});
    for (const QJsonObject &disk : qAsConst(m_disks)) {
        if (disk.isEmpty())
            continue;
        line({csvCell(QString::number(integerOf(disk, "id"))), csvCell(textOf(disk, "serial_no")),
              csvCell(textOf(disk, "model")),
              csvCell(QStringLiteral("%1G/%2G")
                          .arg(integerOf(disk, "free_size") / 1024)
                          .arg(integerOf(disk, "total_size") / 1024)),
              csvCell(QStringLiteral("%1Hour/%2Hour")
                          .arg(integerOf(disk, "free_time") / 3600)
                          .arg(integerOf(disk, "total_time") / 3600))});
    }
    m_report += kLineEnd;
    line({csvCell(QStringLiteral("Channel Information: "))});
    line({csvCell(QStringLiteral("Channel")), csvCell(QStringLiteral("Alias")), csvCell(QStringLiteral("State")),
          csvCell(QStringLiteral("Mainstream")), csvCell(QStringLiteral("Substream")),
          csvCell(QStringLiteral("Mobilestream"))});
    QStringList keys = m_channels.keys();
    std::stable_sort(keys.begin(), keys.end(), [](const QString &a, const QString &b) {
        return channelNumber(a) < channelNumber(b);
    });
    auto noCommas = [](QString s) { return s.remove(QLatin1Char(',')); };
    for (const QString &key : keys) {
        const QJsonObject ch = m_channels.value(key);
        line({csvCell(key), csvCell(textOf(ch, "alias")), csvCell(textOf(ch, "state")),
              csvCell(noCommas(textOf(ch, "mainstream"))), csvCell(noCommas(textOf(ch, "substream"))),
              csvCell(noCommas(textOf(ch, "mobile_stream")))});
    }
    m_report += kLineEnd;
    m_report += kLineEnd;
}
