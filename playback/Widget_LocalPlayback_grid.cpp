// The window grid of the local playback page: layouts, swaps, the single
// window on a double click and the layout menu.
#include "Widget_LocalPlayback.h"

#include "KvClientSvgPushBtn.h"
#include "KvVideoScreenLayout.h"
#include "KvVideoScreenLayoutMenu.h"
#include "Widget_LocalPlayback_TimeCtrl.h"
#include "Widget_LocalPlayback_Videos.h"
#include "kvPlaybackPopups.h"

#include <QGridLayout>

namespace {
// Layout numbers above this one do not use their own count in lgLastWindow; they get the fixed
// last position 3.
constexpr int kLgLastBuiltIn = 18;
constexpr int kLgLastWindowAbove = 3;

// The window count of a built-in layout index.
int lgLastWindow(int layout, KvVideoScreenLayout *l)
{
    // The result is the highest window position, not a count: a built-in layout of 9 windows gives
    // 8, and a missing layout gives 0.
    if (layout > kLgLastBuiltIn)
        return kLgLastWindowAbove;
    return l ? l->count() - 1 : 0;
}
} // namespace

// Switches the layout and keeps the current window selected when it is still visible. Layout 0
// shows one window and may be asked for repeatedly, since the window to show can differ; any other
// repeated layout is ignored.
void Widget_LocalPlayback::SetScreenLayout(int layout)
{
    if (layout != 0 && layout == m_nCurLayout)
        return;
    KvVideoScreenLayout *l = m_pLayoutManager->getLayout(layout);
    if (!l)
        return;
    m_pTimeCtrl->setSearchChlNum(layout == 1 ? Widget_LocalPlayback_TimeCtrl::kFourRows : 1);
    int first = 0;
    if (layout == 0 && m_pCurWnd) {
        const int p = m_windows.indexOf(m_pCurWnd);
        if (p >= 0 && p < m_nWndCount)
            first = p;
    }
    // Stored first because setDragVideoLayout looks up the layout by this member. The first window
    // travels as a negative number: window 2 becomes -3, which is decoded as -1 - (-3) = 2.
    m_nCurLayout = layout;
    setDragVideoLayout(-1 - first);
    if (layout == 0) {
        if (first < m_windows.size())
            m_windows[first]->setSelected(true);
        return;
    }
    int p = m_pCurWnd ? m_windows.indexOf(m_pCurWnd) : 0;
    if (p < 0 || p >= m_nWndCount)
        p = 0;
    // A selected window beyond the new layout loses the selection to the first: position 6 in a
    // built-in layout of 4 is above 3, so 0 is taken.
    if (p > lgLastWindow(layout, l))
        p = 0;
    if (p < m_windows.size())
        m_windows[p]->setSelected(true);
}

void Widget_LocalPlayback::setDragVideoLayout(int position)
{
    // A negative position is a rebuild by SetScreenLayout: -1 - the first
    // window to place, with margins of 1 and no selection here.
    const bool rebuild = position < 0;
    // With a single window shown, a swap changes the order but needs no new grid.
    if (!rebuild && m_nCurLayout == 0)
        return;
    KvVideoScreenLayout *l = m_pLayoutManager->getLayout(m_nCurLayout);
    if (!l)
        return;
    // All windows are hidden first; those that get a cell below are shown again.
    for (Widget_LocalPlayback_Video *w : qAsConst(m_windows)) {
        m_pGridLayout->removeWidget(w);
        w->hide();
    }
    // Qt does not replace a layout that a widget already has, so the old one is deleted before
    // setLayout. Deleting it leaves the windows themselves alive.
    delete m_pGridLayout;
    m_pGridLayout = new QGridLayout;
    m_pGridLayout->setContentsMargins(rebuild ? 1 : 0, rebuild ? 1 : 0, rebuild ? 1 : 0, rebuild ? 1 : 0);
    m_pGridLayout->setSpacing(1);
    quint8 rows = 0;
    quint8 columns = 0;
    l->dimension(rows, columns);
    int next = rebuild ? -1 - position : 0;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // The value 0 marks a cell that gets no window. In a built-in layout the value is a
            // square span: 2 at row 0, column 0 covers rows 0 and 1 and columns 0 and 1. Custom
            // layouts have separate spans for rows and columns.
            const int v = l->isCustom() ? l->getScreenValue(r, c) : l->cellSize(quint8(r), quint8(c));
            if (v == 0 || next >= m_windows.size())
                continue;
            Widget_LocalPlayback_Video *w = m_windows[next++];
            w->setParent(m_pVideos);
            w->show();
            if (l->isCustom())
                m_pGridLayout->addWidget(w, r, c, l->getScreenRowSize(r, c), l->getScreencolumnSize(r, c));
            else
                m_pGridLayout->addWidget(w, r, c, v, v);
        }
    }
    for (int r = 0; r < rows; ++r)
        m_pGridLayout->setRowStretch(r, 1);
    for (int c = 0; c < columns; ++c)
        m_pGridLayout->setColumnStretch(c, 1);
    m_pVideos->setLayout(m_pGridLayout);
    if (rebuild)
        return;
    const int p = position < m_nWndCount ? position : 0;
    if (p < m_windows.size())
        m_windows[p]->setSelected(true);
}

void Widget_LocalPlayback::changeFramPositionRsp(Widget_LocalPlayback_Video *dragged, Widget_LocalPlayback_Video *target)
{
    // Both positions are found before either entry is written, and an unknown window cancels the
    // swap. The dragged window ends up at the target's place and is selected there.
    const int pt = m_windows.indexOf(target);
    const int pd = m_windows.indexOf(dragged);
    if (pt < 0 || pd < 0)
        return;
    m_windows[pt] = dragged;
    m_windows[pd] = target;
    setDragVideoLayout(pt);
}

void Widget_LocalPlayback::mouseDoubleRes()
{
    if (m_nCurLayout != 0) {
        m_nRememberedLayout = m_nCurLayout;
        SetScreenLayout(0);
    } else {
        // Returns to the layout left by the last double click, or to layout 1 when none was
        // remembered.
        SetScreenLayout(m_nRememberedLayout ? m_nRememberedLayout : 1);
    }
}

void Widget_LocalPlayback::showLayoutMenu()
{
    kvpbpop::showLayoutMenu(m_pLayoutMenu, m_pBtnLayoutMenu);
}

void Widget_LocalPlayback::layoutMenuResponse(int layout)
{
    // The layout is applied first, and the menu is closed even when the choice was the current
    // layout.
    SetScreenLayout(layout);
    if (m_pLayoutMenu && m_pLayoutMenu->isVisible())
        m_pLayoutMenu->hide();
}
