/*
 * Paints the check box and the single button column of two different tables and reports clicks on
 * the button by row number. The kind given at construction decides which column holds the button,
 * which picture it shows and which signal it sends. Mouse events go from editorEvent through
 * PlayEvent or DetailEvent into buttonEvent, which stores the position and button state that paint
 * later reads.
 */
#include "KvRecordCalculationDelegate.h"

#include "CXmlLanguage.h"
#include "KvImageButtons.h"
#include "ResFun.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {
constexpr int kRecordButtonSpacing = 5;
constexpr int kRecordButtonWidth = 25;
constexpr int kRecordButtonHeight = 25;
constexpr int kToolTipMs = 5000;
constexpr int kTextPlay = 190;
} // namespace

KvRecordCalculationDelegate::KvRecordCalculationDelegate(int kind, QObject *parent)
    : kvButtonCellDelegate(parent), m_kind(kind)
{
    // Both buttons are made whatever the kind is, though paint uses only one of them. Neither has
    // a parent, so the destructor deletes them.
    m_playButton = new SSPushButton;
    m_playButton->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("playback/TagPlay"), true, "png"), 3, 20, 6,
                                 0);
    m_detailButton = new SSPushButton;
    m_detailButton->setBorderImage(ResFun::GetPngResUrlByName(QStringLiteral("faceID/attendance_detail"), true, "png"),
                                   3, 48, 6, 0);
}

KvRecordCalculationDelegate::~KvRecordCalculationDelegate()
{
    delete m_playButton;
    delete m_detailButton;
}

QRect KvRecordCalculationDelegate::buttonRect(const QRect &cell)
{
    return QRect(cell.x() + (cell.width() - kRecordButtonWidth) / 2, cell.y() + (cell.height() - kRecordButtonHeight) / 2,
                 kRecordButtonWidth, kRecordButtonHeight);
}

bool KvRecordCalculationDelegate::isButtonCell(const QModelIndex &index) const
{
    // A column number counts only together with its kind: column 5 is a button in the record table
    // but a plain cell in the calculation table.
    return (m_kind == kCalculationKind && index.column() == kDetailColumn) ||
           (m_kind == kRecordKind && index.column() == kPlayColumn);
}

void KvRecordCalculationDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    paintCell(painter, option, index);
    if (!isButtonCell(index))
        return;
    const QRect cell = option.rect;
    // The terms reduce to plain centring: in a cell 100 wide, (100 - 55) / 2 + 15 = 37, the same
    // as 75 / 2 = 37 in buttonRect. Clicks are tested against buttonRect, so a change of size or
    // place has to be made in both.
    const QRect rect(cell.x() + (cell.width() - 2 * kRecordButtonWidth - kRecordButtonSpacing) / 2 +
                         3 * kRecordButtonSpacing,
                     cell.y() + (cell.height() - kRecordButtonHeight) / 2, kRecordButtonWidth, kRecordButtonHeight);
    QStyle::State extra = QStyle::State_None;
    // One state serves the whole table; the stored position limits the hover or pressed look to
    // the cell under the mouse.
    if (rect.contains(m_mousePos))
        extra = m_btnState == 0 ? QStyle::State_MouseOver : m_btnState == 1 ? QStyle::State_Sunken : extra;
    drawButton(painter, rect, extra, m_kind == kCalculationKind ? m_detailButton : m_playButton);
}

bool KvRecordCalculationDelegate::editorEvent(QEvent *event, QAbstractItemModel *model,
                                              const QStyleOptionViewItem &option, const QModelIndex &index)
{
    if (!index.isValid() || !(index.flags() & Qt::ItemIsEnabled))
        return false;
    QApplication::restoreOverrideCursor();
    // Only a press on the box is taken: a press beside it selects the row.
    if (index.column() == 0 && (index.flags() & Qt::ItemIsUserCheckable))
        return toggleOnIndicatorPress(event, model, option, index);
    if (m_kind == kCalculationKind && index.column() == kDetailColumn)
        return DetailEvent(event, option, index);
    if (m_kind == kRecordKind && index.column() == kPlayColumn)
        return PlayEvent(event, option, index);
    return false;
}

bool KvRecordCalculationDelegate::PlayEvent(QEvent *event, const QStyleOptionViewItem &option,
                                            const QModelIndex &index)
{
    return buttonEvent(event, option, index, true);
}

bool KvRecordCalculationDelegate::DetailEvent(QEvent *event, const QStyleOptionViewItem &option,
                                              const QModelIndex &index)
{
    return buttonEvent(event, option, index, false);
}

// Common handler of both buttons; play only chooses the signal and the tip. All events but a press
// are reported as taken, even those that are not mouse events, so the view does nothing more with
// them in this column.
bool KvRecordCalculationDelegate::buttonEvent(QEvent *event, const QStyleOptionViewItem &option,
                                              const QModelIndex &index, bool play)
{
    auto *mouse = dynamic_cast<QMouseEvent *>(event);
    // Cleared for each event, so a release or a move off the button ends the pressed or hover
    // look.
    m_btnState = -1;
    m_eventResult = true;
    if (!mouse)
        return m_eventResult;
    m_mousePos = mouse->localPos().toPoint();
    const bool inside = buttonRect(option.rect).contains(m_mousePos);
    if (event->type() == QEvent::MouseButtonPress) {
        // The press is left to the view, which can then select the row.
        m_eventResult = false;
        if (inside && mouse->button() == Qt::LeftButton)
            m_btnState = 1;
    } else if (event->type() == QEvent::MouseButtonRelease && inside && mouse->button() == Qt::LeftButton) {
        // Sent on release, so a press that is dragged off the button before letting go triggers
        // nothing.
        if (play)
            emit playVideo(index.row());
        else
            emit detailinfo(index.row());
    } else if (event->type() == QEvent::MouseMove && inside) {
        m_btnState = 0;
        // With no widget and an empty rectangle the tip is not tied to the cell's area; the 5000
        // milliseconds limit how long it stays.
        QToolTip::showText(mouse->globalPos(), play ? LoadStringFromID(kTextPlay) : QStringLiteral("details"), nullptr,
                           QRect(), kToolTipMs);
    }
    return m_eventResult;
}
