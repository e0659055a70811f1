// The basic playback page's channel list: the filter over the channel tree
// and, for an operator logged in directly to one device, one check box per
// channel of that device instead of the tree.
#include "CXmlLanguage.h"
#include "KvClientSvgPushBtn.h"
#include "DeviceIteminfo.h"
#include "KvTreeView.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Playback_Video.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvDevLoginBoxes.h"
#include "kvItemData.h"
#include "kvTreeModelProxy.h"
#include "widget_basic_playback.h"

#include <QAction>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kChannelsMsgTooMany = 282;
constexpr int kChannelsMsgMs = 3000;
constexpr int kFilterPlaceholder = 475;
constexpr int kFilterMinHeight = 35;
// The two numbers handed to setCheckState; they equal Qt::Checked and Qt::Unchecked.
constexpr int kCheckedState = 2;
constexpr int kUncheckedState = 0;
constexpr int kDirectLoginType = 1;

} // namespace

QWidget *widget_basic_playback::buildChannelFilter(QWidget *pane)
{
    m_filter = new kvBaseLineEdit(pane);
    m_filter->setObjectName(QStringLiteral("m_fiterChannel"));
    m_filter->setMinimumHeight(kFilterMinHeight);
    m_filter->setPlaceholderText(LoadStringFromID(kFilterPlaceholder));
    m_filter->setClearButtonEnabled(true);
    QAction *find = m_filter->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"))),
                                        QLineEdit::TrailingPosition);
    connect(find, &QAction::triggered, this, &widget_basic_playback::FilterOrg);
    connect(m_filter, &QLineEdit::textChanged, this, &widget_basic_playback::FilterOrg);
    // On a direct device login the field is hidden, not left out, so m_filter still exists for
    // FilterOrg.
    m_filter->setVisible(Model_ServiceLocator::kv_nLoginType != kDirectLoginType);
    return m_filter;
}

void widget_basic_playback::FilterOrg()
{
    // FixedString takes the typed text literally, so "." or "*" match only themselves. Case is
    // ignored: "cam" finds "Front CAM 2".
    m_proxy->setRegExp(QRegExp(m_filter->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_proxy->update();
    // Opened after the filter has run, so that hits below closed nodes can be seen.
    m_tree->expandAll();
}

// Switches the pane from the tree to the boxes once: m_checkBoxMode, set here, ends a later call
// before it builds a second set. If no device is found the flag stays clear, so a later call can
// still switch.
void widget_basic_playback::addDevLoginChannels(DeviceIteminfo *device)
{
    m_loginDevice = device ? device : Model_ServiceLocator::getDevForDevLogin();
    if (!m_loginDevice || m_checkBoxMode)
        return;
    m_checkBoxMode = true;
    m_channelScroll =
        kvpb::buildChannelBoxes(m_loginDevice, m_channelBoxes, [this](QCheckBox *box) { devChStateChange(box); });
    // The boxes take the tree's place.
    m_tree->hide();
    // The hidden tree stays in the layout, and its index tells where the boxes go. They take
    // stretch 1 and the tree drops to 0, so it claims no share of the height.
    m_paneLayout->insertWidget(m_paneLayout->indexOf(m_tree), m_channelScroll, 1);
    m_paneLayout->setStretchFactor(m_tree, 0);
    for (QWidget *b : {static_cast<QWidget *>(m_btnSlower), static_cast<QWidget *>(m_btnFaster),
                       static_cast<QWidget *>(m_btnReverse)})
        b->hide();
    m_btnPlayControl->show();
}

kvChannelData *widget_basic_playback::getDevLoginChannel(int index) const
{
    if (!m_loginDevice)
        return nullptr;
    // The cast turns an item that is not a channel into null, which callers must test.
    return dynamic_cast<kvChannelData *>(m_loginDevice->getDevRemoteChannel(index));
}

QList<kvChannelData *> widget_basic_playback::getDevLoginCkChannel() const
{
    return kvpb::checkedBoxChannels(m_loginDevice, m_channelBoxes);
}

void widget_basic_playback::devChStateChange(QCheckBox *box)
{
    const int index = m_channelBoxes.indexOf(box);
    if (index < 0)
        return;
    int checked = 0;
    for (QCheckBox *b : qAsConst(m_channelBoxes))
        checked += b->isChecked() ? 1 : 0;
    // The box just ticked is already counted. With 4 windows a fifth tick gives 5 > 4: it is taken
    // back, and the channel's check state stays untouched.
    if (checked > m_windows.size()) {
        box->setChecked(false);
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(kChannelsMsgTooMany), kChannelsMsgMs);
        return;
    }
    kvChannelData *channel = getDevLoginChannel(index);
    if (!channel)
        return;
    // The position of the box serves as the channel's index on the device, so the boxes must keep
    // the device's channel order.
    channel->setCheckState(kvTree::PlaybackRole, box->isChecked() ? kCheckedState : kUncheckedState);
    searchRecFilesByMonth(channel, true);
}
