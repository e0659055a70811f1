/*
 * Lays out a row of preview buttons centred on a bar and moves those that do not fit into a popup
 * menu behind a menu button. RefreshControlBtn does the split each time it runs: it pulls the
 * buttons back to the bar, lets listeners of updateBtnStatus change their visibility, then divides
 * the visible ones by the current width. The same button widgets travel between bar and menu by
 * reparenting, so their parent and shown state change with every split. Showing the bar triggers a
 * refresh, and hiding it takes the menu along.
 */
#include "Widget_Video_Controlbar.h"

#include "KvClientSvgPushBtn.h"
#include "KvEquipmentModelEnv.h"
#include "ResFun.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QCoreApplication>

namespace {
constexpr int kCtrlMenuIcon = 8;
constexpr int kCtrlMenuIconTransparent = 24;
const QColor kCtrlBarColour(43, 44, 46);

// Adds up the side margin plus width and gap for every button in the list, hidden ones included.
int rowWidth(const QList<KvClientSvgPushBtn *> &buttons)
{
    int w = Widget_Video_Controlbar_Menu::kSideMargin;
    for (KvClientSvgPushBtn *b : buttons)
        w += b->width() + Widget_Video_Controlbar_Menu::kButtonGap;
    return w;
}
} // namespace

// ---- menu --------------------------------------------------------------------------------

Widget_Video_Controlbar_Menu::Widget_Video_Controlbar_Menu(QWidget *parent, const QList<KvClientSvgPushBtn *> &first,
                                                           const QList<KvClientSvgPushBtn *> &second)
    : QFrame(parent, Qt::Popup), m_first(first), m_second(second)
{
    m_frameLayout = new QVBoxLayout(this);
    m_frameLayout->setContentsMargins(0, 2, 0, 2);
    m_frameLayout->setSpacing(0);
    m_firstRow = new QHBoxLayout;
    m_firstRow->setContentsMargins(0, 0, 0, 0);
    m_firstRow->setSpacing(0);
    m_secondRow = new QHBoxLayout;
    m_secondRow->setContentsMargins(0, 0, 0, 0);
    m_secondRow->setSpacing(0);
    m_frameLayout->addLayout(m_firstRow);
    m_frameLayout->addLayout(m_secondRow);
    Init();
}

// Init runs even when both lists are unchanged, because the bar may have reparented the buttons to
// itself since the last call.
void Widget_Video_Controlbar_Menu::setBtns(const QList<KvClientSvgPushBtn *> &first,
                                           const QList<KvClientSvgPushBtn *> &second)
{
    if (m_first != first)
        m_first = first;
    if (m_second != second)
        m_second = second;
    Init();
}

void Widget_Video_Controlbar_Menu::Init()
{
    // takeAt hands over the layout item, which must be deleted here; the button it refers to is a
    // separate object and survives.
    while (m_firstRow->count() > 0)
        delete m_firstRow->takeAt(0);
    while (m_secondRow->count() > 0)
        delete m_secondRow->takeAt(0);
    for (KvClientSvgPushBtn *b : m_first) {
        // Read before setParent, since reparenting hides a widget. A first-row button its owner
        // had hidden thus stays hidden, while second-row buttons are always shown.
        const bool visible = !b->isHidden();
        b->setParent(this);
        m_firstRow->addWidget(b);
        if (visible)
            b->show();
    }
    for (KvClientSvgPushBtn *b : m_second) {
        b->setParent(this);
        m_secondRow->addWidget(b);
        b->show();
    }
    const bool any = !m_first.isEmpty() || !m_second.isEmpty();
    setFixedHeight(any ? kRowHeight : 0);
    setFixedWidth(qMax(rowWidth(m_first), rowWidth(m_second)));
}

// Refusing the close and hiding instead keeps the popup and the buttons in it ready for the next
// showMenu.
void Widget_Video_Controlbar_Menu::closeEvent(QCloseEvent *event)
{
    event->ignore();
    hide();
}

// ---- bar ---------------------------------------------------------------------------------

Widget_Video_Controlbar::Widget_Video_Controlbar(QWidget *parent, QList<KvClientSvgPushBtn *> &buttons, bool)
    : QFrame(parent), m_buttons(buttons)
{
    Init();
}

// The buttons are children of the bar or of its menu and go with them.
Widget_Video_Controlbar::~Widget_Video_Controlbar() = default;

bool Widget_Video_Controlbar::s_transparentMenuButton = false;

bool Widget_Video_Controlbar::transparentMenuButtonEdition()
{
    return s_transparentMenuButton || kvedition::is("TRANSPARENTMENUBUTTON");
}

// A row of n buttons has n - 1 gaps, so one extra spacing is added before dividing by button plus
// spacing. If the margin were 4, the spacing 2 and the button 30, a width of 200 would give 194 /
// 32 = 6. A very narrow bar can yield zero or less, so callers must clamp.
int Widget_Video_Controlbar::capacity(int width)
{
    const int n = (width - 1 - 2 * kMargin + kSpacing + 1) / (kSpacing + kButtonWidth);
    return n;
}

void Widget_Video_Controlbar::Init()
{
    m_menuBtn = new QToolButton(this);
    m_menuBtn->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("common/menubutton"))));
    if (transparentMenuButtonEdition()) {
        m_menuBtn->setStyleSheet(QStringLiteral("background-color: transparent;"));
        m_menuBtn->setIconSize(QSize(kCtrlMenuIconTransparent, kCtrlMenuIconTransparent));
    } else {
        m_menuBtn->setIconSize(QSize(kCtrlMenuIcon, kCtrlMenuIcon));
    }
    m_menuBtn->setObjectName(QStringLiteral("right"));
    m_menuBtn->hide();
    m_menu = new Widget_Video_Controlbar_Menu(this, {}, {});
    m_menu->hide();
    connect(m_menuBtn, &QToolButton::clicked, this, &Widget_Video_Controlbar::showMenu);

    m_layout = new QHBoxLayout(this);
    m_layout->setContentsMargins(m_margin, 2, m_margin, 2);
    m_layout->setSpacing(m_spacing);
    for (KvClientSvgPushBtn *b : m_buttons) {
        if (!b)
            continue;
        b->setFixedWidth(m_btnWidth);
        b->setObjectName(QStringLiteral("left"));
        b->initCheckTimer();
        b->setParent(this);
    }
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFixedHeight(kHeight);
    installEventFilter(this);
}

void Widget_Video_Controlbar::RefreshControlBtn()
{
    // Buttons that the last split put in the menu are not in this layout; adding them makes them
    // children of the bar again.
    for (KvClientSvgPushBtn *b : m_buttons)
        if (b && m_layout->indexOf(b) < 0)
            m_layout->addWidget(b);
    // Must come before visibility is read below, so that directly connected slots can still show
    // or hide buttons for this split.
    emit updateBtnStatus();

    QList<KvClientSvgPushBtn *> visible;
    for (KvClientSvgPushBtn *b : m_buttons) {
        if (!b)
            continue;
        // Visibility as the owner set it, whether or not the bar is shown.
        const bool shown = !b->isHidden();
        if (b->parentWidget() != this)
            b->setParent(this);
        if (shown) {
            visible.append(b);
            b->show();
        }
    }
    while (m_layout->count() > 0)
        delete m_layout->takeAt(0);
    m_layout->addStretch(1);

    const int n = capacity(width());
    QList<KvClientSvgPushBtn *> overflow;
    // When not everything fits, one place is given up for the menu button. With room for 6 and 8
    // visible buttons, 5 stay in the row and 3 go to the menu; with exactly 6 visible, all stay
    // and no menu button appears.
    if (visible.size() > n) {
        const int inRow = qMax(0, n - 1);
        for (int i = 0; i < visible.size(); ++i) {
            if (i < inRow)
                m_layout->addWidget(visible[i]);
            else
                overflow.append(visible[i]);
        }
    } else {
        for (KvClientSvgPushBtn *b : visible)
            m_layout->addWidget(b);
    }
    if (!overflow.isEmpty()) {
        m_menu->setBtns(overflow, {});
        m_layout->addWidget(m_menuBtn);
        m_menuBtn->show();
    } else {
        m_menuBtn->hide();
    }
    m_layout->addStretch(1);
    // Place the buttons now: the owner may show or grab the bar at once.
    m_layout->activate();
}

// The cast skips the stretches, which have no widget, and the menu button. The result reflects the
// last refresh.
QList<KvClientSvgPushBtn *> Widget_Video_Controlbar::rowButtons() const
{
    QList<KvClientSvgPushBtn *> row;
    for (int i = 0; i < m_layout->count(); ++i)
        if (auto *b = qobject_cast<KvClientSvgPushBtn *>(m_layout->itemAt(i)->widget()))
            row.append(b);
    return row;
}

// Only drops the buttons from the list: they are not hidden, reparented or deleted, and the row
// stays as it is until the next refresh.
void Widget_Video_Controlbar::removebtn(QList<KvClientSvgPushBtn *> buttons)
{
    for (KvClientSvgPushBtn *b : buttons)
        m_buttons.removeAll(b);
}

void Widget_Video_Controlbar::setMenuHide() { m_menu->hide(); }

bool Widget_Video_Controlbar::isShowMenu() const { return !m_menu->isHidden(); }

QRect Widget_Video_Controlbar::menuRect() const { return m_menu->geometry(); }

QSize Widget_Video_Controlbar::sizeHint() const { return {100, kHeight}; }

// Aligns the right edges of menu and button, in global coordinates because a popup is a top-level
// window. A 20 wide button at x 500 with a 120 wide menu puts the menu at x 400, both ending at
// 520.
void Widget_Video_Controlbar::showMenu()
{
    const QPoint g = m_menuBtn->mapToGlobal(QPoint(0, 0));
    const QSize b = m_menuBtn->size();
    const QSize m = m_menu->size();
    m_menu->setGeometry(g.x() + b.width() - m.width(), g.y() + b.height(), m.width(), m.height());
    m_menu->show();
}

bool Widget_Video_Controlbar::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        // An ordinary hide() has already cleared the visible state when its Hide event arrives, so
        // only a hide from the window system passes this test. The nested hide() below therefore
        // does not enter the branch again.
        if (event->type() == QEvent::Hide && isVisible()) {
            // The window that holds the bar went away (minimised, say).
            hide();
            emit controlBarWasHiden();
        } else if (event->type() == QEvent::Leave) {
            // Passes the leave on to every button, including those now in the menu. sendEvent
            // delivers synchronously, so an event on the stack is enough.
            for (KvClientSvgPushBtn *b : m_buttons)
                if (b) {
                    QEvent leave(QEvent::Leave);
                    QCoreApplication::sendEvent(b, &leave);
                }
        }
    }
    return QFrame::eventFilter(watched, event);
}

void Widget_Video_Controlbar::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kCtrlBarColour);
}

void Widget_Video_Controlbar::hideEvent(QHideEvent *event)
{
    // The popup is a window of its own and would not disappear with the bar.
    if (m_menu->isVisible())
        m_menu->hide();
    QFrame::hideEvent(event);
}

void Widget_Video_Controlbar::showEvent(QShowEvent *event)
{
    QFrame::showEvent(event);
    if (m_bFirstShow) {
        // The first split waits until the bar has had time to get its real width. The flag is
        // cleared only when the timer fires, so another show before then schedules a second
        // refresh. With this as context, the call is dropped if the bar is destroyed first.
        QTimer::singleShot(kFirstLayoutDelayMs, this, [this] {
            m_bFirstShow = false;
            RefreshControlBtn();
        });
    } else {
        RefreshControlBtn();
    }
}

void Widget_Video_Controlbar::keyPressEvent(QKeyEvent *event)
{
    QWidget *p = parentWidget();
    if (event->key() == Qt::Key_Escape && p && p->isFullScreen())
        QCoreApplication::sendEvent(p, event);
    event->ignore();
}

// Resizing does not redo the split; after a width change while shown, RefreshControlBtn has to be
// called.
void Widget_Video_Controlbar::resizeEvent(QResizeEvent *event) { QFrame::resizeEvent(event); }
