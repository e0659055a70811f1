// Drops on the basic page's windows: a window onto another of the grid
// changes their places; a channel onto a window searches its day there and
// plays it.
#include "widget_basic_playback.h"

#include "KvCalendars.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_TimeCtrl.h"
#include "kvChannelData.h"
#include "kvItemData.h"
#include "kvTreeModel.h"

#include <QGridLayout>

void widget_basic_playback::changeFramPositionRsp(Widget_Playback_Video *source, Widget_Playback_Video *target)
{
    if (!source || !target || source == target || !m_windows.contains(source) || !m_windows.contains(target))
        return;
    const int a = m_grid->indexOf(source);
    const int b = m_grid->indexOf(target);
    if (a < 0 || b < 0)
        return;
    int ra = 0, ca = 0, rsa = 0, csa = 0;
    int rb = 0, cb = 0, rsb = 0, csb = 0;
    m_grid->getItemPosition(a, &ra, &ca, &rsa, &csa);
    m_grid->getItemPosition(b, &rb, &cb, &rsb, &csb);
    m_grid->removeWidget(source);
    m_grid->removeWidget(target);
    m_grid->addWidget(source, rb, cb, rsb, csb);
    m_grid->addWidget(target, ra, ca, rsa, csa);
}

void widget_basic_playback::searchResponseByDrag(kvChannelData *channel, QWidget *target, bool)
{
    if (!channel)
        return;
    if (kvTreeModel *model = Model_ServiceLocator::getGroupModel()) {
        const QModelIndex index = model->indexFromObject(channel);
        if (index.isValid())
            model->setData(index, Qt::Checked, kvTree::PlaybackByProgramRole);
    }
    auto *window = qobject_cast<Widget_Playback_Video *>(target);
    if (!window || !m_windows.contains(window))
        return;
    for (Widget_Playback_Video *w : qAsConst(m_windows))
        if (w->getChannel() == channel)
            return;
    clearSearchParam();
    m_searchKind = DropDaySearch;
    m_timeCtrl->ClearWndRecFile(window->getWndIndex());
    window->stop();
    window->setChannel(channel);
    if (search(channel, window->getWndIndex(), QStringLiteral("main stream"))) {
        m_dropWindow = window;
        emit basicStartDialog();
    }
    m_calendar->setEnabled(!VideoisPlaying());
}
