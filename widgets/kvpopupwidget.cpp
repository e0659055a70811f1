#include "kvpopupwidget.h"

#include "KvAppSettingItem.h"
#include "KvControlEditions.h"
#include "ResFun.h"

#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QPainter>
#include <QPropertyAnimation>
#include <QSettings>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvctl_popup {
constexpr int kHandleWidth = 10;
constexpr int kHandleIcon = 16;
constexpr int kOverlayAlpha = 150;
constexpr int kAutoHideOff = -1;
constexpr int kMsPerSecond = 1000;

void fillBackground(QWidget *w, const QColor &c)
{
    w->setAutoFillBackground(true);
    QPalette pal = w->palette();
    pal.setColor(QPalette::All, QPalette::Window, c);
    w->setPalette(pal);
}

QColor overlayColour() { return QColor(43, 44, 46, kOverlayAlpha); }

QIcon themeIcon(const char *name)
{
    return QIcon(ResFun::GetPngResUrlByName(QLatin1String(name), true, QStringLiteral("png")));
}
} // namespace kvctl_popup

kvpopupwidget::kvpopupwidget(QWidget *parent) : QWidget(parent)
{
    const KvControlEditions ed = kvControlEditions();
    QColor c(245, 247, 248);
    if (ed.pirrel)
        c = QColor(119, 119, 119);
    else if (ed.wexham)
        c = QColor(185, 185, 185);
    else if (ed.kestrin)
        c = QColor(73, 73, 73);
    else if (ed.dostan)
        c = QColor(83, 83, 83);
    kvctl_popup::fillBackground(this, c);
}

void kvpopupwidget::SetWidth(int width)
{
    m_width = width;
    setFixedWidth(width);
}

kvpopupdialog::kvpopupdialog(kvpopupwidget *content, QWidget *parent) : QWidget(parent), m_content(content)
{
    m_close = new QToolButton;
    m_close->setIcon(kvctl_popup::themeIcon("common/CustomDialog/dialog-closebutton"));
    m_close->setStyleSheet(QStringLiteral("background:transparent;"));
    m_title = new QWidget;
    auto *titleRow = new QHBoxLayout(m_title);
    titleRow->setSpacing(0);
    titleRow->addStretch();
    titleRow->addWidget(m_close);
    // The strip keeps the height of its close button; the panel below takes
    // the rest of the overlay's height.
    m_title->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_title->setAutoFillBackground(true);
    m_title->setStyleSheet(kvControlEditions().dostan ? QStringLiteral("background: #535353;")
                                                      : QStringLiteral("background: #f5f7f8;"));
    m_frame = new QWidget(this);
    auto *column = new QVBoxLayout(m_frame);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_title);
    if (m_content)
        column->addWidget(m_content);
    m_filler = new QWidget(this);
    m_animation = new QPropertyAnimation(m_frame, "pos", this);
    connect(m_animation, &QPropertyAnimation::finished, this, &kvpopupdialog::onAnimationFinished);
    connect(m_close, &QToolButton::clicked, this, &kvpopupdialog::hidewidget);
    // The palette names the colour; paintEvent paints it (once, translucent).
    kvctl_popup::fillBackground(this, kvctl_popup::overlayColour());
    setAutoFillBackground(false);
    // The filler lets the darkened page show through beside the panel.
    m_filler->setStyleSheet(QStringLiteral("background: transparent;"));
    hidewidget();
}

void kvpopupdialog::resetLayout(bool withFrame)
{
    if (auto *old = qobject_cast<QHBoxLayout *>(layout()))
        delete old;
    auto *row = new QHBoxLayout(this);
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_filler, 1);
    if (withFrame)
        row->addWidget(m_frame, 0);
}

void kvpopupdialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.fillRect(rect(), kvctl_popup::overlayColour());
}

void kvpopupdialog::hidewidget()
{
    hide();
    emit hideSig();
    m_frame->move(width(), 0);
    resetLayout(false);
}

void kvpopupdialog::setPopAnimation()
{
    if (m_animation->state() == QAbstractAnimation::Running)
        return;
    show();
    const int w = m_content ? m_content->panelWidth() : m_frame->width();
    m_frame->resize(w, height());
    m_animation->setDuration(kSlideMs);
    m_animation->setEasingCurve(QEasingCurve::InOutQuad);
    m_animation->setStartValue(QPoint(width(), 0));
    m_animation->setEndValue(QPoint(width() - m_frame->width(), 0));
    m_animation->start();
}

void kvpopupdialog::onAnimationFinished()
{
    resetLayout(true);
    m_frame->raise();
}

kvPopMenuWidget::kvPopMenuWidget(QWidget *parent) : QMenu(parent)
{
    const KvControlEditions ed = kvControlEditions();
    if (ed.harlund)
        setStyleSheet(QStringLiteral(
            "kvPopMenuWidget{border:1px solid #23a3a4;}QMenu::separator{background-color: #23a3a4;height: 1px;}"));
    else if (ed.pirrel)
        setStyleSheet(QStringLiteral("QMenu::separator{background-color: #1B2026;height: 1px;}"));
}

void kvPopMenuWidget::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}

int KvDockSideBar::autoHideSeconds()
{
    QSettings *s = KvAppSettingItemBase::settings();
    if (!s)
        return kvctl_popup::kAutoHideOff;
    bool ok = false;
    const int v = s->value(QStringLiteral("gen/sidebarautohide"), kvctl_popup::kAutoHideOff).toInt(&ok);
    return ok ? v : kvctl_popup::kAutoHideOff;
}

KvDockSideBar::KvDockSideBar(QWidget *parent) : QWidget(parent)
{
    m_handle = new QToolButton(this);
    m_handle->setFixedWidth(kvctl_popup::kHandleWidth);
    m_handle->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    m_handle->setIconSize(QSize(kvctl_popup::kHandleIcon, kvctl_popup::kHandleIcon));
    m_handle->setIcon(kvctl_popup::themeIcon("preview/hide"));
    const KvControlEditions ed = kvControlEditions();
    QString style = QStringLiteral("background-color: rgb(166, 191, 205); border:0px;");
    if (ed.ulvick || ed.tavish)
        style = QStringLiteral("background-color: rgb(161, 196, 174); border:0px;");
    else if (ed.pirrel)
        style = QStringLiteral("background-color: rgb(65, 67, 69); border:0px;");
    else if (ed.osmere)
        style = QStringLiteral("background-color: rgb(135,135,135); border:0px;");
    else if (ed.kestrin)
        style = QStringLiteral("background-color: rgb(126,126,126); border:0px;");
    else if (ed.dostan)
        style = QStringLiteral("background-color: rgb(107, 107, 107); border:0px;");
    else if (ed.fendry)
        style = QStringLiteral("background-color: rgb(197, 175, 213); border:0px;");
    else if (ed.ravolt)
        style = QStringLiteral("background-color: rgb(235, 189, 159); border:0px;");
    m_handle->setStyleSheet(style);
    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(3, 0, 0, 0);
    m_layout->setSpacing(2);
    m_layout->addWidget(m_handle);
    m_timer = new QTimer(this);
    m_timer->setSingleShot(true);
    connect(m_timer, &QTimer::timeout, this, &KvDockSideBar::hideTimeout);
    connect(m_handle, &QToolButton::clicked, this, [this] { contentVisiBle(!m_visible); });
}

void KvDockSideBar::setWidget(QWidget *content)
{
    if (m_content)
        m_layout->removeWidget(m_content);
    m_content = content;
    if (m_content)
        m_layout->insertWidget(0, m_content);
}

void KvDockSideBar::setContentShown(bool shown)
{
    if (m_content)
        m_content->setVisible(shown);
}

void KvDockSideBar::contentVisiBle(bool visible)
{
    m_visible = visible;
    if (visible) {
        m_handle->setIcon(kvctl_popup::themeIcon("preview/hide"));
    } else {
        m_handle->setIcon(kvctl_popup::themeIcon("preview/show"));
        if (m_timer->isActive())
            m_timer->stop();
    }
    setContentShown(visible);
}

void KvDockSideBar::enterEvent(QEvent *event)
{
    QWidget::enterEvent(event);
    const int s = autoHideSeconds();
    if (s > 0) {
        m_timer->start(s * kvctl_popup::kMsPerSecond);
        contentVisiBle(true);
    } else if (s == 0) {
        contentVisiBle(true);
    }
}

void KvDockSideBar::onLeaveOrShow()
{
    const int s = autoHideSeconds();
    if (s > 0)
        m_timer->start(s * kvctl_popup::kMsPerSecond);
    else if (s == 0)
        contentVisiBle(false);
}

void KvDockSideBar::leaveEvent(QEvent *event)
{
    QWidget::leaveEvent(event);
    onLeaveOrShow();
}

void KvDockSideBar::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    onLeaveOrShow();
}

void KvDockSideBar::hideTimeout()
{
    const int s = autoHideSeconds();
    if (s == kvctl_popup::kAutoHideOff)
        return;
    if (s > 0 && rect().contains(mapFromGlobal(QCursor::pos()))) {
        m_timer->start(s * kvctl_popup::kMsPerSecond);
        return;
    }
    contentVisiBle(false);
}
