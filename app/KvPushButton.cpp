#include "KvPushButton.h"

#include <QEventTransition>
#include <QPainter>
#include <QPixmap>
#include <QState>
#include <QStateMachine>

namespace {
const char *const kTransparent = "background-color: rgb(255, 255, 255, 0);";
}

KvPushButton::KvPushButton(QWidget *parent) : QPushButton(parent)
{
    setFlat(true);
    setStyleSheet(QLatin1String(kTransparent));
    buildStateMachine();
}

KvPushButton::KvPushButton(const QString &picture, const QSize &frameSize, QWidget *parent)
    : QPushButton(parent), m_picture(picture), m_frameSize(frameSize)
{
    setFixedSize(frameSize);
    setFlat(true);
    setStyleSheet(QLatin1String(kTransparent));
    buildStateMachine();
    setCursor(Qt::PointingHandCursor);
}

void KvPushButton::buildStateMachine()
{
    m_machine = new QStateMachine(this);
    auto *normal = new QState(m_machine);
    auto *hover = new QState(m_machine);
    auto *pressed = new QState(m_machine);
    auto assign = [this](QState *s, double a, double b, double c) {
        s->assignProperty(this, "o1", a);
        s->assignProperty(this, "o2", b);
        s->assignProperty(this, "o3", c);
        connect(s, &QState::entered, this, [this] { update(); });
    };
    assign(normal, 1, 0, 0);
    assign(hover, 0, 1, 0);
    assign(pressed, 0, 0, 1);
    auto add = [this](QState *from, QEvent::Type type, QState *to) {
        auto *t = new QEventTransition(this, type);
        t->setTargetState(to);
        from->addTransition(t);
    };
    add(normal, QEvent::Enter, hover);
    add(hover, QEvent::Leave, normal);
    add(hover, QEvent::MouseButtonPress, pressed);
    add(pressed, QEvent::MouseButtonRelease, hover);
    m_machine->setInitialState(normal);
    m_machine->start();
}

void KvPushButton::setResName(const QString &picture, const QSize &frameSize, const QString &toolTip)
{
    setFixedSize(frameSize);
    m_frameSize = frameSize;
    m_picture = picture;
    if (!toolTip.isEmpty())
        setToolTip(toolTip);
    update();
}

void KvPushButton::setResName(const QString &picture, int frameCount)
{
    const QPixmap pixmap(picture);
    const int n = frameCount > 0 ? frameCount : 1;
    m_frameSize = QSize(pixmap.width() / n, pixmap.height());
    setFixedSize(m_frameSize);
    m_picture = picture;
    update();
}

int KvPushButton::shownFrame() const { return o3 > 0.5 ? 2 : (o2 > 0.5 ? 1 : 0); }

void KvPushButton::onAnimationChanged(const QVariant &) { update(); }

void KvPushButton::paintEvent(QPaintEvent *event)
{
    if (!m_picture.isEmpty() && m_frameSize.isValid()) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QPixmap pixmap(m_picture);
        const double opacity[3] = {o1, o2, o3};
        for (int i = 0; i < 3; ++i) {
            painter.setOpacity(opacity[i]);
            painter.drawPixmap(rect(), pixmap, QRect(QPoint(i * m_frameSize.width(), 0), m_frameSize));
        }
    }
    QPushButton::paintEvent(event);
}
