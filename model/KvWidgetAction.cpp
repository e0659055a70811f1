/*
 * Shows a custom widget as a menu entry and turns a press on it into one trigger of the action.
 * The press reaches the widget's own event filter, which emits triggered; the action answers by
 * closing the chain of open menus and then activating itself. Flags shared by the two classes keep
 * that press from also reaching the menu. Until setEventFilter is called, presses outside the icon
 * button do not trigger the entry and hover opens no sub-menu.
 */
#include "KvWidgetAction.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QStyle>

namespace {
constexpr int kInitialWidth = 240;
constexpr int kInitialHeight = 40;
constexpr int kArrowRight = 10;
constexpr int kArrowLeft = 20;
} // namespace

// ---- the entry's widget ------------------------------------------------------------------------

KvWidgetActionWidget::KvWidgetActionWidget(QFrame *parent) : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvWidgetActionWidget"));
    resize(kInitialWidth, kInitialHeight);
    setWindowTitle(QStringLiteral("Form"));
    m_pLayout = new QHBoxLayout(this);
    m_pLayout->setObjectName(QStringLiteral("horizontalLayout"));
    m_pLayout->setSpacing(kSpacing);
    m_pLayout->setContentsMargins(0, 0, 0, 0);
    m_pBtnIcon = new QPushButton(this);
    m_pBtnIcon->setObjectName(QStringLiteral("m_pBtnIcon"));
    m_pBtnIcon->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_pBtnIcon->setIconSize(QSize(kIconSide, kIconSide));
    m_pLayout->addWidget(m_pBtnIcon);
    m_pLabText = new QLabel(this);
    m_pLabText->setObjectName(QStringLiteral("m_pLabText"));
    m_pLabText->setWordWrap(true);
    m_pLayout->addWidget(m_pLabText);
    setProperty("hover", false);
    hideIcon();
    connect(m_pBtnIcon, &QPushButton::clicked, this, &KvWidgetActionWidget::triggered);
}

void KvWidgetActionWidget::setIcon(const QIcon &icon)
{
    m_pBtnIcon->show();
    QMargins m = m_pLayout->contentsMargins();
    // Undoes hideIcon: the left margin becomes equal to the right one, 0 from the constructor, so
    // the icon sits at the edge.
    m.setLeft(m.right());
    m_pLayout->setContentsMargins(m);
    m_pBtnIcon->setIcon(icon);
}

void KvWidgetActionWidget::hideIcon()
{
    m_pBtnIcon->hide();
    QMargins m = m_pLayout->contentsMargins();
    // Without the icon the label would start right at the edge, so the left margin takes the
    // layout's spacing, 16.
    m.setLeft(m_pLayout->spacing());
    m_pLayout->setContentsMargins(m);
}

void KvWidgetActionWidget::setText(const QString &text) { m_pLabText->setText(text); }

QString KvWidgetActionWidget::text() const { return m_pLabText->text(); }

void KvWidgetActionWidget::setActionSize(const QSize &size)
{
    const QSize side(size.height(), size.height());
    m_pBtnIcon->setIconSize(side);
    // The button is fixed first because the label gets the width it leaves: 240 x 40 gives a 40 x
    // 40 button and a 200 x 40 label.
    m_pBtnIcon->setFixedSize(side);
    m_pLabText->setFixedSize(size.width() - m_pBtnIcon->width(), size.height());
}

void KvWidgetActionWidget::setEventFilter() { installEventFilter(this); }

void KvWidgetActionWidget::setHover(bool on)
{
    if (property("hover").toBool() == on)
        return;
    setProperty("hover", on);
    // Style sheets evaluate property selectors when a widget is polished, so the changed property
    // shows only after this pair of calls.
    style()->unpolish(this);
    style()->polish(this);
    update();
}

bool KvWidgetActionWidget::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != this)
        return false;
    if (event->type() == QEvent::Enter && m_bMenuAutoPopup) {
        // Two presses at the centre reach the menu, which opens the entry's
        // sub-menu at once.
        const QPointF centre(width() / 2, height() / 2);
        // Counted before posting, so that the next branch uses up one count per posted press and
        // neither press emits triggered.
        m_nPostedPresses += 2;
        for (int i = 0; i < 2; ++i)
            QApplication::postEvent(this, new QMouseEvent(QEvent::MouseButtonPress, centre, mapToGlobal(centre.toPoint()),
                                                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    } else if (event->type() == QEvent::MouseButtonPress && m_nPostedPresses > 0 &&
               event->spontaneous() == false) {
        --m_nPostedPresses;
    } else if (event->type() == QEvent::MouseButtonPress && isEnabled() &&
               static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        m_bInFilterPress = true;
        // The slot runs before emit returns, so onWidgetTriggered finds m_bInFilterPress set and
        // can set m_bTakePress. Clearing it first drops a mark left by an earlier press.
        m_bTakePress = false;
        emit triggered();
        m_bInFilterPress = false;
    }
    return false;
}

void KvWidgetActionWidget::mousePressEvent(QMouseEvent *event)
{
    if (m_bTakePress) {
        m_bTakePress = false;
        // Accepting ends the event here; the base class would pass it on to the parent, the menu.
        // The mark holds for one press.
        event->accept();
        return;
    }
    QFrame::mousePressEvent(event);
}

void KvWidgetActionWidget::enterEvent(QEvent *event)
{
    setHover(true);
    QFrame::enterEvent(event);
}

void KvWidgetActionWidget::leaveEvent(QEvent *event)
{
    setHover(false);
    QFrame::leaveEvent(event);
}

void KvWidgetActionWidget::paintEvent(QPaintEvent *event)
{
    if (m_bMenuAutoPopup) {
        const int w = width();
        const int h = height();
        QPainterPath arrow;
        // The arrow points right and keeps to the middle third of the height: at 240 x 40 its
        // corners are (220, 27), (220, 14) and (230, 20).
        arrow.moveTo(w - kArrowLeft, h - h / 3);
        arrow.lineTo(w - kArrowLeft, h - 2 * (h / 3));
        arrow.lineTo(w - kArrowRight, h / 2);
        arrow.closeSubpath();
        QPainter p(this);
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
        p.drawPath(arrow);
    }
    QFrame::paintEvent(event);
}

// ---- the action ----------------------------------------------------------------------------------

KvWidgetAction::KvWidgetAction(QObject *parent) : QWidgetAction(parent)
{
    m_pWidget = new KvWidgetActionWidget(nullptr);
    setDefaultWidget(m_pWidget);
    connect(m_pWidget, &KvWidgetActionWidget::triggered, this, &KvWidgetAction::onWidgetTriggered);
}

// A click on the entry triggers the action once and closes the menus it
// sits in, as a click on a standard row does. An entry that owns a sub-menu
// opens it instead.
void KvWidgetAction::onWidgetTriggered()
{
    if (!isEnabled() || menu())
        return;
    if (m_pWidget->m_bInFilterPress)
        m_pWidget->m_bTakePress = true;
    auto *m = qobject_cast<QMenu *>(m_pWidget->parentWidget());
    // Climbs from the menu that shows the entry to the outermost one. For an entry in sub-menu B
    // of menu A it hides B, finds A as the visible menu holding B's action, hides A and stops. The
    // action is activated only after that.
    while (m) {
        m->hide();
        QMenu *up = nullptr;
        if (QAction *owner = m->menuAction())
            for (QWidget *w : owner->associatedWidgets())
                if (auto *parentMenu = qobject_cast<QMenu *>(w); parentMenu && parentMenu->isVisible())
                    up = parentMenu;
        m = up;
    }
    activate(QAction::Trigger);
}

void KvWidgetAction::setIcon(const QIcon &icon) { m_pWidget->setIcon(icon); }

void KvWidgetAction::setText(const QString &text) { m_pWidget->setText(text); }

QString KvWidgetAction::text() const { return m_pWidget->text(); }

void KvWidgetAction::setActionSize(const QSize &size) { m_pWidget->setActionSize(size); }

void KvWidgetAction::hideIcon() { m_pWidget->hideIcon(); }

void KvWidgetAction::setEventFilter() { m_pWidget->setEventFilter(); }

void KvWidgetAction::setMenuAutoPopup(bool on)
{
    m_pWidget->setMenuAutoPopup(on);
    QMenu *sub = menu();
    if (!sub)
        return;
    // The unique connection lets this be called repeatedly without menuAboutToHide running several
    // times per hide.
    if (on)
        connect(sub, &QMenu::aboutToHide, this, &KvWidgetAction::menuAboutToHide, Qt::UniqueConnection);
    else
        disconnect(sub, &QMenu::aboutToHide, this, &KvWidgetAction::menuAboutToHide);
}

void KvWidgetAction::menuAboutToHide()
{
    // The posted Leave ends in leaveEvent, which clears the hover property once the sub-menu
    // closes.
    if (m_pWidget)
        QApplication::postEvent(m_pWidget, new QEvent(QEvent::Leave));
}
