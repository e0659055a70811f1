#include "KvEmapMonitor.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvBaseToolBox.h"
#include "KvDialogRunner.h"
#include "KvEditEmapWidget.h"
#include "KvEditWebEmapWidget.h"
#include "KvEmapDialogs.h"
#include "KvEmapFilterAlarmDialog.h"
#include "KvEmapTracking.h"
#include "KvEmapTreeModel.h"
#include "KvEmapTreeProxy.h"
#include "KvEmapTreeSearch.h"
#include "KvEmapTreeView.h"
#include "KvEmapVideoScreen.h"
#include "Model_ServiceLocator.h"
#include "alarm_modelitem.h"
#include "alarm_tablemodel.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "kvpopupwidget.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include <limits>

namespace {
const int kButtonWidth = 80;
const int kButtonHeight = 35;
const int kVideoColumnShare = 5;
const char kCountOverflow[] = "99+";
} // namespace

KvEmapMonitor::KvEmapMonitor(QWidget *parent, const Models &models)
    : QWidget(parent), m_channels(models.channels)
{
    m_maps = models.maps ? models.maps : Model_ServiceLocator::getEmapmodel();
    setAttribute(Qt::WA_StyledBackground);
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(3, 3, 3, 3);
    grid->setSpacing(5);

    // Left: the map tree and the switches.
    m_pLeftWidget = new QWidget(this);
    m_pLeftWidget->setObjectName(QStringLiteral("m_pLeftWidget"));
    m_pLeftWidget->setFixedWidth(kLeftWidth);
    auto *left = new QVBoxLayout(m_pLeftWidget);
    left->setContentsMargins(0, 0, 0, 0);
    auto *toolBox = new KvBaseToolBox(m_pLeftWidget);
    toolBox->setObjectName(QStringLiteral("leftWidget"));
    left->addWidget(toolBox, 1);
    // The question on a line of its own: its translations are long.
    auto *autoLabel = new QLabel(LoadStringFromID(kAutoVideoText), m_pLeftWidget);
    autoLabel->setObjectName(QStringLiteral("m_pAutoAlarm"));
    autoLabel->setWordWrap(true);
    left->addWidget(autoLabel);
    auto *autoRow = new QHBoxLayout;
    m_btnYes = new QRadioButton(LoadStringFromID(kYesText), m_pLeftWidget);
    m_btnNo = new QRadioButton(LoadStringFromID(kNoText), m_pLeftWidget);
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_btnYes);
    group->addButton(m_btnNo);
    m_btnNo->setChecked(true);
    autoRow->addWidget(m_btnYes);
    autoRow->addWidget(m_btnNo);
    autoRow->addStretch();
    left->addLayout(autoRow);
    m_bChkautoAlarm = new QCheckBox(LoadStringFromID(kAutoSwitchText), m_pLeftWidget);
    m_bChkautoAlarm->setChecked(true);
    left->addWidget(m_bChkautoAlarm);
    auto *line = new QFrame(m_pLeftWidget);
    line->setFrameShape(QFrame::HLine);
    left->addWidget(line);
    auto *showRow = new QHBoxLayout;
    m_btnIPC = new QCheckBox(LoadStringFromID(kStandardText), m_pLeftWidget);
    m_btnSmartIPC = new QCheckBox(LoadStringFromID(kSmartText), m_pLeftWidget);
    m_btnIPC->setChecked(true);
    m_btnSmartIPC->setChecked(true);
    showRow->addWidget(m_btnIPC);
    showRow->addWidget(m_btnSmartIPC);
    showRow->addStretch();
    left->addLayout(showRow);
    auto *side = new KvDockSideBar(this);
    side->setWidget(m_pLeftWidget);
    grid->addWidget(side, 0, 0);

    // Centre: the map editors, one stack page per map type.
    m_stackedWidget = new QStackedWidget(this);
    m_stackedWidget->setObjectName(QStringLiteral("emapWidget"));
    grid->addWidget(m_stackedWidget, 0, 1);
    grid->setColumnStretch(1, 1);

    // Right: the live windows.
    m_rightStackedWidget = new QWidget(this);
    auto *rightColumn = new QVBoxLayout(m_rightStackedWidget);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(m_rightStackedWidget, 0, 2, 2, 1);

    // Bottom: the counter and the buttons.
    auto *bottom = new QHBoxLayout;
    auto *pending = new QLabel(LoadStringFromID(kPendingText), this);
    pending->setObjectName(QStringLiteral("m_pPending"));
    bottom->addWidget(pending);
    m_pAlarmCount = new QLabel(QStringLiteral("0"), this);
    m_pAlarmCount->setObjectName(QStringLiteral("m_pAlarmCount"));
    bottom->addWidget(m_pAlarmCount);
    bottom->addStretch();
    auto button = [this, bottom](int text) {
        auto *b = new QPushButton(LoadStringFromID(text), this);
        b->setObjectName(QStringLiteral("tablebtn"));
        b->setMinimumSize(kButtonWidth, kButtonHeight);
        bottom->addWidget(b);
        return b;
    };
    m_btnFilter = button(kFilterText);
    m_btnClear = button(kClearText);
    m_btnOverLap = button(kOverlapText);
    grid->addLayout(bottom, 1, 0, 1, 2);

    // Editors elsewhere write their state first: the monitor reads it.
    if (KvEMapsModel *model = maps())
        emit model->savePicEmapToDB();

    m_tree = models.tree ? models.tree : Model_ServiceLocator::getEmapTreemodel();
    // The map tree under its search field: the maps whose names hold the
    // typed text (literally, any case) and their ancestors stay.
    const kvemap::MapTreeColumn mapTree = kvemap::addMapTree(toolBox, m_tree, this);
    m_mapProxy = mapTree.proxy;
    m_mapView = mapTree.view;
    m_mapSearch = mapTree.search;

    m_picture = new KvEditEmapWidget(m_stackedWidget, false);
    m_picture->setModels(maps(), m_channels);
    m_stackedWidget->addWidget(m_picture);
    // The online maps' pages get their browser views when such a map is
    // first shown.
    m_stackedWidget->addWidget(new QWidget(m_stackedWidget));
    m_stackedWidget->addWidget(new QWidget(m_stackedWidget));
    m_stackedWidget->setCurrentIndex(KvEmap::OnlineMapFirst);
    m_stackedWidget->currentWidget()->hide();
    if (m_tree)
        openSelEmap(m_tree->objectFromIndex(m_mapProxy->mapToSource(m_mapView->currentIndex())));

    m_video = new KvEmapVideoScreen(m_rightStackedWidget);
    rightColumn->addWidget(m_video);

    for (int type = 0; type < kAlarmTypeCount; ++type)
        m_alarmTypes << ALARM_TYPE(type);

    connect(m_mapView, &KvEmapTreeView::clickEmap, this, &KvEmapMonitor::openView);
    if (m_tree)
        connect(m_tree, &KvEmapTreeModel::ChangeCurEmap, this, &KvEmapMonitor::setselEmap);
    connect(m_btnIPC, &QCheckBox::stateChanged, this, &KvEmapMonitor::HotSpotDisPlay);
    connect(m_btnSmartIPC, &QCheckBox::stateChanged, this, &KvEmapMonitor::HotSpotDisPlay);
    connect(m_picture, &KvEditEmapWidget::hotSpotDbClicked, this, &KvEmapMonitor::onHotSpotDbClicked);
    connect(m_picture, &KvEditEmapWidget::pressEmaoObjectReq, this, &KvEmapMonitor::pressObjectResponse);
    // A link spot on a picture map opens the linked map.
    connect(m_picture, &KvEditEmapWidget::onDbClickRegion, this, &KvEmapMonitor::openSelEmap);
    m_linkage = models.linkage ? models.linkage : alarm_tablemodel::getATModel();
    if (alarm_tablemodel *engine = m_linkage) {
        connect(engine, &alarm_tablemodel::sendAlarmInfoForEmap, this, &KvEmapMonitor::processArrivedAlarm);
        connect(engine, &alarm_tablemodel::clearAllAlarmForEmap, this, &KvEmapMonitor::onLinkageCleared);
    }
    if (KvEMapsModel *model = maps())
        connect(model, &KvEMapsModel::updateEmapobjSig, this, &KvEmapMonitor::refreshEmap);
    connect(m_video, &KvEmapVideoScreen::pressPreview, this, &KvEmapMonitor::pressPreviewResponse);
    connect(m_video, &KvEmapVideoScreen::restoreOverlap, this, &KvEmapMonitor::onBtnOverlapRsp);
    connect(m_btnFilter, &QPushButton::clicked, this, &KvEmapMonitor::onBtnFilterRsp);
    connect(m_btnClear, &QPushButton::clicked, this, &KvEmapMonitor::onBtnClearAllRsp);
    connect(m_btnOverLap, &QPushButton::clicked, this, &KvEmapMonitor::onBtnOverlapRsp);
}

KvEMapsModel *KvEmapMonitor::maps() const { return m_maps; }

kvTreeModel *KvEmapMonitor::channels() const
{
    return m_channels ? m_channels : Model_ServiceLocator::getGroupModel();
}

KvEditWebEmapWidget *KvEmapMonitor::existingOnline(int type) const
{
    if (type == KvEmap::OnlineMapFirst)
        return m_online[0];
    if (type == KvEmap::OnlineMapSecond)
        return m_online[1];
    return nullptr;
}

KvEditWebEmapWidget *KvEmapMonitor::onlineEditor(int kind)
{
    KvEditWebEmapWidget *&editor = m_online[kind == KvEmap::OnlineMapFirst ? 0 : 1];
    if (editor)
        return editor;
    const int page = kind == KvEmap::OnlineMapFirst ? KvEmap::OnlineMapFirst : KvEmap::OnlineMapSecond;
    editor = new KvEditWebEmapWidget(page, m_stackedWidget, false);
    editor->setModels(maps(), m_channels);
    editor->showStandardHotSpots = m_btnIPC->isChecked();
    editor->showBallHotSpots = m_btnSmartIPC->isChecked();
    QWidget *placeholder = m_stackedWidget->widget(page);
    m_stackedWidget->insertWidget(page, editor);
    m_stackedWidget->removeWidget(placeholder);
    delete placeholder;
    connect(editor, &KvEditWebEmapWidget::hotSpotDbClicked, this, &KvEmapMonitor::onHotSpotDbClicked);
    connect(editor, &KvEditWebEmapWidget::pressEmaoObjectReq, this, &KvEmapMonitor::pressObjectResponse);
    if (alarm_tablemodel *engine = m_linkage)
        connect(engine, &alarm_tablemodel::clearAllAlarmForEmap, editor, &KvEditWebEmapWidget::processClearAllAlarmReq);
    return editor;
}

KvEmap *KvEmapMonitor::shownMap() const
{
    const int page = m_stackedWidget->currentIndex();
    if (!m_stackedWidget->currentWidget() || !m_stackedWidget->currentWidget()->isVisibleTo(m_stackedWidget))
        return nullptr;
    if (page == KvEmap::PictureMap)
        return m_picture->currentMap();
    KvEditWebEmapWidget *editor = existingOnline(page);
    return editor ? editor->currentMap() : nullptr;
}

void KvEmapMonitor::openSelEmap(KvEmap *map)
{
    if (!map)
        return;
    const int type = map->getItemType();
    if (type == KvEmap::PictureMap) {
        m_picture->init(map, m_stackedWidget->width(), m_stackedWidget->height());
    } else if ((type == KvEmap::OnlineMapFirst || type == KvEmap::OnlineMapSecond)
               && KvCreateEmapWidget::onlineMapsEnabled()) {
        onlineEditor(type)->setCurrentEmap(map);
    } else {
        return;
    }
    m_stackedWidget->setCurrentIndex(type);
    m_stackedWidget->currentWidget()->show();
    const QModelIndex index = viewIndex(map);
    if (index.isValid())
        m_mapView->setCurrentIndex(index);
}

QModelIndex KvEmapMonitor::viewIndex(KvEmap *map) const
{
    if (!m_tree || !map)
        return QModelIndex();
    return m_mapProxy->mapFromSource(m_tree->indexFromObject(map));
}

void KvEmapMonitor::openView(const QModelIndex &index)
{
    openSelEmap(static_cast<KvEmap *>(index.internalPointer()));
}

void KvEmapMonitor::setselEmap(KvEmap *curemap, bool isdelete)
{
    if (!curemap || !m_tree)
        return;
    if (isdelete) {
        m_picture->init(nullptr, 0, 0);
        for (KvEditWebEmapWidget *editor : m_online)
            if (editor)
                editor->resetCurrentEmap();
    }
    if (m_tree->isRootItem(curemap)) {
        m_stackedWidget->currentWidget()->hide();
        return;
    }
    if (!m_tree->indexFromObject(curemap).isValid())
        return;
    // A map the search hides still opens; the tree then has no row to mark.
    const QModelIndex index = viewIndex(curemap);
    openSelEmap(curemap);
    if (!index.isValid())
        return;
    m_mapView->setCurrentIndex(index);
    m_mapView->selectionModel()->select(index, QItemSelectionModel::Select);
}

void KvEmapMonitor::HotSpotDisPlay(int state)
{
    const bool on = state != 0;
    if (sender() == m_btnIPC) {
        m_picture->showOrdinary = on;
        for (KvEditWebEmapWidget *editor : m_online)
            if (editor)
                editor->showStandardHotSpots = on;
    } else if (sender() == m_btnSmartIPC) {
        m_picture->showSmart = on;
        for (KvEditWebEmapWidget *editor : m_online)
            if (editor)
                editor->showBallHotSpots = on;
    }
    m_picture->setAllEmapObjVisible();
    for (KvEditWebEmapWidget *editor : m_online)
        if (editor)
            editor->setAllEmapObjVisible();
}

void KvEmapMonitor::onHotSpotDbClicked(kvChannelData *channel)
{
    if (channel)
        m_video->openChannel(channel);
}

void KvEmapMonitor::pressObjectResponse(quint8 type, quint64 channelID)
{
    if (type != KvEmapObject::LinkSpot) {
        m_video->setSelectedVideo(qulonglong(channelID));
        return;
    }
    KvEmap *map = m_tree ? m_tree->objectFromID(channelID) : nullptr;
    if (!map || !m_tree->indexFromObject(map).isValid())
        return;
    const QModelIndex index = viewIndex(map);
    if (index.parent().isValid() && !m_mapView->isExpanded(index.parent()))
        m_mapView->expand(index.parent());
    openSelEmap(map);
}

void KvEmapMonitor::showCount()
{
    m_pAlarmCount->setText(m_alarmCount >= kCountLimit ? QString::fromLatin1(kCountOverflow)
                                                       : QString::number(m_alarmCount));
}

void KvEmapMonitor::processArrivedAlarm(alarm_modelitem *alarm, quint64 chID)
{
    KvEMapsModel *model = maps();
    if (!alarm || !model || !model->isExistChannel(chID))
        return;
    if (m_alarmTypes.isEmpty() || !m_alarmTypes.contains(ALARM_TYPE(alarm->m_type)))
        return;
    const bool active = alarm->m_state != 0;
    if (active && m_alarmCount < std::numeric_limits<int>::max())
        ++m_alarmCount;
    showCount();
    KvEmap *map = model->getEmapByChID(chID);
    if (!map)
        return;
    if (m_bChkautoAlarm->isChecked())
        openSelEmap(map);
    const KvEmapAlarm mark{alarm->m_type, active};
    if (KvEditWebEmapWidget *editor = existingOnline(map->getItemType()))
        editor->AlarmAnimation(mark, chID);
    else if (map->getItemType() == KvEmap::PictureMap)
        m_picture->AlarmAnimation(mark, chID);
    if (m_btnYes->isChecked() && active) {
        kvTreeModel *t = channels();
        if (kvChannelData *channel = t ? t->getChForID(chID, kvTreeModel::EveryChannel) : nullptr)
            m_video->openChannel(channel);
    }
}

void KvEmapMonitor::refreshEmap(KvEmap *pEmap, KvEmapObject *emapobject, KvEMapsModel::UPDATEOBJ kind)
{
    if (!pEmap || !emapobject)
        return;
    if (kind == KvEMapsModel::OBJ_DELETE && emapobject->Type == KvEmapObject::HotSpot) {
        kvTreeModel *t = channels();
        if (kvChannelData *channel = t ? t->getChForID(emapobject->ChannelID, kvTreeModel::EveryChannel) : nullptr)
            m_video->stopChannel(channel);
    }
    // The editors follow the model by themselves (each listens to it); only
    // the live windows are the monitor's.
}

void KvEmapMonitor::pressPreviewResponse(quint64 channelId)
{
    KvEMapsModel *model = maps();
    KvEmap *map = model ? model->getEmapByChID(channelId) : nullptr;
    if (!map)
        return;
    openSelEmap(map);
    if (KvEditWebEmapWidget *editor = existingOnline(map->getItemType()))
        editor->setHotSpotFocus(channelId);
    else if (map->getItemType() == KvEmap::PictureMap)
        m_picture->setHotSpotFocus(channelId);
}

void KvEmapMonitor::clearAllMarks()
{
    m_picture->processClearAllAlarmReq();
    for (KvEditWebEmapWidget *editor : m_online)
        if (editor)
            editor->processClearAllAlarmReq();
}

void KvEmapMonitor::onBtnFilterRsp()
{
    auto *content = new Dialog_emap_FilterAlarm(m_alarmTypeStates);
    Dialog_Base dialog(content, LoadStringFromID(kFilterText), this);
    if (kvwidgets::runDialog(&dialog) != ResultAccepted)
        return;
    clearAllMarks();
    m_alarmTypes = content->getAlarmList();
    m_alarmTypeStates = content->getAlarmsAndState();
}

void KvEmapMonitor::onBtnClearAllRsp()
{
    m_alarmCount = 0;
    m_pAlarmCount->setText(QStringLiteral("0"));
    clearAllMarks();
}

void KvEmapMonitor::onLinkageCleared()
{
    m_alarmCount = 0;
    m_pAlarmCount->setText(QStringLiteral("0"));
}

void KvEmapMonitor::onBtnOverlapRsp()
{
    m_overlapScreens = m_video->getScreens();
    if (!m_video->isOverlap()) {
        m_btnOverLap->setText(LoadStringFromID(kOverlapText));
        m_rightStackedWidget->show();
        return;
    }
    m_btnOverLap->setText(LoadStringFromID(kRestoreText));
    m_rightStackedWidget->hide();
    for (int i = 0; i < m_overlapScreens.size(); ++i) {
        PreviewVideoFrameForEmap *w = m_overlapScreens.at(i);
        w->activateWindow();
        w->raise();
        w->setParent(this);
        const QPoint dragged = w->floatingPosition();
        w->move(dragged.isNull() ? QPoint(kFloatStartX * (i + 1), kFloatStartY * (i + 1)) : dragged);
        w->setWindowFlags(w->windowFlags() | Qt::Tool);
        w->show();
    }
}

void KvEmapMonitor::setVideoVisible(bool visible)
{
    for (PreviewVideoFrameForEmap *w : qAsConst(m_overlapScreens))
        if (m_video->isOverlap())
            w->setVisible(visible);
}

void KvEmapMonitor::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_rightStackedWidget->setFixedWidth(width() / kVideoColumnShare);
}

// ---- the page -----------------------------------------------------------------------------

KvEmapMonitorPage::KvEmapMonitorPage(QWidget *parent, const KvEmapMonitor::Models &models) : QWidget(parent)
{
    setAttribute(Qt::WA_StyledBackground);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_TabWidget = new QTabWidget(this);
    m_TabWidget->setObjectName(QStringLiteral("m_TabWidget"));
    column->addWidget(m_TabWidget);
    m_monitor = new KvEmapMonitor(m_TabWidget, models);
    m_monitor->setObjectName(QStringLiteral("m_TabMonitor"));
    KvEmapTrackingModels trackingModels;
    trackingModels.channels = models.channels;
    trackingModels.maps = models.maps;
    trackingModels.tree = models.tree;
    m_tracking = new KvEmapTracking(m_TabWidget, trackingModels);
    m_tracking->setObjectName(QStringLiteral("m_TabTracking"));
    m_TabWidget->addTab(m_monitor, LoadStringFromID(kMonitorTitle));
    m_TabWidget->addTab(m_tracking, LoadStringFromID(kTrackingTitle));
    m_TabWidget->setCurrentIndex(0);
    connect(m_TabWidget, &QTabWidget::currentChanged, this, &KvEmapMonitorPage::onTabChanged);
}

void KvEmapMonitorPage::onTabChanged(int index)
{
    m_monitor->setVideoVisible(index == 0);
    m_tracking->setVideoVisible(index != 0);
}

void KvEmapMonitorPage::setVideoVisible(bool visible)
{
    if (m_TabWidget->currentIndex() == 0)
        m_monitor->setVideoVisible(visible);
    else
        m_tracking->setVideoVisible(visible);
}
