/*
 * Draws a push button from one picture cut into equal tiles. LoadImagePath reads the picture and
 * works out the tile size; after that the event handlers change m_state and call updateViewBox,
 * which turns the state into a source rectangle and schedules a repaint. paintEvent draws that
 * rectangle over the whole widget and brings the state back in line with the enabled flag.
 */
#include "KvClientSvgPushBtn.h"

#include <QCoreApplication>
#include <QCursor>
#include <QDateTime>
#include <QEvent>
#include <QFileInfo>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QSvgRenderer>
#include <QTimer>

namespace kvctl_svgbtn {
constexpr int kLeaveCheckMs = 1000;

// One parsed picture per file, shared by every button showing it: a page of
// result tiles makes dozens of buttons from the same two files, and parsing
// is what costs. Each button sets its own view box before it draws, so the
// whole picture's box is kept beside the renderer. A file changed on disk is
// parsed anew. Null without an application (nothing would own it) or when
// the file does not load.
struct SharedSvg {
    QPointer<QSvgRenderer> renderer;
    QRectF box;
};

// The returned pointer leads into the hash and may dangle after a later insertion, so callers copy
// what they need at once. The cache has no lock; call this from the GUI thread.
const SharedSvg *sharedSvg(const QString &path)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return nullptr;
    static QHash<QString, SharedSvg> cache;
    const QFileInfo info(path);
    const QString key = path + QLatin1Char('\n') + QString::number(info.lastModified().toMSecsSinceEpoch()) +
                        QLatin1Char('/') + QString::number(info.size());
    auto it = cache.find(key);
    // The QPointer turns null once the application object has deleted the renderer; such an entry
    // is parsed again.
    if (it != cache.end() && it->renderer)
        return &it.value();
    auto *renderer = new QSvgRenderer(app);
    if (!renderer->load(path)) {
        delete renderer;
        cache.remove(key);
        return nullptr;
    }
    SharedSvg &entry = cache[key];
    entry.renderer = renderer;
    // Read here, before a button sets its tile as the view box, or the box would cover one tile
    // instead of the picture.
    entry.box = renderer->viewBoxF();
    return &entry;
}
} // namespace kvctl_svgbtn

KvClientSvgPushBtn::KvClientSvgPushBtn(QWidget *parent) : QPushButton(parent)
{
    setAttribute(Qt::WA_LayoutUsesWidgetRect);
}

// m_svg is left alone: its renderer is a child of the application or of this button, and Qt
// deletes it with its parent.
KvClientSvgPushBtn::~KvClientSvgPushBtn() { delete m_pixmap; }

// The current size and font become the base that SetScale multiplies, so the button must have its
// unscaled size by now. If loading fails, the tile size and state stay as they were.
void KvClientSvgPushBtn::LoadImagePath(QString path, QString text, int frames, int direction)
{
    m_frames = frames;
    m_direction = direction;
    m_captionFont = font();
    m_baseW = width();
    m_baseH = height();
    m_caption = text;
    // Points to pixels at 96 dpi: 9 points become 12 pixels. A font set in pixels reports a point
    // size of -1 and is kept.
    if (font().pointSize() > 0)
        m_captionFont.setPixelSize(int(font().pointSize() * 4 / 3.0));

    const bool loaded = path.contains(QLatin1String(".svg")) ? loadSvg(path) : loadRaster(path);
    if (!loaded)
        return;
    // A zero frame count would divide by zero; such a sprite is one tile.
    const int n = m_frames > 0 ? m_frames : 1;
    // Directions 2 and 3 have the tiles side by side, the others stacked: 96 x 24 with four frames
    // in direction 2 gives tiles of 24 x 24.
    if (m_direction == 2 || m_direction == 3) {
        m_tileW = m_imageRect.width() / n;
        m_tileH = m_imageRect.height();
    } else {
        m_tileW = m_imageRect.width();
        m_tileH = m_imageRect.height() / n;
    }
    if (isOnChecked())
        m_state = Pressed;
    else if (!isEnabled())
        m_state = Disabled;
    else
        m_state = Normal;
    updateViewBox();
}

bool KvClientSvgPushBtn::loadSvg(const QString &path)
{
    if (const kvctl_svgbtn::SharedSvg *shared = kvctl_svgbtn::sharedSvg(path)) {
        m_svg = shared->renderer;
        m_imageRect = shared->box;
        return true;
    }
    if (!m_svg || m_svg->parent() != this)
        m_svg = new QSvgRenderer(this);
    if (!m_svg->load(path))
        return false;
    m_imageRect = m_svg->viewBoxF();
    return true;
}

bool KvClientSvgPushBtn::loadRaster(const QString &path)
{
    if (!m_pixmap)
        m_pixmap = new QPixmap;
    if (!m_pixmap->load(path))
        return false;
    m_imageRect = QRectF(m_pixmap->rect());
    return true;
}

void KvClientSvgPushBtn::updateViewBox()
{
    int v = m_state;
    if (v != Normal && v != Hover && v != Pressed)
        v = Disabled;
    int i = v;
    // A picture with fewer tiles than states shows its last tile for the missing ones: with two
    // frames, Pressed (2) and Disabled (3) both use tile 1.
    if (i >= m_frames)
        i = m_frames - 1;
    if (i < 0)
        i = 0;
    const double w = m_tileW;
    const double h = m_tileH;
    const double W = m_imageRect.width();
    const double H = m_imageRect.height();
    switch (m_direction) {
    case 0:
        m_viewBox.moveTo(0, i * h);
        break;
    case 1:
        // Directions 1 and 3 count from the far end: with a height of 96 and tiles of 24, tile 0
        // starts at 72.
        m_viewBox.moveTo(0, H - (i + 1) * h);
        break;
    case 2:
        m_viewBox.moveTo(i * w, 0);
        break;
    case 3:
        m_viewBox.moveTo(W - (i + 1) * w, 0);
        break;
    default:
        break;
    }
    m_viewBox.setWidth(w);
    m_viewBox.setHeight(h);
    update();
}

// Scales from the stored base, so repeated calls do not build on each other: SetScale(2) and then
// SetScale(1) returns to the base size.
void KvClientSvgPushBtn::SetScale(double scale)
{
    if (!m_caption.isEmpty()) {
        QFont f = m_captionFont;
        f.setPixelSize(int(m_captionFont.pixelSize() * scale));
        setFont(f);
    }
    setFixedSize(int(m_baseW * scale), int(m_baseH * scale));
}

void KvClientSvgPushBtn::setChecked(bool checked)
{
    QPushButton::setChecked(checked);
    updatePressStatus();
}

void KvClientSvgPushBtn::updatePressStatus()
{
    if (isOnChecked())
        m_state = Pressed;
    else if (isEnabled())
        m_state = Normal;
    updateViewBox();
}

// Optional: without this call m_checkTimer stays null and the enter and leave handlers skip it.
void KvClientSvgPushBtn::initCheckTimer()
{
    if (m_checkTimer)
        return;
    m_checkTimer = new QTimer(this);
    m_checkTimer->setSingleShot(true);
    m_checkTimer->setInterval(kvctl_svgbtn::kLeaveCheckMs);
    connect(m_checkTimer, &QTimer::timeout, this, &KvClientSvgPushBtn::onCheckTimeout);
}

void KvClientSvgPushBtn::onCheckTimeout()
{
    // A leave can be lost when a pop-up grabs the mouse; check by hand.
    const QPoint p = mapFromGlobal(QCursor::pos());
    if (!rect().contains(p)) {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(this, &leave);
    }
}

QSize KvClientSvgPushBtn::sizeHint() const { return QSize(int(m_tileW), int(m_tileH)); }

void KvClientSvgPushBtn::paintEvent(QPaintEvent *event)
{
    // Corrects a state set without regard to the enabled flag, as for a checked button that is
    // disabled. updateViewBox calls update(), so the right tile is drawn by the next paint.
    if (!isEnabled() && m_state != Disabled) {
        m_state = Disabled;
        updateViewBox();
        return;
    }
    if (isEnabled() && m_state == Disabled) {
        m_state = Normal;
        updateViewBox();
        return;
    }
    const bool hasSvg = m_svg && m_svg->isValid();
    const bool hasPixmap = m_pixmap && !m_pixmap->isNull();
    if (!m_svg && !m_pixmap && m_caption.isEmpty()) {
        QPushButton::paintEvent(event);
        return;
    }
    QPainter p(this);
    if (hasSvg) {
        m_svg->setViewBox(m_viewBox);
        m_svg->render(&p, QRectF(rect()));
    } else if (hasPixmap) {
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawPixmap(QRectF(0, 0, width(), height()), *m_pixmap, m_viewBox);
    }
    if (!m_caption.isEmpty()) {
        p.setPen(Qt::red);
        p.setFont(m_captionFont);
        p.drawText(rect(), Qt::AlignCenter, m_caption);
    }
}

void KvClientSvgPushBtn::enterEvent(QEvent *event)
{
    QPushButton::enterEvent(event);
    m_hover = true;
    if (m_checkTimer && !m_checkTimer->isActive())
        m_checkTimer->start();
    if (isOnChecked())
        m_state = Pressed;
    else if (isEnabled())
        m_state = Hover;
    updateViewBox();
}

void KvClientSvgPushBtn::leaveEvent(QEvent *event)
{
    QPushButton::leaveEvent(event);
    m_hover = false;
    if (m_checkTimer && m_checkTimer->isActive())
        m_checkTimer->stop();
    if (isOnChecked())
        m_state = Pressed;
    else if (isEnabled())
        m_state = Normal;
    updateViewBox();
}

void KvClientSvgPushBtn::mousePressEvent(QMouseEvent *event)
{
    if (isEnabled()) {
        m_state = Pressed;
        updateViewBox();
    }
    emit SendMouseEvent(true);
    QPushButton::mousePressEvent(event);
}

void KvClientSvgPushBtn::mouseReleaseEvent(QMouseEvent *event)
{
    // The base runs first because it toggles a checkable button and emits clicked; the checked
    // state read below is then the new one, and SendMouseEvent(false) follows clicked.
    QPushButton::mouseReleaseEvent(event);
    if (isOnChecked())
        m_state = Pressed;
    else if (isEnabled())
        m_state = m_hover ? Hover : Normal;
    updateViewBox();
    emit SendMouseEvent(false);
}

void KvClientSvgPushBtn::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    // Disabling is picked up in paintEvent instead. Without this branch, paintEvent would turn a
    // checked button that is enabled again to Normal instead of Pressed.
    if (event->type() == QEvent::EnabledChange && isEnabled()) {
        m_state = isOnChecked() ? Pressed : Normal;
        updateViewBox();
    }
}
