/*
 * Shows the latest decoded picture stretched over the widget, with two child labels on top, and
 * lets the operator drag those labels inside it. Each label has a stored position and a rectangle
 * that must follow it: placeLabel() and the drag code set both, and event() tests presses against
 * the rectangles. A new time only changes the label's text and size, never its place. The formats
 * have to be set before UpdataTime() or UpdataTimeEx() runs for them to shape that text.
 */
#include "PreviewPicStream.h"

#include "KvDate.h"

#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>

namespace {
// English is fixed so that the AM/PM mark does not follow the system language.
QString englishText(const QDateTime &time, const QString &pattern)
{
    return QLocale(QLocale::English, QLocale::AnyCountry).toString(time, pattern);
}
} // namespace

PreviewPicStream::PreviewPicStream(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PreviewPicStream"));
    resize(kWidth, kHeight);
    setWindowTitle(QStringLiteral("Form"));
    m_nameLabel = new QLabel(this);
    m_timeLabel = new QLabel(KvDateTime::toString(QDateTime::currentDateTime(), QStringLiteral("MM-dd-yyyy HH:mm:ss")), this);
    // The label must take its text's size before m_timeRect copies it; the name label has no text
    // yet and gets its final rectangle in InitPos() or SetChnName().
    m_timeLabel->adjustSize();
    for (QLabel *l : {m_nameLabel, m_timeLabel}) {
        l->move(m_startPoint);
        l->setStyleSheet(QStringLiteral("color: red"));
    }
    m_nameRect = QRect(m_nameLabel->pos(), m_nameLabel->size());
    m_timeRect = QRect(m_timeLabel->pos(), m_timeLabel->size());
}

PreviewPicStream::~PreviewPicStream() = default;

void PreviewPicStream::drawPic(const uchar *data, int length)
{
    QImage image;
    // Decoding goes into a local image, so bytes that are no picture leave the last good one on
    // the screen.
    if (!data || length <= 0 || !image.loadFromData(data, length))
        return;
    m_picture = image;
    update();
}

void PreviewPicStream::drawPic(const QImage &image)
{
    m_picture = image;
    update();
}

void PreviewPicStream::InitFormat(int dateFormat, int hourFormat)
{
    m_dateFormat = dateFormat;
    m_hourFormat = hourFormat;
}

void PreviewPicStream::SetApiTimeFormat(int hourFormat, const QString &datePattern)
{
    // Nothing in this class clears the flag again: from here on UpdataTime() ignores the date
    // format of InitFormat() and follows m_apiDatePattern.
    m_apiFormat = true;
    m_hourFormat = hourFormat;
    if (!datePattern.isEmpty())
        m_apiDatePattern = datePattern;
}

void PreviewPicStream::setTimeText(const QString &text)
{
    m_timeLabel->setText(text);
    m_timeLabel->adjustSize();
    m_timeRect.setSize(m_timeLabel->size());
}

void PreviewPicStream::UpdataTime(const QDateTime &time)
{
    QString pattern;
    if (m_apiFormat) {
        // Turns a pattern such as MM/DD/YYYY into Qt's letters, MM/dd/yyyy. This runs before the
        // time is appended, because the mm there means minutes.
        m_apiDatePattern.replace(QLatin1Char('Y'), QLatin1Char('y'));
        m_apiDatePattern.replace(QLatin1Char('m'), QLatin1Char('M'));
        m_apiDatePattern.replace(QLatin1Char('D'), QLatin1Char('d'));
        pattern = QStringLiteral("%1 hh:mm:ss").arg(m_apiDatePattern);
    } else if (m_dateFormat == 0) {
        pattern = QStringLiteral("MM-dd-yyyy hh:mm:ss");
    } else if (m_dateFormat == 1) {
        pattern = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    } else if (m_dateFormat == 2) {
        pattern = QStringLiteral("dd-MM-yyyy hh:mm:ss");
    }
    // With AP in the pattern Qt reads hh as a 12-hour value: 15:04:05 becomes 03:04:05 PM.
    if (m_hourFormat == 1)
        pattern += QStringLiteral(" AP");
    setTimeText(englishText(time, pattern));
}

void PreviewPicStream::UpdataTimeEx(const QDateTime &time)
{
    static const char *const kStyle0[] = {"MM/dd/yyyy", "yyyy-MM-dd", "dd/MM/yyyy", "yyyy/MM/dd"};
    static const char *const kStyle3[] = {"MM/dd/yyyy", "yyyy/MM/dd", "dd/MM/yyyy", "yyyy-MM-dd"};
    // Each table has four entries, so the range test guards the index; a refused style or format
    // leaves the old text standing.
    if ((m_timeStyle != 0 && m_timeStyle != 3) || (m_hourFormat != 0 && m_hourFormat != 1) || m_dateFormat < 0 ||
        m_dateFormat > 3)
        return;
    QString pattern = QLatin1String(m_timeStyle == 0 ? kStyle0[m_dateFormat] : kStyle3[m_dateFormat]);
    pattern += QStringLiteral(" hh:mm:ss");
    if (m_hourFormat == 1)
        pattern += QStringLiteral(" AP");
    setTimeText(englishText(time, pattern));
}

void PreviewPicStream::ModifyPoint(QPoint &point, int width, int height) const
{
    if (point.x() < 0)
        point.setX(0);
    if (point.y() < 0)
        point.setY(0);
    // In a picture 400 wide, a label 120 wide that is asked to x 350 lands at 400 - 120 = 280.
    point.setX(qMin(point.x(), this->width() - width));
    point.setY(qMin(point.y(), this->height() - height));
}

void PreviewPicStream::placeLabel(QLabel *label, QPoint &pos, QRect &rect, QPoint wanted)
{
    ModifyPoint(wanted, label->width(), label->height());
    label->move(wanted);
    pos = wanted;
    rect = QRect(wanted, label->size());
}

void PreviewPicStream::InitPos(const QString &name, QPoint namePos, QPoint timePos)
{
    m_nameLabel->setText(name);
    m_nameLabel->adjustSize();
    placeLabel(m_nameLabel, m_namePos, m_nameRect, namePos);
    placeLabel(m_timeLabel, m_timePos, m_timeRect, timePos);
}

void PreviewPicStream::SetChnName(const QString &name)
{
    m_nameLabel->setText(name);
    m_nameLabel->adjustSize();
    placeLabel(m_nameLabel, m_namePos, m_nameRect, m_nameLabel->pos());
}

// True shows the label and false hides it, as in HideTime() and HideOrShowLab().
void PreviewPicStream::HideName(bool visible) { m_nameLabel->setVisible(visible); }

void PreviewPicStream::HideTime(bool visible) { m_timeLabel->setVisible(visible); }

void PreviewPicStream::HideOrShowLab(bool visible)
{
    HideName(visible);
    HideTime(visible);
}

void PreviewPicStream::setPreviewID(devBase *session, void *handle)
{
    m_session = session;
    m_handle = handle;
}

bool PreviewPicStream::event(QEvent *e)
{
    if (e->type() == QEvent::MouseButtonPress) {
        m_dragging = false;
        m_dragged = None;
        m_lastPoint = static_cast<QMouseEvent *>(e)->pos();
        // Where the two rectangles overlap the name wins, since it is tested first.
        if (m_nameRect.contains(m_lastPoint)) {
            m_dragging = true;
            m_dragged = NameLabel;
        } else if (m_timeRect.contains(m_lastPoint)) {
            m_dragging = true;
            m_dragged = TimeLabel;
        }
    } else if (e->type() == QEvent::MouseMove && m_dragging) {
        m_curPoint = static_cast<QMouseEvent *>(e)->pos();
        QLabel *label = m_dragged == NameLabel ? m_nameLabel : m_timeLabel;
        QPoint &pos = m_dragged == NameLabel ? m_namePos : m_timePos;
        QRect &rect = m_dragged == NameLabel ? m_nameRect : m_timeRect;
        // m_lastPoint advances only with an accepted move. A label at x 10, pressed at 15, refuses
        // a move to 3 (10 - 12 = -2); a later move to 8 is still measured from 15 and gives 10 - 7
        // = 3.
        const QPoint moved = pos + (m_curPoint - m_lastPoint);
        if (moved.x() < 0 || moved.x() > width() - label->width() || moved.y() < 0 ||
            moved.y() > height() - label->height())
            return false; // refused: the label stays, the parent gets the move
        label->move(moved);
        pos = moved;
        rect = QRect(moved, label->size());
        m_lastPoint = m_curPoint;
    }
    return QWidget::event(e);
}

void PreviewPicStream::paintEvent(QPaintEvent *event)
{
    if (!m_picture.isNull()) {
        QPainter p(this);
        p.drawImage(QRect(0, 0, width(), height()), m_picture);
    }
    QWidget::paintEvent(event);
}
