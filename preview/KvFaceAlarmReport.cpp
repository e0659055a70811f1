/*
 * Builds the alarm side panel and drives its width and its delayed hiding. The panel filters its
 * own events for show, enter and leave, and those of the KvPreview page above it for a change of
 * parent. One single-shot timer carries the hiding: when it runs out, the HideFaceReport signal
 * goes out and nothing else happens here. The main window is reached through hooks(), which have
 * to be installed before a panel is constructed, because the constructor already calls them.
 */
#include "KvFaceAlarmReport.h"

#include "KvAppSettings.h"
#include "KvCurUserRight.h"
#include "KvLookEditions.h"
#include "KvPreview.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"

#include <QDebug>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QListWidget>
#include <QPair>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

namespace kvfacereport {

// The theme's default panel colour, for editions without a ground of their own.
const QColor kBackground(213, 230, 239);
constexpr int kLocalLogin = 0;
// Shared by all panels of the process, so only the very first show of any of them takes the extra
// width step in eventFilter.
bool s_firstShowDone = false;

} // namespace kvfacereport

// Order matters when several flags are set: with Graphite and isPellum both on, the grey (83, 83,
// 83) wins because its entry stands first. Null settings or no set flag give the default colour.
QColor KvFaceAlarmReport::backgroundFor(const KvAppSettings *s)
{
    // The first edition flag that is set decides.
    if (s) {
        const QList<QPair<bool, QColor>> grounds = {
            {s->isGarrow, QColor(193, 193, 193)},
            {kvIsLook(*s, KvLook::Graphite), QColor(83, 83, 83)},
            {s->isPellum, QColor(227, 210, 238)},
            {s->isRastov, QColor(242, 225, 207)},
            {kvIsLook(*s, KvLook::Gold), QColor(119, 119, 119)}};
        for (const auto &g : grounds)
            if (g.first)
                return g.second;
    }
    return kvfacereport::kBackground;
}

// With these defaults no window counts as the main window, so CreateTitleBarConnect stops early
// and the panel works alone with a plain list.
static KvFaceAlarmReport::Hooks defaultReportHooks()
{
    KvFaceAlarmReport::Hooks h;
    h.isMainWindow = [](QWidget *) { return false; };
    h.bindTitleBar = [](KvFaceAlarmReport *, QWidget *, bool) {};
    h.makeList = [](QWidget *parent) { return new QListWidget(parent); };
    return h;
}

KvFaceAlarmReport::Hooks &KvFaceAlarmReport::hooks()
{
    static Hooks h = defaultReportHooks();
    return h;
}

void KvFaceAlarmReport::resetHooks()
{
    hooks() = defaultReportHooks();
}

KvFaceAlarmReport::KvFaceAlarmReport(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("KvFaceAlarmReport"));
    setWindowTitle(QStringLiteral("Form"));
    resize(kMinWidth, kHeight);
    setMinimumWidth(kMinWidth);
    auto *grid = new QGridLayout(this);
    grid->setSpacing(0);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *column = new QVBoxLayout;
    auto *row = new QHBoxLayout;
    m_pbtnFix = new QToolButton(this);
    m_pbtnsetup = new QToolButton(this);
    for (QToolButton *b : {m_pbtnFix, m_pbtnsetup})
        b->setFixedSize(kButtonSize, kButtonSize);
    row->addWidget(m_pbtnFix);
    row->addStretch(1);
    row->addWidget(m_pbtnsetup);
    column->addLayout(row);
    m_list = hooks().makeList(this);
    m_list->setObjectName(QStringLiteral("listWidget"));
    m_list->setMinimumWidth(kListMinWidth);
    column->addWidget(m_list);
    grid->addLayout(column, 0, 0);

    QPalette pal = palette();
    const QColor ground = backgroundFor(KvAppSettings::instance());
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        pal.setColor(group, QPalette::Window, ground);
    setPalette(pal);
    // A child widget does not paint its palette's Window colour by itself; without this the ground
    // set above would not show.
    setAutoFillBackground(true);
    setMouseTracking(true);
    installEventFilter(this);
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &KvFaceAlarmReport::HideFaceReport);

    m_pbtnFix->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Alarm/AutoHideDisable"))));
    connect(m_pbtnFix, &QToolButton::clicked, this, &KvFaceAlarmReport::SetSolidOrDynamic);
    m_pbtnFix->hide();

    m_pbtnsetup->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("faceID/attendance_setup_on"))));
    // Decided once, at construction: a later change of login type or right does not reach this
    // button.
    const KvCurUserRight *right = Model_ServiceLocator::getCurUserRight();
    const bool mayConfigure = Model_ServiceLocator::kv_nLoginType == kvfacereport::kLocalLogin && right
                              && right->isPermissionAlrmConfig();
    m_pbtnsetup->setVisible(mayConfigure);
    if (mayConfigure)
        connect(m_pbtnsetup, &QToolButton::clicked, this, &KvFaceAlarmReport::OpenAlarmConfigReq);

    // Only the ancestors present now are searched. Without a KvPreview among them m_page stays
    // null and a later move to another window goes unnoticed.
    for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
        if (qobject_cast<KvPreview *>(w)) {
            m_page = w;
            w->installEventFilter(this);
            break;
        }
    }
    CreateTitleBarConnect();
}

KvFaceAlarmReport::~KvFaceAlarmReport() = default;

void KvFaceAlarmReport::setMaxWidthFor(QWidget *top)
{
    // A window 1281 pixels wide allows 800, one of 1280 allows 540.
    setMaximumWidth(top->width() >= kWideWindowFrom ? kWideMax : kNarrowMax);
}

void KvFaceAlarmReport::CreateTitleBarConnect()
{
    QWidget *top = window();
    // A panel without a parent is its own window and has no title bar to follow.
    if (top == this || !hooks().isMainWindow(top))
        return;
    m_topWindow = top;
    setMaxWidthFor(top);
    hooks().bindTitleBar(this, top, true);
}

void KvFaceAlarmReport::resizeInSplitter(int width)
{
    auto *splitter = qobject_cast<QSplitter *>(parentWidget());
    if (!splitter)
        return;
    // The sizes are for two panes with the report as the second. The handle is taken off first: a
    // splitter of 1000 with a handle of 4 and a width of 403 gives 593 and 403.
    const int total = splitter->width() - splitter->handleWidth();
    splitter->setSizes({total - width, width});
}

// Maps the width from the range 266 to 800 onto 266 to 540, so the panel keeps its relative place:
// 533 becomes 267 * 274 / 534 + 266 = 403. A missing or disabled splitter handle leaves the width
// alone.
void KvFaceAlarmReport::WinBaseMinRequestSlot()
{
    auto *splitter = qobject_cast<QSplitter *>(parentWidget());
    if (!splitter || !splitter->handle(1) || !splitter->handle(1)->isEnabled())
        return;
    // Read before the maximum is lowered, which can itself shrink the panel.
    const int w = width();
    setMaximumWidth(kNarrowMax);
    resizeInSplitter((w - kMinWidth) * (kNarrowMax - kMinWidth) / (kWideMax - kMinWidth) + kMinWidth);
}

// The inverse of WinBaseMinRequestSlot: 403 becomes 137 * 534 / 274 + 266 = 533. Multiplying
// before dividing keeps the integer arithmetic from rounding the ratio to 1.
void KvFaceAlarmReport::WinBaseMaxRequestSlot()
{
    auto *splitter = qobject_cast<QSplitter *>(parentWidget());
    if (!splitter || !splitter->handle(1) || !splitter->handle(1)->isEnabled())
        return;
    const int w = width();
    setMaximumWidth(kWideMax);
    resizeInSplitter((w - kMinWidth) * (kWideMax - kMinWidth) / (kNarrowMax - kMinWidth) + kMinWidth);
}

bool KvFaceAlarmReport::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == this) {
        switch (event->type()) {
        case QEvent::Show:
            if (!kvfacereport::s_firstShowDone) {
                kvfacereport::s_firstShowDone = true;
                if (window() != this && hooks().isMainWindow(window()))
                    setMaxWidthFor(window());
            }
            break;
        case QEvent::Enter:
            m_hideTimer.stop();
            break;
        case QEvent::Leave:
            // A fixed panel stays open when the mouse leaves, except in full screen, where it
            // hides like an unfixed one.
            if (!m_fixed || m_fullScreen)
                m_hideTimer.start(kHideDelayMs);
            break;
        default:
            break;
        }
    } else if (watched == m_page && event->type() == QEvent::ParentChange) {
        qInfo() << "eventFilter" << "QEvent::ParentChange";
        QWidget *top = window();
        if (m_topWindow && m_topWindow != top) {
            qInfo() << "eventFilter" << "need to re conncet";
            // The old window is released and its width compared while m_topWindow still points to
            // it; CreateTitleBarConnect then replaces the pointer if the new window is a main
            // window.
            hooks().bindTitleBar(this, m_topWindow, false);
            if (top->width() < m_topWindow->width())
                WinBaseMinRequestSlot();
            else if (top->width() > m_topWindow->width())
                WinBaseMaxRequestSlot();
            CreateTitleBarConnect();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void KvFaceAlarmReport::SetSolidOrDynamic()
{
    m_fixed = !m_fixed;
    m_pbtnFix->setIcon(QIcon(ResFun::GetPngResUrlByName(
        m_fixed ? QStringLiteral("Alarm/AutoHide") : QStringLiteral("Alarm/AutoHideDisable"))));
    emit Adjustlayout(m_fixed ? 1 : 0);
}

// Unlike SetSolidOrDynamic this does not toggle, so repeated calls leave the panel fixed, though
// each one emits Adjustlayout again.
void KvFaceAlarmReport::setSolideWidget()
{
    m_fixed = true;
    m_pbtnFix->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Alarm/AutoHide"))));
    emit Adjustlayout(1);
}

void KvFaceAlarmReport::SetFullScreen(bool fullScreen)
{
    m_fullScreen = fullScreen;
    // The countdown starts at once, without waiting for the mouse to leave; an Enter event stops
    // it. Leaving full screen drops a pending hide.
    if (fullScreen)
        m_hideTimer.start(kHideDelayMs);
    else
        m_hideTimer.stop();
}
