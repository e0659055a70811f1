/*
 * Shows the clock, the date and a small processor load bar, with a hover window about the login.
 * One timer drives the display: a tick rewrites the labels, takes a new sample of the processor
 * counters and turns the difference to the previous sample into a percentage for the bar. Entering
 * the widget fills the hover window from the login source and places it below; leaving hides it.
 * The sample and login sources are function statics, so replacing one affects all meters.
 */
#include "KvCpuMeter.h"

#include "CXmlLanguage.h"
#include "KvDate.h"
#include "KvEditionLook.h"

#include <QCloseEvent>
#include <QDebug>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QSpacerItem>
#include <QTimer>

namespace {
const int kTickMs = 1000;
const int kTickDivisions = 10;
const char kLoginTimePattern[] = "yyyy-MM-dd hh:mm:ss";

std::function<std::optional<kv::CpuTimes>()> &sampleSource()
{
    static std::function<std::optional<kv::CpuTimes>()> f;
    return f;
}
std::function<KvCpuLoginInfo()> &loginSource()
{
    static std::function<KvCpuLoginInfo()> f;
    return f;
}

// The first matching edition wins, so the order matters when several flags are set. Asked on each
// paint.
QColor trackColour()
{
    const KvEditionLook e = kvEditionLook();
    if (e.ruskel) return QColor(190, 42, 66);
    if (e.pallum || e.gavrow) return QColor(141, 217, 175);
    if (e.darvo) return QColor(65, 67, 69);
    if (e.lissen) return QColor(135, 135, 135);
    if (e.kemro) return QColor(188, 189, 192);
    if (e.oskary) return QColor(182, 83, 253);
    if (e.cendrix) return QColor(168, 235, 18);
    return QColor(80, 183, 250);
}

QColor fillColour() { return kvEditionLook().kemro ? QColor(255, 242, 18) : QColor(255, 210, 55); }
} // namespace

// ---- myProgressBar1 -------------------------------------------------------

myProgressBar1::myProgressBar1(QWidget *parent) : QFrame(parent) { setObjectName(QStringLiteral("myProgressBar1")); }

void myProgressBar1::setValue(double value)
{
    m_value = value;
    update();
}

void myProgressBar1::setRange(double minimum, double maximum)
{
    m_min = minimum;
    m_max = maximum;
    update();
}

// Computes the x of the tick lines from a whole-pixel step, a tenth of the width rounded down. A
// width of 40 gives 4, 8 and so on to 40; a width of 45 also has step 4, runs to 44 and adds 48,
// which lies outside.
QVector<int> myProgressBar1::tickPositions(int width)
{
    QVector<int> xs;
    if (width <= 0)
        return xs;
    const int step = width / kTickDivisions;
    // Under ten pixels the step is 0 and the loop below would not end.
    if (step == 0)
        return xs;
    for (int x = step; x < width; x += step)
        xs << x;
    // The loop stops below the width; the last line lies at or past it.
    xs << xs.last() + step;
    return xs;
}

void myProgressBar1::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    drawBar(&p);
}

// Paints the track, the fill and then the ticks, so the lines stay visible over both.
void myProgressBar1::drawBar(QPainter *painter)
{
    painter->save();
    painter->setPen(Qt::NoPen);
    const QRect r(0, 0, width(), height());
    painter->setBrush(trackColour());
    painter->drawRoundedRect(r, 0, 0);
    const double range = m_max - m_min;
    // An empty or reversed range draws no fill. With a range of 0 to 100 and a width of 40, the
    // value 25 fills 10 pixels.
    const double fill = range > 0 ? width() / range * m_value : 0;
    QLinearGradient g(0, 0, width(), 0);
    g.setColorAt(0, fillColour());
    g.setColorAt(0.5, fillColour());
    g.setColorAt(1, fillColour());
    painter->setBrush(g);
    painter->drawRoundedRect(QRectF(0, 0, fill, height()), 0, 0);
    painter->setPen(QPen(Qt::black, 0));
    for (int x : tickPositions(width()))
        painter->drawLine(x, 0, x, height());
    painter->restore();
}

// ---- KvCpuToolTip ---------------------------------------------------------

KvCpuToolTip::KvCpuToolTip(QWidget *parent) : QFrame(parent) { Init(); }

void KvCpuToolTip::Init()
{
    m_caption1 = new QLabel;
    m_caption2 = new QLabel;
    m_value1 = new QLabel;
    m_value2 = new QLabel;
    m_time = new QLabel;
    m_time->setObjectName(QStringLiteral("time"));
    auto *form = new QFormLayout(this);
    form->addRow(m_caption1, m_value1);
    form->addRow(m_caption2, m_value2);
    form->addRow(LoadStringFromID(127), m_time);
    form->setSpacing(5);
    form->setContentsMargins(5, 5, 5, 5);
    // Makes the frame a window of its own even with a parent, so it is positioned in screen
    // coordinates.
    setWindowFlags(Qt::ToolTip);
    m_time->setStyleSheet(QStringLiteral("font-size:11px;"));
    // The second row stays hidden; setRows still fills it and value2() reads it.
    m_caption2->hide();
    m_value2->hide();
}

void KvCpuToolTip::setRows(const QString &caption1, const QString &value1, const QString &caption2,
                           const QString &value2, const QString &time)
{
    m_value1->setText(value1);
    m_value2->setText(value2);
    m_time->setText(time);
    m_caption1->setText(caption1);
    m_caption2->setText(caption2);
}

QString KvCpuToolTip::value1() const { return m_value1->text(); }
QString KvCpuToolTip::value2() const { return m_value2->text(); }
QString KvCpuToolTip::timeText() const { return m_time->text(); }

void KvCpuToolTip::closeEvent(QCloseEvent *event)
{
    // Refuses the close and hides instead, so that Widget_Cpu can show the same object again.
    event->ignore();
    hide();
}

// ---- Widget_Cpu -----------------------------------------------------------

void Widget_Cpu::setSampleSource(std::function<std::optional<kv::CpuTimes>()> source) { sampleSource() = std::move(source); }
void Widget_Cpu::setLoginInfoSource(std::function<KvCpuLoginInfo()> source) { loginSource() = std::move(source); }

Widget_Cpu::Widget_Cpu(QWidget *parent) : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Widget_Cpu"));
    resize(207, 38);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    policy.setHeightForWidth(sizePolicy().hasHeightForWidth());
    setSizePolicy(policy);
    setMinimumSize(130, 38);
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    outer->setSpacing(4);
    outer->setContentsMargins(0, 3, 3, 3);
    outer->addItem(new QSpacerItem(0, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto *inner = new QHBoxLayout;
    inner->setObjectName(QStringLiteral("horizontalLayout"));
    inner->setSpacing(5);
    QFont arial(QStringLiteral("Arial"), 10);
    arial.setBold(false);
    arial.setItalic(false);
    m_time = new QLabel(this);
    m_time->setObjectName(QStringLiteral("m_pLbTime"));
    m_time->setMinimumSize(50, 17);
    m_time->setFont(arial);
    m_time->setAlignment(Qt::AlignCenter);
    m_date = new QLabel(this);
    m_date->setObjectName(QStringLiteral("m_pLbDate"));
    m_date->setFixedSize(76, 17);
    m_date->setFont(arial);
    m_date->setAlignment(Qt::AlignCenter);
    inner->addWidget(m_time);
    inner->addWidget(m_date);
    outer->addLayout(inner);
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("Cpu_label"));
    m_caption->setFont(arial);
    outer->addWidget(m_caption);
    setWindowTitle(QStringLiteral("Form"));
    m_time->setText(QStringLiteral("09:31:25"));
    m_date->setText(QStringLiteral("1999-01-01"));
    m_caption->setText(QStringLiteral(" CPU"));
    // Init needs the labels and the layout made above, and replaces the sample time and date at
    // once.
    Init();
    m_caption->setText(LoadStringFromID(50));
}

void Widget_Cpu::Init()
{
    // Fills the clock now, as the timer first fires after a second; the load waits for that first
    // tick.
    xytimerUpDate();
    m_bar = new myProgressBar1(this);
    m_bar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_bar->setFixedSize(40, 14); // the bar declares no size of its own
    m_bar->setVisible(true);
    // Valid because the constructor installed a QHBoxLayout; another layout type there would break
    // this cast.
    auto *outer = static_cast<QHBoxLayout *>(layout());
    outer->addSpacing(3);
    outer->addWidget(m_bar);
    m_toolTip = new KvCpuToolTip(this);
    m_time->setStyleSheet(QStringLiteral("QLabel{font:10px;}"));
    m_date->setStyleSheet(QStringLiteral("QLabel{font:11px;}"));
    m_caption->setStyleSheet(QStringLiteral("QLabel{font:12px;}"));
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &Widget_Cpu::xytimerUpDate);
    connect(m_timer, &QTimer::timeout, this, &Widget_Cpu::cpuUpDate);
    m_timer->start(kTickMs);
}

bool Widget_Cpu::isToolTipShow() const { return !m_toolTip->isHidden(); }

// Hides the caption and the bar; the timer keeps sampling, so the load is current when they
// return.
void Widget_Cpu::setOnlyShowTime(bool only)
{
    m_caption->setHidden(only);
    m_bar->setHidden(only);
}

QString Widget_Cpu::getStringDevType(int type)
{
    switch (type) {
    case 0: return QStringLiteral("DVR");
    case 1: return QStringLiteral("MVR");
    case 2: return QStringLiteral("INTEL");
    case 3: return QStringLiteral("NVR");
    case 4: return QStringLiteral("IPC");
    case 6: return QStringLiteral("HDVR");
    default: return QStringLiteral("Unknow");
    }
}

void Widget_Cpu::xytimerUpDate()
{
    const QDateTime now = QDateTime::currentDateTime();
    m_time->setText(KvDateTime::toString(now, KvTime::DisplayTimeFormat()));
    m_date->setText(KvDateTime::display(now, KvDate::DisplayDateFormat(0)));
}

// Splits the difference of two samples into user, system and idle ticks. busyTicks must include
// userTicks and totalTicks must include busyTicks, since the parts are found by subtraction.
// Differences of 30 user, 40 busy and 200 total give user 30, system 10, idle 160 and a load of
// 20.
std::optional<quint64> Widget_Cpu::loadPercent(const kv::CpuTimes &earlier, const kv::CpuTimes &later)
{
    // Unsigned 64-bit deltas: a counter that went backwards wraps and gives
    // a load above 100, which the caller does not show.
    const quint64 user = later.userTicks - earlier.userTicks;
    const quint64 system = (later.busyTicks - later.userTicks) - (earlier.busyTicks - earlier.userTicks);
    const quint64 idle = (later.totalTicks - later.busyTicks) - (earlier.totalTicks - earlier.busyTicks);
    const quint64 total = user + system + idle;
    // No tick has passed between the samples, and the division below would fail.
    if (total == 0)
        return std::nullopt;
    // Each share to two decimals in integers; their sum rounded half up.
    const auto share = [total](quint64 part) {
        // For one tick of three, 100 / 3 is 33 and the remainder 1 gives 33 hundredths, so the
        // share is 33.33. Two such shares and the 0.5 make 67.16, returned as 67.
        const quint64 whole = part * 100 / total;
        const quint64 fraction = ((part * 100) % total) * 100 / total;
        return double(whole) + double(fraction) / 100.0;
    };
    return quint64(share(user) + share(system) + 0.5);
}

void Widget_Cpu::cpuUpDate()
{
    const std::optional<kv::CpuTimes> sample = sampleSource() ? sampleSource()() : kv::readCpuTimes();
    if (!sample) {
        qDebug() << "Error in reading the processor statistics";
        // A failed read leaves both samples alone, so the next difference spans the gap.
        return;
    }
    m_previous = m_current;
    m_current = *sample;
    const std::optional<quint64> load = loadPercent(m_previous, m_current);
    if (!load)
        return;
    // Kept even above 100, while the bar stays at its last value.
    m_lastLoad = *load;
    if (*load > 100)
        return;
    m_bar->setValue(double(*load));
}

void Widget_Cpu::fillToolTip()
{
    const KvCpuLoginInfo info = loginSource() ? loginSource()() : KvCpuLoginInfo();
    QString caption1, value1, caption2, value2;
    if (info.deviceLogin) {
        caption1 = LoadStringFromID(65) + QLatin1Char(':');
        value1 = info.deviceP2pType != 0 ? info.deviceP2pId : info.deviceAddress;
        caption2 = LoadStringFromID(69);
        value2 = getStringDevType(info.deviceType);
    } else {
        caption1 = LoadStringFromID(300) + QLatin1Char(':');
        value1 = info.userName;
        caption2 = LoadStringFromID(646);
        value2 = LoadStringFromID(info.userType == 1 ? 688 : info.userType == 0 ? 647 : 648);
    }
    const QString pattern = QString::fromLatin1(kLoginTimePattern);
    const QDateTime t = QDateTime::fromString(info.loginTime, pattern);
    // A login time that does not match the pattern gives an empty text. toString and display are
    // given the same format.
    const QString time = t.isValid() ? KvDateTime::display(KvDateTime::toString(t, KvDateTime::DisplayDateTimeFormat(0)),
                                                           KvDateTime::DisplayDateTimeFormat(0))
                                     : QString();
    m_toolTip->setRows(caption1, value1, caption2, value2, time);
}

void Widget_Cpu::enterEvent(QEvent *event)
{
    // The text is read once per entry and not refreshed while the window is open.
    fillToolTip();
    m_toolTip->resize(width() + 5, m_toolTip->height());
    m_toolTip->show();
    const QPoint g = mapToGlobal(QPoint(0, 0));
    // Moved after show, since showing may widen the window to fit its text. The right edges line
    // up: a meter 207 wide with a window of 212 lets it stand out 5 pixels to the left, and it
    // overlaps the meter's bottom by 5.
    m_toolTip->move(g.x() + width() - m_toolTip->width(), g.y() + height() - 5);
    m_toolTip->setWindowState(Qt::WindowActive);
    QFrame::enterEvent(event);
}

void Widget_Cpu::leaveEvent(QEvent *event)
{
    m_toolTip->hide();
    QFrame::leaveEvent(event);
}
