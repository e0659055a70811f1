#include "KvMonitorManage.h"

#include "KvAppSettings.h"
#include "KvNetFigures.h"

#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

int MonitorManage::s_cpuUsageRate = 0;
int MonitorManage::s_gpuUsageRate = 0;

namespace {
// Shared by every meter, as the previous sample must survive a new widget.
std::optional<kv::CpuTimes> s_previousCpu;
kvshell::NetRateTracker &netTracker()
{
    static kvshell::NetRateTracker tracker;
    return tracker;
}
} // namespace

void CCPUUsage::SetUseCPUTimes(bool use)
{
    if (use != m_useCpuTimes)
        m_changed = true;
    m_useCpuTimes = use;
}

int CCPUUsage::GetCPUUsage() { return GetCPUUsageHostStatistics(); }

int CCPUUsage::GetCPUUsageHostStatistics()
{
    const auto now = kv::readCpuTimes();
    if (!now)
        return 0;
    const kv::CpuTimes before = s_previousCpu.value_or(kv::CpuTimes{});
    s_previousCpu = now;
    // Counters that went back (a new sample source) measure nothing.
    if (now->totalTicks <= before.totalTicks || now->busyTicks < before.busyTicks || now->userTicks < before.userTicks)
        return 0;
    const quint64 user = now->userTicks - before.userTicks;
    const quint64 busy = now->busyTicks - before.busyTicks;
    const quint64 total = now->totalTicks - before.totalTicks;
    if (busy > total || user > busy)
        return 0;
    return kvshell::cpuUsageFromTicks(user, busy - user, total - busy);
}

GpuManager *GpuManager::getInstance()
{
    static GpuManager *instance = new GpuManager;
    return instance;
}

namespace {
QProgressBar *meterBar(const char *name, QWidget *parent)
{
    auto *bar = new QProgressBar(parent);
    bar->setObjectName(QLatin1String(name));
    bar->setOrientation(Qt::Vertical);
    bar->setFixedSize(10, 15);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
    return bar;
}

QLabel *caption(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setFont(QFont(QStringLiteral("Arial"), 10));
    return l;
}
} // namespace

MonitorManage::MonitorManage(QWidget *parent) : QWidget(parent)
{
    resize(386, 62);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 3);
    auto *first = new QHBoxLayout;
    first->setSpacing(10);
    auto group = [&](const QString &text, QProgressBar *&bar, const char *barName, QLabel *&value,
                     const char *labelName, int width, QHBoxLayout *row) {
        auto *g = new QHBoxLayout;
        g->setSpacing(4);
        g->addWidget(caption(text, this));
        bar = meterBar(barName, this);
        g->addWidget(bar);
        value = new QLabel(this);
        value->setObjectName(QLatin1String(labelName));
        value->setFixedWidth(width);
        g->addWidget(value);
        row->addLayout(g);
    };
    group(tr("CPU"), m_cpuBar, "progressBar_CPU", m_cpuLabel, "label_CPU", 35, first);
    group(tr("MEM"), m_memBar, "progressBar_Memory", m_memLabel, "label_Memory", 35, first);
    group(tr("GPU"), m_gpuBar, "progressBar_GPU", m_gpuLabel, "label_GPU", 35, first);
    first->addStretch();
    column->addLayout(first);
    column->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto *second = new QHBoxLayout;
    second->setSpacing(4);
    group(tr("NET"), m_netBar, "progressBar_Net", m_netLabel, "label_Net", 190, second);
    second->addStretch();
    column->addLayout(second);

    m_cpu = new CCPUUsage;
    m_cpu->SetUseCPUTimes(false);
    m_gpu = GpuManager::getInstance();
    m_gpu->startMonitor();
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &MonitorManage::get_CpuUsage);
    connect(m_timer, &QTimer::timeout, this, &MonitorManage::get_MemUsage);
    connect(m_timer, &QTimer::timeout, this, &MonitorManage::get_NetUsage);
    connect(m_timer, &QTimer::timeout, this, &MonitorManage::get_GpuUsage);
    connect(m_timer, &QTimer::timeout, this, &MonitorManage::throwResourceStatus);
    m_timer->start(kTickMs);
    connect(this, &QObject::destroyed, [cpu = m_cpu] { delete cpu; });
}

QString MonitorManage::networkText() const { return m_netLabel->text(); }
QString MonitorManage::memoryText() const { return m_memLabel->text(); }

void MonitorManage::get_CpuUsage()
{
    const int usage = m_cpu->GetCPUUsage();
    m_cpuBar->setValue(usage);
    m_cpuLabel->setText(QStringLiteral("%1%").arg(usage));
}

void MonitorManage::get_MemUsage()
{
    // Without a readable sample the meter keeps its last value.
    const auto figures = kv::readMemoryFigures();
    if (!figures || figures->totalKiB == 0)
        return;
    const int usage =
        kvshell::memoryUsageFrom(figures->totalKiB - qMin(figures->availableKiB, figures->totalKiB), figures->totalKiB);
    m_memLabel->setText(QStringLiteral("%1%").arg(usage));
    m_memBar->setValue(usage);
}

void MonitorManage::get_NetUsage()
{
    const auto counters = kv::readNetCounters();
    if (!counters) {
        qInfo() << "Failed to get interface addresses";
        return;
    }
    QList<kvshell::InterfaceCounters> list;
    for (const kv::NetCounters &c : *counters)
        list << kvshell::InterfaceCounters{c.name, quint32(c.receivedBytes), quint32(c.sentBytes)};
    const auto rate = netTracker().update(list);
    m_netLabel->setText(QStringLiteral("%1 %2").arg(kvshell::bitRateText(rate.received, true),
                                                     kvshell::bitRateText(rate.sent, false)));
    m_netBar->update();
}

void MonitorManage::get_GpuUsage()
{
    const int usage = m_gpu->collectMonitorInfo();
    m_gpuLabel->setText(QStringLiteral("%1%").arg(usage));
    m_gpuBar->setValue(usage);
}

void MonitorManage::throwResourceStatus()
{
    s_cpuUsageRate = m_cpuBar->value();
    s_gpuUsageRate = m_gpuBar->value();
    const KvAppSettings *s = KvAppSettings::instance();
    if (s && s->gen_checkcputhreshold.value())
        emit curResourceStatus(s_cpuUsageRate, s_gpuUsageRate);
}
