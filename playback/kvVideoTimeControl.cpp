#include "kvVideoTimeControl.h"

#include "KvDate.h"
#include "kvBackupCalc.h"
#include "kvVideoTimeLine.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

constexpr int kItemHeight = 30;
constexpr int kItemSpacing = 5;
constexpr int kLineTop = 10;
constexpr int kLabelHalf = 30;
const QColor kLineColour(230, 184, 175);
const QColor kRowColour(199, 214, 222);

} // namespace

void kvVerticalLineWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setPen(QPen(kLineColour, 0));
    painter.setBrush(kLineColour);
    painter.drawRect(rect());
}

// A press on a line never starts a new selection.
void kvVerticalLineWidget::mousePressEvent(QMouseEvent *event) { event->accept(); }

kvVideoTimeItem::kvVideoTimeItem(int index, kvVideoTimeLine *ruler, QWidget *parent)
    : QWidget(parent), m_index(index), m_ruler(ruler)
{
    m_info.unionFlag = 1;
    setFixedHeight(kItemHeight);
    setMouseTracking(true);
    QObject::connect(ruler, &kvVideoTimeLine::SendRefreshSig, this, QOverload<>::of(&QWidget::update));
}

void kvVideoTimeItem::setvideoListTime(const _KvDownloadInfo &info)
{
    m_info = info;
    update();
}

void kvVideoTimeItem::clearvideoinfo()
{
    m_info.files.clear();
    update();
}

quint64 kvVideoTimeItem::getSelectFileSize(QDateTime &begin, QDateTime &end, QList<_FileDownLoad_info_t> &taken) const
{
    QVector<kvbackup::RecordSpan> spans;
    spans.reserve(m_info.files.size());
    for (const _FileDownLoad_info_t &f : m_info.files)
        spans.push_back({f.begin, f.end, f.size});
    QVector<int> picked;
    const quint64 bytes = kvbackup::selectFileShare(spans, begin, end, &picked);
    for (int i : picked)
        taken << m_info.files.at(i);
    return bytes;
}

void kvVideoTimeItem::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(kRowColour, 0));
    painter.setBrush(kRowColour);
    painter.drawRect(rect());
    for (const _FileDownLoad_info_t &f : m_info.files) {
        QRectF r;
        if (!m_ruler->convertTimeToRect(f, r))
            continue;
        const QColor colour = QColor::fromRgba(f.color);
        painter.setPen(QPen(colour, 0));
        painter.setBrush(colour);
        painter.drawRect(r);
    }
    painter.setPen(Qt::black);
    painter.drawText(QRect(0, 0, kvBackupAxis::kMargin, height()), Qt::AlignCenter,
                     QStringLiteral("Window%1").arg(m_index + 1));
}

void kvVideoTimeItem::mouseDoubleClickEvent(QMouseEvent *event) { event->accept(); }

kvVideoTimeControl::kvVideoTimeControl(QWidget *parent) : QWidget(parent)
{
    setMouseTracking(true);
    m_ruler = new kvVideoTimeLine(this);
    auto *container = new QWidget;
    container->setMouseTracking(true);
    auto *rows = new QVBoxLayout(container);
    rows->setSpacing(kItemSpacing);
    rows->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < kRows; ++i) {
        auto *row = new kvVideoTimeItem(i, m_ruler, container);
        rows->addWidget(row);
        m_rows << row;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scroll->verticalScrollBar()->setSingleStep(kItemHeight);
    scroll->setStyleSheet(QStringLiteral(".QScrollArea{ border : none; }"));
    scroll->setMouseTracking(true);
    scroll->setWidget(container);
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_ruler);
    layout->addWidget(scroll);
    for (int i = 0; i < 2; ++i) {
        m_lines[i] = new kvVerticalLineWidget(this);
        m_lines[i]->hide();
        m_labels[i] = new QLabel(this);
        m_labels[i]->setObjectName(QStringLiteral("kvRectControlLabel"));
        m_labels[i]->setFixedSize(60, 10);
        // Ten pixels high: the text needs a font that fits (the application
        // style gives these labels their colours).
        QFont small = m_labels[i]->font();
        small.setPixelSize(9);
        m_labels[i]->setFont(small);
        m_labels[i]->setAlignment(Qt::AlignCenter);
        m_labels[i]->hide();
    }
    connect(m_ruler, &kvVideoTimeLine::SendRefreshSig, this, [this] { TimeToPoint(); });
}

void kvVideoTimeControl::AddRecordInfoList(int index, const _KvDownloadInfo &info)
{
    if (kvVideoTimeItem *row = m_rows.value(index))
        row->setvideoListTime(info);
}

void kvVideoTimeControl::ClearTimeInfo()
{
    for (kvVideoTimeItem *row : qAsConst(m_rows))
        row->clearvideoinfo();
}

void kvVideoTimeControl::setCurSelectdate(const QDate &date) { m_ruler->setCurDate(date); }

QList<_KvDownloadInfo> kvVideoTimeControl::getAllRecordList() const
{
    QList<_KvDownloadInfo> out;
    for (const kvVideoTimeItem *row : m_rows)
        if (!row->info().files.isEmpty())
            out << row->info();
    return out;
}

QList<_KvDownloadInfo> kvVideoTimeControl::getSelectRecordList(const QDateTime &begin, const QDateTime &end) const
{
    QList<_KvDownloadInfo> out;
    for (const kvVideoTimeItem *row : m_rows) {
        QDateTime b = begin;
        QDateTime e = end;
        QList<_FileDownLoad_info_t> taken;
        const quint64 bytes = row->getSelectFileSize(b, e, taken);
        if (bytes == 0)
            continue;
        _KvDownloadInfo piece = row->info();
        piece.begin = b;
        piece.end = e;
        piece.files = taken;
        piece.size = bytes;
        out << piece;
    }
    return out;
}

void kvVideoTimeControl::TimeToPoint(bool bisvalide, bool bchangeTime)
{
    const QDateTime noon(m_ruler->getCurDate(), QTime(12, 0, 0));
    setBeginDateTime(noon, bisvalide, bchangeTime);
    setEndDateTime(noon, bisvalide, bchangeTime);
}

void kvVideoTimeControl::setBeginDateTime(const QDateTime &begintime, bool bisvalide, bool bchangeTime)
{
    if (bisvalide || !m_begin.isValid())
        m_begin = begintime;
    m_beginColumn = m_ruler->getCurPoint(m_begin);
    RefreshLinePosition(bchangeTime);
}

void kvVideoTimeControl::setEndDateTime(const QDateTime &endtime, bool bisvalide, bool bchangeTime)
{
    if (bisvalide || !m_end.isValid())
        m_end = endtime;
    m_endColumn = m_ruler->getCurPoint(m_end);
    RefreshLinePosition(bchangeTime);
}

void kvVideoTimeControl::RefreshLinePosition(bool emitRange)
{
    const bool firstShown = m_ruler->isShowLine(m_beginColumn);
    const bool secondShown = m_ruler->isShowLine(m_endColumn) && m_beginColumn != m_endColumn;
    m_lines[0]->move(m_beginColumn - 1, kLineTop);
    m_lines[0]->setVisible(firstShown);
    m_lines[1]->move(m_endColumn - 1, kLineTop);
    m_lines[1]->setVisible(secondShown);
    const int firstX = m_beginColumn - kLabelHalf;
    const int secondX = m_endColumn - kLabelHalf;
    m_labels[0]->setText(KvDateTime::toString(m_begin, QStringLiteral("hh:mm:ss")));
    m_labels[0]->move(firstX, 0);
    m_labels[0]->setVisible(firstShown);
    m_labels[1]->setText(KvDateTime::toString(m_end, QStringLiteral("hh:mm:ss")));
    m_labels[1]->move(secondX, 0);
    m_labels[1]->setVisible(secondShown);
    for (int i = 0; i < 2; ++i) {
        m_lines[i]->raise();
        m_labels[i]->raise();
    }
    if (emitRange) {
        if (m_begin < m_end)
            emit SendIntervalSing(m_begin, m_end);
        else
            emit SendIntervalSing(m_end, m_begin);
    }
}

void kvVideoTimeControl::resizeEvent(QResizeEvent *event)
{
    for (QWidget *line : m_lines)
        line->resize(2, qMax(1, height() - kLineTop));
    QWidget::resizeEvent(event);
}

void kvVideoTimeControl::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton)
        m_rightButton = true;
    if (event->button() == Qt::LeftButton) {
        const int x = event->pos().x();
        const QDateTime t = m_ruler->geCurDateTime(x);
        if (t.isValid()) {
            m_selecting = true;
            m_beginColumn = x;
            m_endColumn = x;
            m_begin = t;
            m_end = t;
            RefreshLinePosition(true);
        }
    }
    QWidget::mousePressEvent(event);
}

void kvVideoTimeControl::mouseMoveEvent(QMouseEvent *event)
{
    unsetCursor();
    const int x = event->pos().x();
    const QDateTime t = m_ruler->geCurDateTime(x);
    if (t.isValid()) {
        if (m_selecting) {
            m_endColumn = x;
            m_end = t;
            RefreshLinePosition(false);
            QToolTip::hideText();
        } else if (!m_rightButton) {
            QToolTip::showText(event->globalPos(),
                               KvDateTime::display(t, KvDateTime::DisplayDateTimeFormat(0)));
        } else {
            QToolTip::hideText();
        }
    }
    QWidget::mouseMoveEvent(event);
}

void kvVideoTimeControl::mouseReleaseEvent(QMouseEvent *event)
{
    if (m_selecting) {
        m_selecting = false;
        const int x = event->pos().x();
        const QDateTime t = m_ruler->geCurDateTime(x);
        if (t.isValid()) {
            m_endColumn = x;
            m_end = t;
            RefreshLinePosition(true);
        }
    }
    m_rightButton = false;
    QWidget::mouseReleaseEvent(event);
}
