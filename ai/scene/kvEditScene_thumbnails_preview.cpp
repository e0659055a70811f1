/*
 * Keeps the view rectangle in thumbnail units inside the 320 x 180 area and tells the editor about
 * it through updateEditEmapRequest. The rectangle changes in two ways: setInputParam resizes and
 * then shifts it, and a mouse drag, handled in eventFilter, translates it. The inner widget has no
 * class of its own, so its painting and mouse handling are done by that filter. Hot spot positions
 * are stored in the same thumbnail units, as the view origin plus an offset.
 */
#include "kvEditScene_thumbnails_preview.h"

#include "ResFun.h"
#include "kvEditScene_emap_Object.h"
#include "kvSceneSingleEmap.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <cmath>
#include <QIcon>

namespace {
constexpr double kSizeTolerance = 1e-11;
constexpr double kHeightTolerance = 1e-9;
constexpr double kShiftTolerance = 1e-9;
constexpr double kEdgeTolerance = 1e-7;
constexpr double kLeftTolerance = 1e-8;
constexpr double kPosTolerance = 1e-14;
constexpr int kFrameWidth = 5;

// Yields a null pixmap when neither reading decodes, for instance for an empty record.
QPixmap pictureOf(const QByteArray &stored)
{
    // The record holds raw bytes after a load and Base64 text after a change.
    QPixmap p;
    if (!p.loadFromData(stored))
        p.loadFromData(QByteArray::fromBase64(stored));
    return p;
}
} // namespace

kvEditScene_thumbnails_preview::kvEditScene_thumbnails_preview(QWidget *parent) : QWidget(parent)
{
    setWindowTitle(QStringLiteral("Form"));
    setFixedSize(kPanelWidth, kAreaHeight);
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addItem(new QSpacerItem(27, 20));
    m_pHideShowBtn = new QToolButton(this);
    m_pHideShowBtn->setObjectName(QStringLiteral("emapHideShowBtn"));
    m_pHideShowBtn->setFixedSize(15, 45);
    m_pHideShowBtn->setIconSize(QSize(15, 44));
    m_pHideShowBtn->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/collapse"))));
    row->addWidget(m_pHideShowBtn);
    m_Fullwidget = new QWidget(this);
    m_Fullwidget->setObjectName(QStringLiteral("m_Fullwidget"));
    m_Fullwidget->setFixedSize(kAreaWidth, kAreaHeight);
    row->addWidget(m_Fullwidget);
    m_Fullwidget->installEventFilter(this);
    connect(m_pHideShowBtn, &QToolButton::clicked, this, &kvEditScene_thumbnails_preview::showPanel);
}

void kvEditScene_thumbnails_preview::InitWidget(kvSceneSingleEmap *map)
{
    m_pEmap = map;
    // Cleared along with the list, since the selected spot may be one of those deleted next.
    // qDeleteAll frees the widgets but leaves their pointers in the list, hence the clear() after
    // it. Pointers to old spots kept elsewhere are dead after this call.
    m_pCurEmapObject = nullptr;
    qDeleteAll(m_emapObjects);
    m_emapObjects.clear();
    m_thumbnail = map ? pictureOf(map->m_mapImage) : QPixmap();
    m_viewRect = QRectF(0, 0, width(), height());
    update();
}

// Takes the raw picture bytes, not Base64: the record gets the encoded text, while the thumbnail
// is loaded straight from the bytes. With no map set, just the thumbnail changes.
void kvEditScene_thumbnails_preview::ChangeBackImage(const QByteArray &picture)
{
    if (m_pEmap) {
        m_pEmap->m_mapImage = picture.toBase64();
        m_pEmap->m_bImageChanged = true;
    }
    m_thumbnail.loadFromData(picture);
    update();
}

// Sizes near zero on both axes mean a reset to the whole area, and dx and dy are then ignored. If
// just one size is zero or less, the rectangle stays as it is. Every path emits
// updateEditEmapRequest, so a directly connected slot must not call back in here, or it recurses
// without end.
void kvEditScene_thumbnails_preview::setInputParam(double width, double height, double dx, double dy)
{
    const double Tw = kAreaWidth;
    const double Th = kAreaHeight;
    if (std::fabs(width) < kSizeTolerance && std::fabs(height) < kSizeTolerance) {
        m_viewRect = QRectF(0, 0, Tw, Th);
        m_Fullwidget->update();
        emit updateEditEmapRequest();
        return;
    }
    if (width <= kSizeTolerance || height <= kSizeTolerance) {
        emit updateEditEmapRequest();
        m_Fullwidget->update();
        return;
    }
    {
        // The right limit is 319. With x = 200 and a new width of 160, 360 passes it, so x becomes
        // 319 - 160 = 159. A width of 319.5 would give x = -0.5 and snaps to the full 320 at x = 0
        // instead.
        const double A = Tw - 1;
        if (width != m_viewRect.width()) {
            if (width == Tw) {
                m_viewRect.setX(0);
                m_viewRect.setWidth(Tw);
            } else if (m_viewRect.x() + width > A) {
                if (A - width < kSizeTolerance) {
                    m_viewRect.setX(0);
                    m_viewRect.setWidth(Tw);
                } else {
                    // setX moves the left edge and keeps the right one, which alters the width, so
                    // setWidth has to come after it.
                    m_viewRect.setX(A - width);
                    m_viewRect.setWidth(width);
                }
            } else {
                m_viewRect.setWidth(width);
            }
        }
        const double B = Th - 1;
        if (height != m_viewRect.height()) {
            if (height == Th) {
                m_viewRect.setY(0);
                m_viewRect.setHeight(Th);
            } else if (m_viewRect.y() + height > B) {
                if (B - height < kHeightTolerance) {
                    m_viewRect.setY(0);
                    m_viewRect.setHeight(Th);
                } else {
                    m_viewRect.setY(B - height);
                    m_viewRect.setHeight(height);
                }
            } else {
                m_viewRect.setHeight(height);
            }
        }
    }
    const double A = Tw - 1;
    const double B = Th - 1;
    // Read after the resize, so the shift works with the fitted size, which may differ from the
    // requested one.
    const double w = m_viewRect.width();
    const double h = m_viewRect.height();
    if (std::fabs(dx) > kShiftTolerance) {
        double x = m_viewRect.x();
        if (dx > 0) {
            // A shift too far stops at the edge: x = 100, w = 160, dx = 80 would end at 340, so x
            // becomes 159. At the full width A - w is -1, which the next test turns into 0.
            x = x + w + dx <= A ? x + dx : A - w;
            if (x < kEdgeTolerance)
                x = 0;
        } else {
            x = x + dx;
            if (x < kLeftTolerance)
                x = 0;
        }
        m_viewRect.moveLeft(x);
    }
    if (std::fabs(dy) > kShiftTolerance) {
        double y = m_viewRect.y();
        if (dy > kLeftTolerance) {
            y = y + h + dy <= B ? y + dy : B - h;
            if (y < kEdgeTolerance)
                y = 0;
        } else {
            y = y + dy;
            if (y < 0)
                y = 0;
        }
        m_viewRect.moveTop(y);
    }
    emit updateEditEmapRequest();
    m_Fullwidget->update();
}

void kvEditScene_thumbnails_preview::restorLastStatus()
{
    emit updateEditEmapRequest();
    m_Fullwidget->update();
}

// dx and dy are offsets from the view's top-left corner: a view at (159, 89) and an offset of (10,
// 5) store (169, 94). A negative offset, or one of zero on both axes, leaves the stored position
// alone.
void kvEditScene_thumbnails_preview::saveEmapobjectPos(double dx, double dy, kvEditScene_emap_Object *spot)
{
    if (!spot)
        return;
    if (std::fabs(dx) < kPosTolerance && std::fabs(dy) < kPosTolerance)
        return;
    if (dx < -kPosTolerance || dy < -kPosTolerance)
        return;
    kvEditSceneObject *camera = spot->getEmapObject();
    camera->xPos = m_viewRect.x() + dx;
    camera->yPos = m_viewRect.y() + dy;
}

// The argument exists to match the clicked signal; the state is taken from the widget's
// visibility.
void kvEditScene_thumbnails_preview::showPanel(bool)
{
    if (m_Fullwidget->isVisible()) {
        m_Fullwidget->hide();
        m_pHideShowBtn->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/expand"))));
    } else {
        m_Fullwidget->show();
        m_Fullwidget->update();
        m_pHideShowBtn->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("emap/collapse"))));
    }
}

// Returning true keeps the event from the inner widget's own handlers, so what it shows and how it
// reacts is decided here.
bool kvEditScene_thumbnails_preview::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != m_Fullwidget)
        return QWidget::eventFilter(watched, event);
    if (m_Fullwidget->isHidden())
        return true;
    const double Tw = kAreaWidth;
    const double Th = kAreaHeight;
    switch (event->type()) {
    case QEvent::Paint: {
        QPainter painter(m_Fullwidget);
        painter.drawPixmap(QRect(0, 0, kAreaWidth, kAreaHeight), m_thumbnail);
        painter.fillRect(m_viewRect, QColor(137, 52, 242, 76));
        painter.setPen(QPen(Qt::black, kFrameWidth));
        painter.drawRect(m_viewRect);
        painter.drawRect(QRect(0, 0, kAreaWidth, kAreaHeight));
        break;
    }
    case QEvent::MouseButtonPress: {
        const QPoint p = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        if (m_viewRect.contains(p)) {
            m_dragStart = p;
            event->accept();
        }
        break;
    }
    case QEvent::MouseMove: {
        const QPoint p = static_cast<QMouseEvent *>(event)->localPos().toPoint();
        if (!m_viewRect.contains(p))
            break;
        const double dx = p.x() - m_dragStart.x();
        const double dy = p.y() - m_dragStart.y();
        const double Vx = m_viewRect.x();
        const double Vy = m_viewRect.y();
        // Each axis is judged alone, so a drag blocked in x can still slide in y. A step past the
        // edge is dropped, not shortened: Vx = 150, width 160 and dx = 15 give 325 > 320, so stepX
        // is 0. Moves back towards the inside pass even from beyond an edge.
        const double stepX = ((Vx + dx + m_viewRect.width() <= Tw || dx < 1) && (Vx + dx >= 0 || dx >= 0)) ? dx : 0;
        const double stepY = ((Vy + dy + m_viewRect.height() <= Th || dy < 1) && (Vy + dy >= 0 || dy >= 0)) ? dy : 0;
        m_viewRect.translate(stepX, stepY);
        m_Fullwidget->update();
        emit updateEditEmapRequest();
        // The anchor follows the pointer, so the next dx is the movement since this event, not
        // since the press.
        m_dragStart = p;
        event->accept();
        break;
    }
    default:
        break;
    }
    return true;
}
