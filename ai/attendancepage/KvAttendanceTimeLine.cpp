#include "KvAttendanceTimeLine.h"

#include "CXmlLanguage.h"
#include "KvAttendanceTableModel.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvEditionLook.h"
#include "KvLookEditions.h"
#include "kvAiSetupGeometry.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <cmath>

namespace {

struct ZoomStep {
    int minutes;
    int count;
};
constexpr ZoomStep kZoom[KvAttendanceTimeLine::kZoomSteps] = {{120, 12}, {60, 24}, {30, 48},
                                                              {15, 96},  {10, 144}, {5, 288}};
constexpr int kMinutesPerDay = 1440;
constexpr int kRowsWithoutDates = 7;
constexpr int kFontPixels = 12;
constexpr int kBarHeight = 10;
constexpr int kSameMinuteSeconds = 14;
constexpr int kShortBarSeconds = 30;
constexpr int kPressAbove = 6;
constexpr int kPressBelow = 12;
const QColor kLabelColour(0, 43, 54);
const QColor kGridColour(199, 214, 222);

QFont pixelFont()
{
    QFont f;
    f.setPixelSize(kFontPixels);
    return f;
}

int secondsOf(const QTime &t) { return t.hour() * 3600 + t.minute() * 60 + t.second(); }

QString clockText(int hour, int minute) { return QString::asprintf("%02d:%02d", hour, minute); }

} // namespace

KvAttendanceTimeLine::KvAttendanceTimeLine(QWidget *parent) : QFrame(parent), holder(parent)
{
    qRegisterMetaType<KvAttendanceObj::HumanType>();
}

void KvAttendanceTimeLine::updateData(qint64 person, const QList<QDate> &dateList, const QTime &onDuty,
                                      const QTime &offDuty)
{
    dates.clear();
    records.clear();
    personId = person;
    KvAttendanceTableModel *model = Model_ServiceLocator::getAttendModel();
    KvAttendanceObj *obj = model ? model->objects.value(person) : nullptr;
    if (!obj)
        return;
    dates = dateList;
    onDutyTime = onDuty;
    offDutyTime = offDuty;
    records = obj->records;
    update();
}

int KvAttendanceTimeLine::GetStartSecondTime() const { return windowStart.hour() * 3600 + windowStart.minute() * 60; }

int KvAttendanceTimeLine::ChangeTimeToPos(int hour, int minute, int second) const
{
    const int d = hour * 3600 + minute * 60 + second - GetStartSecondTime();
    const int u = divMinutes * 60;
    const int q = d / u;
    const int r = d % u;
    return int(q * divWidth + (double(r) / u) * divWidth + 0.5);
}

bool KvAttendanceTimeLine::GetCurTimeByPos(int x, QTime &time) const
{
    const QRect hit(QPoint(labelWidth, 0), QPoint(labelWidth + kDivisions * divWidth - 1, height() - 1));
    if (!hit.contains(QPoint(x, 1)) || divWidth <= 0)
        return false;
    time = time.addSecs(GetStartSecondTime() + ((x - labelWidth) * 60 * divMinutes) / divWidth);
    return true;
}

int KvAttendanceTimeLine::getRank(const QDate &date) const
{
    const int i = dates.indexOf(date);
    return i < 0 ? dates.size() : i;
}

int KvAttendanceTimeLine::axisPoint(int secondsOfDay) const
{
    return labelWidth + ChangeTimeToPos(0, 0, secondsOfDay);
}

void KvAttendanceTimeLine::computeSizes(bool keepRowsWithoutDates)
{
    labelWidth = 70;
    if (!dates.isEmpty())
        rowNum = dates.size();
    else if (!keepRowsWithoutDates)
        rowNum = kRowsWithoutDates;
    divWidth = (width() - labelWidth - kRightReserve) / kDivisions;
    rowHeight = qMax(kMinRowHeight, (height() - bottomReserve) / qMax(rowNum, 1));
}

void KvAttendanceTimeLine::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    computeSizes(false);
}

void KvAttendanceTimeLine::paintEvent(QPaintEvent *event)
{
    QFrame::paintEvent(event);
    computeSizes(true);
    QPainter p(this);
    // The page's own light colour: the chart's dark labels and lines stay
    // readable whatever the theme paints behind them.
    p.fillRect(rect(), kvaisetup::editionLook().background);
    p.setFont(pixelFont());
    const int axisEnd = labelWidth + kDivisions * divWidth;
    for (int c = 0; c < dates.size(); ++c) {
        const QDate &d = dates.at(c);
        p.setPen(hasSelection && d == selectedDate ? QColor(Qt::red) : kLabelColour);
        p.drawText(QRect(0, c * rowHeight, labelWidth, rowHeight), Qt::AlignRight | Qt::AlignTop,
                   KvDate::toString(d, QStringLiteral("MM.dd")));
        p.setPen(kGridColour);
        p.drawLine(labelWidth, c * rowHeight + barHalf, axisEnd, c * rowHeight + barHalf);
    }

    p.setPen(QPen(Qt::black, 2));
    auto dutyLine = [&](const QTime &t) {
        const int x = ChangeTimeToPos(t.hour(), t.minute(), t.second());
        if (x < 0 || x > kDivisions * divWidth)
            return -1;
        p.drawLine(labelWidth + x, 0, labelWidth + x, height() - 1);
        return labelWidth + x;
    };
    onDutyX = dutyLine(onDutyTime);
    offDutyX = dutyLine(offDutyTime);
    p.drawLine(labelWidth, 0, labelWidth, height() - 1);

    p.setPen(QPen(Qt::black, 1));
    const QList<QDate> keys = records.uniqueKeys();
    for (const QDate &date : keys) {
        const QList<KvAttendanceObj::HumanType> day = records.values(date);
        for (const KvAttendanceObj::HumanType &h : day) {
            if (!h.startTime.isValid() || !h.endTime.isValid())
                return;
            int drawnEnd = secondsOf(h.endTime);
            if (h.startTime.hour() == h.endTime.hour() && h.startTime.minute() == h.endTime.minute() &&
                h.startTime.second() - h.endTime.second() <= kSameMinuteSeconds)
                drawnEnd = secondsOf(h.startTime) + kShortBarSeconds;
            const int row = getRank(date);
            const int start = axisPoint(secondsOf(h.startTime));
            int end = 0;
            QColor colour(Qt::green);
            // Dates, not days of the year: a capture over New Year's midnight passes midnight too.
            if (h.endDateTime.date() > h.startDateTime.date()) {
                end = axisPoint(drawnEnd + kSecondsPerDay);
            } else {
                if (h.startTime.msecsSinceStartOfDay() >= onDutyTime.msecsSinceStartOfDay() &&
                    h.endTime.msecsSinceStartOfDay() <= offDutyTime.msecsSinceStartOfDay())
                    colour = Qt::red;
                end = axisPoint(drawnEnd);
            }
            p.fillRect(QRect(QPoint(start, row * rowHeight), QPoint(end, row * rowHeight + kBarHeight)), colour);
        }
    }
}

void KvAttendanceTimeLine::mousePressEvent(QMouseEvent *event)
{
    const int y = qRound(event->localPos().y());
    const int row = y / rowHeight;
    hasSelection = row * rowHeight - kPressAbove < y && y < row * rowHeight + kPressBelow && row < dates.size();
    if (hasSelection)
        selectedDate = dates.at(row);
    update();
}

void KvAttendanceTimeLine::mouseReleaseEvent(QMouseEvent *event)
{
    if (!hasSelection)
        return;
    QTime at(0, 0, 0);
    GetCurTimeByPos(qRound(event->localPos().x()), at);
    const QList<KvAttendanceObj::HumanType> day = records.values(selectedDate);
    for (int i = day.size() - 1; i >= 0; --i) {
        if (day.at(i).endTime > at) {
            emit readyPlay(day.at(i));
            return;
        }
    }
}

void KvAttendanceTimeLine::mouseMoveEvent(QMouseEvent *) {}
void KvAttendanceTimeLine::mouseDoubleClickEvent(QMouseEvent *) {}
void KvAttendanceTimeLine::leaveEvent(QEvent *) {}

void KvAttendanceTimeLine::ZoomChange()
{
    divMinutes = kZoom[zoomIndex].minutes;
    divCount = kZoom[zoomIndex].count;
    const int m = windowStart.hour() * 60 + windowStart.minute();
    if (m + kDivisions * divMinutes <= kMinutesPerDay) {
        firstDiv = m / divMinutes;
        lastDiv = firstDiv + kDivisions;
        windowStart = QTime(m / 60, (m % 60) - (m % 60) % divMinutes, 0);
    } else {
        lastDiv = divCount;
        firstDiv = divCount - kDivisions;
        windowStart = QTime(0, 0).addSecs((kMinutesPerDay - kDivisions * divMinutes) * 60);
    }
}

void KvAttendanceTimeLine::moved()
{
    update();
    if (holder)
        holder->repaint();
}

void KvAttendanceTimeLine::btnZoomOut()
{
    if (zoomIndex >= kZoomSteps - 1)
        return;
    ++zoomIndex;
    ZoomChange();
    moved();
}

void KvAttendanceTimeLine::btnZoomIn()
{
    if (zoomIndex <= 0)
        return;
    --zoomIndex;
    ZoomChange();
    moved();
}

void KvAttendanceTimeLine::btnNext()
{
    if (firstDiv <= 0)
        return;
    windowStart = windowStart.addSecs(-divMinutes * 60);
    --firstDiv;
    --lastDiv;
    moved();
}

void KvAttendanceTimeLine::btnForward()
{
    if (lastDiv >= divCount)
        return;
    windowStart = windowStart.addSecs(divMinutes * 60);
    ++firstDiv;
    ++lastDiv;
    moved();
}

// ---- holder ----

namespace {

KvClientSvgPushBtn *scaleButton(QWidget *parent, int tipId, const char *image, const char *suffix)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setToolTip(LoadStringFromID(tipId));
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(image), true, QLatin1String(suffix)), QString(), 4, 2);
    return b;
}

constexpr int kEarlierX = 36;
constexpr int kLaterFromRight = 69;
constexpr int kFinerFromRight = 45;
constexpr int kCoarserFromRight = 21;
constexpr int kLabelY = 8;
constexpr int kLabelBottom = 17;
constexpr int kLabelLeft = 12;
constexpr int kLabelRight = 22;
constexpr int kTick = 6;
constexpr int kScaleLeft = 8;
constexpr int kScaleRight = 30;
constexpr int kScaleHeight = 11;
constexpr int kLabelGap = 2;

} // namespace

KvAttendanceScroll::KvAttendanceScroll(QWidget *parent) : QWidget(parent)
{
    timeLine = new KvAttendanceTimeLine(this);
    scrollArea = new QScrollArea(this);
    scrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea->setWidget(timeLine);
    if (kvIsLook(KvLook::Gold)) { // the grey-ground edition
        scrollArea->setBackgroundRole(QPalette::Window);
        scrollArea->setStyleSheet(QStringLiteral("background-color: #777777;"));
    }
    timeLine->setFixedSize(kTimeLineWidth, kTimeLineHeight);
    timeLine->setFrameShape(QFrame::NoFrame);
    scrollArea->setFrameShape(QFrame::NoFrame);
    auto *layout = new QHBoxLayout(this);
    // The same place resizeEvent gives it: below the duty labels, above the hour scale.
    layout->setContentsMargins(0, topBand, 0, kBottomBand - 1);
    layout->setSpacing(0);
    layout->addWidget(scrollArea);
    btnFiner = scaleButton(this, 319, "faceID/ZoomSumTimeline", "PNG");
    btnCoarser = scaleButton(this, 316, "faceID/ZoomSubTimeline", "PNG");
    btnEarlier = scaleButton(this, 784, "faceID/prev", "svg");
    btnLater = scaleButton(this, 785, "faceID/next", "svg");
    btnFiner->show();
    btnCoarser->show();
    topBand = 30;
    CreateConnection();
    // The viewport narrows when the page turns the vertical scroll bar on.
    scrollArea->viewport()->installEventFilter(this);
}

void KvAttendanceScroll::fitTimeLine()
{
    // 880 pixels wide where there is room. In a narrower page a fixed 880
    // would put the later hours past its right edge, out of reach of an area
    // without scroll bars: such a page gets the whole day in the width it has.
    const int width = qBound(kMinTimeLineWidth, scrollArea->viewport()->width(), kTimeLineWidth);
    if (timeLine->width() == width)
        return;
    timeLine->setFixedWidth(width);
    update();
}

bool KvAttendanceScroll::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == scrollArea->viewport() && event->type() == QEvent::Resize)
        fitTimeLine();
    return QWidget::eventFilter(watched, event);
}

void KvAttendanceScroll::CreateConnection()
{
    connect(btnFiner, &QPushButton::clicked, timeLine, &KvAttendanceTimeLine::btnZoomOut);
    connect(btnCoarser, &QPushButton::clicked, timeLine, &KvAttendanceTimeLine::btnZoomIn);
    connect(btnEarlier, &QPushButton::clicked, timeLine, &KvAttendanceTimeLine::btnNext);
    connect(btnLater, &QPushButton::clicked, timeLine, &KvAttendanceTimeLine::btnForward);
}

void KvAttendanceScroll::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int w = width();
    const int h = height();
    scrollArea->setGeometry(QRect(QPoint(0, topBand), QPoint(w - 1, h - kBottomBand)));
    const int y = (topBand - kButtonSize) / 2;
    btnEarlier->setGeometry(kEarlierX, y, kButtonSize, kButtonSize);
    btnLater->setGeometry(w - kLaterFromRight, y, kButtonSize, kButtonSize);
    btnFiner->setGeometry(w - kFinerFromRight, y, kButtonSize, kButtonSize);
    btnCoarser->setGeometry(w - kCoarserFromRight, y, kButtonSize, kButtonSize);
}

void KvAttendanceScroll::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    if (!timeLine)
        return;
    QPainter p(this);
    p.fillRect(rect(), kvaisetup::editionLook().background);
    p.setFont(pixelFont());
    p.setPen(Qt::black);
    auto dutyLabel = [&](int x, const QTime &t) {
        if (x > 0)
            p.drawText(QRect(QPoint(x - kLabelLeft, kLabelY), QPoint(x + kLabelRight, kLabelBottom)),
                       Qt::AlignCenter, clockText(t.hour(), t.minute()));
    };
    dutyLabel(timeLine->onDutyX, timeLine->onDutyTime);
    dutyLabel(timeLine->offDutyX, timeLine->offDutyTime);

    p.setPen(QPen(Qt::black, 2));
    const int base = height() - 1 - timeLine->scaleBand;
    const int start = timeLine->windowStart.hour() * 60 + timeLine->windowStart.minute();
    // Divisions narrower than a label (a narrow page) label every second tick.
    const int labelAdvance = p.fontMetrics().horizontalAdvance(clockText(0, 0)) + kLabelGap;
    const int labelEvery = timeLine->divWidth >= labelAdvance ? 1 : 2;
    for (int i = 0; i <= KvAttendanceTimeLine::kDivisions; ++i) {
        const int m = start + i * timeLine->divMinutes;
        const int g = timeLine->labelWidth + i * timeLine->divWidth;
        if (i % labelEvery == 0)
            p.drawText(QRect(QPoint(g - kScaleLeft, base), QPoint(g + kScaleRight, base + kScaleHeight)),
                       Qt::AlignCenter, clockText((m / 60) % 24, m % 60));
        p.drawLine(g, base, g, base - kTick);
    }
    p.drawLine(timeLine->labelWidth, base, timeLine->labelWidth + KvAttendanceTimeLine::kDivisions * timeLine->divWidth,
               base);
}
