#pragma once
#include "KvShellRules.h"
#include "KvSystemFigures.h"

#include <QObject>
#include <QWidget>
#include <optional>

class QLabel;
class QProgressBar;
class QTimer;

// Processor load between two calls, from the kernel's tick counters.
class CCPUUsage {
public:
    CCPUUsage() = default;
    void SetUseCPUTimes(bool use);
    int GetCPUUsage();
    // Usage in percent since the previous call; 0 when the counters cannot
    // be read or no time passed. The first call measures since boot.
    int GetCPUUsageHostStatistics();

private:
    bool m_useCpuTimes = true;
    bool m_changed = true;
};

// The graphics-processor hooks: this platform reports no usage.
class GpuManager : public QObject {
    Q_OBJECT
public:
    static GpuManager *getInstance();
    bool initDll() { return true; }
    int startMonitor() { return 0; }
    int stopMonitor() { return 0; }
    int collectMonitorInfo() { return 0; }
signals:
    void GpuOverLoad(float);
};

// The workstation's processor, memory, network and graphics load, sampled
// once a second; reported to the main window when the load check is on.
class MonitorManage : public QWidget {
    Q_OBJECT
public:
    static constexpr int kTickMs = 1000;
    explicit MonitorManage(QWidget *parent = nullptr);

    static int s_cpuUsageRate;
    static int s_gpuUsageRate;

    QString networkText() const;
    QString memoryText() const;

public slots:
    void get_CpuUsage();
    void get_MemUsage();
    void get_NetUsage();
    void get_GpuUsage();
    void throwResourceStatus();

signals:
    void curResourceStatus(int cpu, int gpu);

private:
    QProgressBar *m_cpuBar = nullptr;
    QProgressBar *m_memBar = nullptr;
    QProgressBar *m_gpuBar = nullptr;
    QProgressBar *m_netBar = nullptr;
    QLabel *m_cpuLabel = nullptr;
    QLabel *m_memLabel = nullptr;
    QLabel *m_gpuLabel = nullptr;
    QLabel *m_netLabel = nullptr;
    CCPUUsage *m_cpu = nullptr;
    GpuManager *m_gpu = nullptr;
    QTimer *m_timer = nullptr;
};
