#pragma once
#include "KvSystemFigures.h"

#include <QFrame>
#include <functional>
#include <optional>

class QLabel;
class QTimer;

// The painted load bar of the CPU meter.
class myProgressBar1 : public QFrame {
    Q_OBJECT
public:
    explicit myProgressBar1(QWidget *parent = nullptr);
    void setValue(double value);
    void setRange(double minimum, double maximum);
    double value() const { return m_value; }
    // x positions of the tick lines for a bar of this width.
    static QVector<int> tickPositions(int width);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void drawBar(QPainter *painter);
    double m_min = 0.0;
    double m_max = 100.0;
    double m_value = 0.0;
};

// Tool tip of the meter: who is logged in and since when.
class KvCpuToolTip : public QFrame {
    Q_OBJECT
public:
    explicit KvCpuToolTip(QWidget *parent = nullptr);
    void setRows(const QString &caption1, const QString &value1, const QString &caption2, const QString &value2,
                 const QString &time);
    QString value1() const;
    QString value2() const;
    QString timeText() const;

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void Init();
    QLabel *m_caption1 = nullptr;
    QLabel *m_caption2 = nullptr;
    QLabel *m_value1 = nullptr;
    QLabel *m_value2 = nullptr;
    QLabel *m_time = nullptr;
};

// What the tool tip shows about the current login.
struct KvCpuLoginInfo {
    bool deviceLogin = false;   // direct device login
    QString deviceAddress;
    QString deviceP2pId;
    int deviceP2pType = 0;
    int deviceType = 0;
    QString userName;
    int userType = 0;
    QString loginTime;          // "yyyy-MM-dd hh:mm:ss"
};

// Clock, date and processor load at the right of the title bar.
class Widget_Cpu : public QFrame {
    Q_OBJECT
public:
    explicit Widget_Cpu(QWidget *parent = nullptr);
    void Init();
    bool isToolTipShow() const;
    void setOnlyShowTime(bool only);
    static QString getStringDevType(int type);

    // Load in percent between two samples, rounded half up; nullopt when no
    // time passed. Counters that went backwards give values above 100.
    static std::optional<quint64> loadPercent(const kv::CpuTimes &earlier, const kv::CpuTimes &later);

    // Sources, replaceable at start-up or by tests.
    static void setSampleSource(std::function<std::optional<kv::CpuTimes>()> source);
    static void setLoginInfoSource(std::function<KvCpuLoginInfo()> source);

    myProgressBar1 *bar() const { return m_bar; }
    KvCpuToolTip *toolTipWindow() const { return m_toolTip; }
    quint64 lastLoad() const { return m_lastLoad; }
    QLabel *timeLabel() const { return m_time; }
    QLabel *dateLabel() const { return m_date; }
    void fillToolTip();

public slots:
    void xytimerUpDate();
    void cpuUpDate();

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QLabel *m_time = nullptr;
    QLabel *m_date = nullptr;
    QLabel *m_caption = nullptr;
    myProgressBar1 *m_bar = nullptr;
    KvCpuToolTip *m_toolTip = nullptr;
    quint64 m_lastLoad = 0;
    kv::CpuTimes m_current;
    kv::CpuTimes m_previous;
    QTimer *m_timer = nullptr;
};
