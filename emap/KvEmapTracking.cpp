#include "KvEmapTracking.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvBaseToolBox.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvDialogRunner.h"
#include "KvEditEmapWidget.h"
#include "KvEditWebEmapWidget.h"
#include "KvEmapDialogs.h"
#include "KvFileDialog.h"
#include "KvEmapFaceLink.h"
#include "KvEmapPlaybackWidget.h"
#include "KvEmapTrackPopup.h"
#include "KvEmapTreeModel.h"
#include "KvEmapTreeProxy.h"
#include "KvEmapTreeSearch.h"
#include "KvEmapTreeView.h"
#include "KvEquipmentModel.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "kvWaitingDialog.h"
#include "kvpopupwidget.h"

#include <QCheckBox>
#include <iterator>
#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const int kLeftWidth = 270;
const int kStartTip = 264;
const int kEndTip = 77;
const int kAddTip = 1542;
const int kDeleteTip = 969;
const int kSimilarityText = 743;
const int kSearchText = 475;
const int kPlaybackText = 3210;
const int kExportText = 3218;
const int kToolHeight = 30;
const int kSearchHeight = 35;
const int kStepSide = 48;
const int kStepLabelWidth = 80;
const int kPlaybackWidth = 200;
const int kMsInSecond = 1000;
const char kAddPath[] = "/API/AI/CompareFaces/Add";
const char kSearchPath[] = "/API/AI/SnapedFaces/Search";
const char kFetchPath[] = "/API/AI/SnapedFaces/GetByIndex";
const char kAddId[] = "EmapTracking_Add_ComparePic_VMS";
const char kSearchId[] = "EmapTracking_SnapedFacesCompare_VMS";
const char kFetchId[] = "EmapTracking_getSnapedFaces_VMS";
const char kTimeFormat[] = "yyyy-MM-dd hh:mm:ss";

// The client's shared waiting window, modal over the page.
class SharedWait : public KvEmapTrackWait
{
public:
    void run(QWidget *page, int seconds) override
    {
        Model_ServiceLocator::getWaitingDialog()->startWaitForDialg(page, seconds);
    }
    void stop() override { Model_ServiceLocator::getWaitingDialog()->stopWaitForDialg(); }
};


KvClientSvgPushBtn *stepButton(QWidget *parent, const char *name, const char *image)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(kStepSide, kStepSide);
    b->LoadImagePath(kvemaptrack::svgPicture(image), QString(), 4, 2);
    return b;
}
} // namespace

KvEmapTracking::KvEmapTracking(QWidget *parent, const KvEmapTrackingModels &models)
    : QWidget(parent), m_channels(models.channels), m_faces(models.faces), m_wait(models.wait)
{
    m_maps = models.maps ? models.maps : Model_ServiceLocator::getEmapmodel();
    m_tree = models.tree ? models.tree : Model_ServiceLocator::getEmapTreemodel();
    m_persian = KvDate::isPersianMode();

    auto *main = new QHBoxLayout(this);
    main->setObjectName(QStringLiteral("m_MainLayout"));
    main->setSpacing(2);
    main->setContentsMargins(3, 3, 3, 3);

    // Left: the maps, the times, the compare face, the similarity, Search.
    auto *left = new QWidget(this);
    left->setObjectName(QStringLiteral("m_LeftWidget"));
    left->setFixedWidth(kLeftWidth);
    auto *leftColumn = new QVBoxLayout(left);
    leftColumn->setContentsMargins(0, 0, 0, 0);
    auto *toolBox = new KvBaseToolBox(left);
    toolBox->setObjectName(QStringLiteral("m_EmapWidget"));
    // The maps under their search field, as on the monitor.
    const kvemap::MapTreeColumn mapTree = kvemap::addMapTree(toolBox, m_tree, this);
    m_mapProxy = mapTree.proxy;
    m_mapView = mapTree.view;
    m_mapSearch = mapTree.search;
    leftColumn->addWidget(toolBox, 1);
    m_DateEditStart = new KvDateTimeEdit(left);
    m_DateEditStart->setObjectName(QStringLiteral("m_DateEditStart"));
    m_DateEditStart->setLocale(QLocale(QLocale::English));
    m_DateEditStart->setFocusPolicy(Qt::NoFocus);
    m_DateEditStart->setToolTip(LoadStringFromID(kStartTip));
    m_DateEditStart->setDateTime(QDateTime(QDate::currentDate(), QTime(0, 0, 0)));
    m_DateEditEnd = new KvDateTimeEdit(left);
    m_DateEditEnd->setObjectName(QStringLiteral("m_DateEditEnd"));
    m_DateEditEnd->setLocale(QLocale(QLocale::English));
    m_DateEditEnd->setFocusPolicy(Qt::NoFocus);
    m_DateEditEnd->setToolTip(LoadStringFromID(kEndTip));
    m_DateEditEnd->setDateTime(QDateTime(QDate::currentDate(), QTime(23, 59, 59)));
    leftColumn->addWidget(m_DateEditStart);
    leftColumn->addWidget(m_DateEditEnd);
    auto *faceRow = new QHBoxLayout;
    m_BtnAddFace = new QToolButton(left);
    m_BtnAddFace->setObjectName(QStringLiteral("compareOPBtn"));
    m_BtnAddFace->setFixedHeight(kToolHeight);
    m_BtnAddFace->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/AddDevice"))));
    m_BtnAddFace->setToolTip(LoadStringFromID(kAddTip));
    m_BtnDelFace = new QToolButton(left);
    m_BtnDelFace->setObjectName(QStringLiteral("compareOPBtn"));
    m_BtnDelFace->setFixedHeight(kToolHeight);
    m_BtnDelFace->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("Equipmentmanagement/DeleteDevice"))));
    m_BtnDelFace->setToolTip(LoadStringFromID(kDeleteTip));
    faceRow->addWidget(m_BtnAddFace);
    faceRow->addWidget(m_BtnDelFace);
    faceRow->addStretch();
    leftColumn->addLayout(faceRow);
    auto *picFrame = new QFrame(left);
    picFrame->setObjectName(QStringLiteral("m_ComparePicWidget"));
    picFrame->setFrameShape(QFrame::StyledPanel);
    auto *picColumn = new QVBoxLayout(picFrame);
    m_LabPic = new QLabel(picFrame);
    m_LabPic->setObjectName(QStringLiteral("m_LabPic"));
    m_LabPic->setAlignment(Qt::AlignCenter);
    m_LabPic->setMinimumHeight(kSentHeightForLabel());
    picColumn->addWidget(m_LabPic);
    leftColumn->addWidget(picFrame);
    auto *simRow = new QHBoxLayout;
    auto *simLabel = new QLabel(LoadStringFromID(kSimilarityText), left);
    simLabel->setObjectName(QStringLiteral("m_LabSimilarity"));
    m_SliderSimilarity = new QSlider(Qt::Horizontal, left);
    m_SliderSimilarity->setObjectName(QStringLiteral("m_SliderSimilarity"));
    m_SliderSimilarity->setRange(0, 100);
    m_SliderSimilarity->setPageStep(1);
    m_SliderSimilarity->setValue(kDefaultSimilarity);
    m_SpinBoxSimilarity = new QSpinBox(left);
    m_SpinBoxSimilarity->setObjectName(QStringLiteral("m_SpinBoxSimilarity"));
    m_SpinBoxSimilarity->setRange(0, 100);
    m_SpinBoxSimilarity->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_SpinBoxSimilarity->setAlignment(Qt::AlignCenter);
    m_SpinBoxSimilarity->setValue(kDefaultSimilarity);
    simRow->addWidget(simLabel);
    simRow->addWidget(m_SliderSimilarity, 1);
    simRow->addWidget(m_SpinBoxSimilarity);
    leftColumn->addLayout(simRow);
    m_BtnSearch = new QPushButton(LoadStringFromID(kSearchText), left);
    m_BtnSearch->setObjectName(QStringLiteral("tablebtn"));
    m_BtnSearch->setMinimumHeight(kSearchHeight);
    leftColumn->addWidget(m_BtnSearch);
    auto *side = new KvDockSideBar(this);
    side->setWidget(left);
    main->addWidget(side);

    // Right: the map and the step bar.
    auto *right = new QWidget(this);
    right->setObjectName(QStringLiteral("m_RightWidget"));
    auto *rightColumn = new QVBoxLayout(right);
    rightColumn->setContentsMargins(0, 0, 0, 0);
    m_StackedWidget = new QStackedWidget(right);
    m_StackedWidget->setObjectName(QStringLiteral("m_StackedWidget"));
    m_picture = new KvEditEmapWidget(m_StackedWidget, false);
    m_picture->setModels(m_maps, m_channels);
    m_picture->setTrackMapModel(true);
    m_StackedWidget->addWidget(m_picture);
    // The online maps' browser views exist only where the installation
    // offers online maps; their markers are fixed and hold no face devices.
    const bool online = KvCreateEmapWidget::onlineMapsEnabled();
    for (int kind : {int(KvEmap::OnlineMapFirst), int(KvEmap::OnlineMapSecond)}) {
        if (!online) {
            m_StackedWidget->addWidget(new QWidget(m_StackedWidget));
            continue;
        }
        auto *editor = new KvEditWebEmapWidget(kind, m_StackedWidget, false);
        editor->setModels(m_maps, m_channels);
        m_StackedWidget->addWidget(editor);
        connect(editor, &KvEditWebEmapWidget::hotSpotDbClicked, this, &KvEmapTracking::OnHotSpotDbClicked);
        m_online[kind - KvEmap::OnlineMapFirst] = editor;
    }
    rightColumn->addWidget(m_StackedWidget, 1);
    auto *bar = new QHBoxLayout;
    m_BtnBack = stepButton(right, "m_BtnBack", "preview/action_back");
    m_BtnStop = stepButton(right, "m_BtnStop", "playback/Stop");
    m_BtnPlay = stepButton(right, "m_BtnPlay", "playback/Play");
    m_BtnFast = stepButton(right, "m_BtnFast", "playback/Forward");
    m_BtnForward = stepButton(right, "m_BtnForward", "preview/action_forward");
    m_LabStep = new QLabel(right);
    m_LabStep->setObjectName(QStringLiteral("m_LabStep"));
    m_LabStep->setMinimumWidth(kStepLabelWidth);
    m_LabSpeed = new QLabel(right);
    m_LabSpeed->setObjectName(QStringLiteral("m_LabSpeed"));
    m_CheckBoxPlayback = new QCheckBox(LoadStringFromID(kPlaybackText), right);
    m_CheckBoxPlayback->setObjectName(QStringLiteral("m_CheckBoxPlayback"));
    m_CheckBoxPlayback->setMinimumWidth(kPlaybackWidth);
    m_BtnExport = new QPushButton(LoadStringFromID(kExportText), right);
    m_BtnExport->setObjectName(QStringLiteral("tablebtn"));
    for (QWidget *w : {static_cast<QWidget *>(m_BtnBack), static_cast<QWidget *>(m_BtnStop),
                       static_cast<QWidget *>(m_BtnPlay), static_cast<QWidget *>(m_BtnFast),
                       static_cast<QWidget *>(m_BtnForward), static_cast<QWidget *>(m_LabStep),
                       static_cast<QWidget *>(m_LabSpeed)})
        bar->addWidget(w);
    bar->addStretch();
    bar->addWidget(m_CheckBoxPlayback);
    bar->addWidget(m_BtnExport);
    rightColumn->addLayout(bar);
    main->addWidget(right, 1);

    // Init.
    m_StackedWidget->currentWidget()->hide();
    if (m_tree)
        OpenSelEmap(m_tree->objectFromIndex(m_mapProxy->mapToSource(m_mapView->currentIndex())));
    m_BtnSearch->setEnabled(false);
    m_BtnDelFace->setEnabled(false);
    m_popup = new KvEmapTrackPopup(this);
    m_popup->hide();
    m_playTimer = new QTimer(this);
    // The sightings' recordings play in a panel over the map, shown while
    // video playback is checked.
    m_playback = new KvEmapPlaybackWidget(this);
    m_playback->hide();
    SetPlaySpeed(1);
    m_LabSpeed->hide();
    UpdateStepLabel();
    UpdateBtnStatus();

    // Connections.
    connect(m_mapView, &KvEmapTreeView::clickEmap, this, &KvEmapTracking::OpenView);
    if (m_tree)
        connect(m_tree, &KvEmapTreeModel::ChangeCurEmap, this, &KvEmapTracking::SetSelEmap);
    if (m_maps)
        connect(m_maps, &KvEMapsModel::updateEmapobjSig, this, &KvEmapTracking::RefreshEmap);
    connect(m_SliderSimilarity, &QSlider::valueChanged, this, [this](int v) {
        QSignalBlocker block(m_SpinBoxSimilarity);
        m_SpinBoxSimilarity->setValue(v);
    });
    connect(m_SpinBoxSimilarity, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) {
        QSignalBlocker block(m_SliderSimilarity);
        m_SliderSimilarity->setValue(v);
    });
    connect(m_BtnSearch, &QPushButton::clicked, this, &KvEmapTracking::OnBtnSearchClicked);
    connect(m_BtnAddFace, &QToolButton::clicked, this, &KvEmapTracking::OnBtnAddClicked);
    connect(m_BtnDelFace, &QToolButton::clicked, this, &KvEmapTracking::OnBtnDelClicked);
    connect(m_BtnExport, &QPushButton::clicked, this, &KvEmapTracking::OnBtnExportClicked);
    connect(m_BtnPlay, &QPushButton::clicked, this, &KvEmapTracking::OnBtnPlayClicked);
    connect(m_BtnStop, &QPushButton::clicked, this, &KvEmapTracking::OnBtnStopClicked);
    connect(m_BtnFast, &QPushButton::clicked, this, &KvEmapTracking::OnBtnFastClicked);
    connect(m_BtnBack, &QPushButton::clicked, this, &KvEmapTracking::OnBtnBackClicked);
    connect(m_BtnForward, &QPushButton::clicked, this, &KvEmapTracking::OnBtnForwardClicked);
    connect(m_playTimer, &QTimer::timeout, this, &KvEmapTracking::OnPlayTimerOut);
    connect(m_CheckBoxPlayback, &QCheckBox::stateChanged, this, &KvEmapTracking::OnCheckBoxStateChanged);
    connect(m_playback, &KvEmapPlaybackWidget::HideBtnClicked, this, &KvEmapTracking::OnPlayBackWidgetHided);
    connect(m_playback, &KvEmapPlaybackWidget::FilePlayEndSig, this, &KvEmapTracking::OnPlayBackWidgetFilePlayEnd);
    connect(m_picture, &KvEditEmapWidget::hotSpotDbClicked, this, &KvEmapTracking::OnHotSpotDbClicked);
    connect(m_DateEditStart, &KvDateTimeEdit::monthChanged, this, &KvEmapTracking::OnCalenderDateChange);
    connect(m_DateEditEnd, &KvDateTimeEdit::monthChanged, this, &KvEmapTracking::OnCalenderDateChange);
    if (KvEquipmentModel *devicesModel = Model_ServiceLocator::getDevicesModel()) {
        connect(devicesModel, &KvEquipmentModel::devConnectStatusChange, this, [this, devicesModel](qulonglong id) {
            OnDevStatusChange(devicesModel->getDevItemByID(id));
        });
    }
    if (KvEmapFaceLink *link = faces()) {
        connect(link, &KvEmapFaceLink::trackingReply, this, &KvEmapTracking::OnEmapTrackingRsp);
        connect(link, &KvEmapFaceLink::requestFailed, this, &KvEmapTracking::OnReqFailed);
        connect(link, &KvEmapFaceLink::monthReply, this, &KvEmapTracking::RecvFaceMonthSearch);
    }
}

KvEmapTracking::~KvEmapTracking()
{
    // A page closed during a wait ends it: the modal wait would otherwise hold
    // the window for up to 50 s over a page that is gone.
    if (m_inWait)
        trackWait()->stop();
    m_popup->hide();
}

KvEMapsModel *KvEmapTracking::maps() const { return m_maps; }

kvTreeModel *KvEmapTracking::channels() const
{
    return m_channels ? m_channels : Model_ServiceLocator::getGroupModel();
}

KvEmapFaceLink *KvEmapTracking::faces() const { return m_faces ? m_faces.data() : KvEmapFaceLink::instance(); }

void KvEmapTracking::message(int id) const
{
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(id), kMessageMs);
}

bool KvEmapTracking::onPictureMap() const { return m_map && m_map->getItemType() == KvEmap::PictureMap; }

KvEmapTrack *KvEmapTracking::openTrack() { return m_map ? &m_tracks[m_map->getID()] : nullptr; }

// ---- channels and devices of the open map ------------------------------------------------

void KvEmapTracking::GetCurrentMapChannels(QList<kvChannelData *> &out) const
{
    out.clear();
    kvTreeModel *t = channels();
    if (!onPictureMap() || !t)
        return;
    for (Widget_emap_Object *w : m_picture->objectWidgets()) {
        const KvEmapObject *o = w->getEmapObject();
        if (!o || o->Type != KvEmapObject::HotSpot)
            continue;
        kvChannelData *ch = t->getChForID(o->ChannelID, kvTreeModel::EveryChannel);
        DeviceIteminfo *device = ch ? ch->getDevice() : nullptr;
        if (device && device->stored().m_supportFaceOp)
            out << ch;
    }
}

void KvEmapTracking::GetCurrentMapDevs(QList<DeviceIteminfo *> &out, bool withOffline) const
{
    out.clear();
    QList<kvChannelData *> list;
    GetCurrentMapChannels(list);
    for (kvChannelData *ch : qAsConst(list)) {
        DeviceIteminfo *device = ch->getDevice();
        if (!device || out.contains(device) || !device->stored().m_supportFaceOp)
            continue;
        if (withOffline || device->isOnlineDev())
            out << device;
    }
}

// ---- maps ----------------------------------------------------------------------------------

KvEditWebEmapWidget *KvEmapTracking::onlineEditor(int kind) const
{
    if (kind != KvEmap::OnlineMapFirst && kind != KvEmap::OnlineMapSecond)
        return nullptr;
    return m_online[kind - KvEmap::OnlineMapFirst];
}

void KvEmapTracking::OpenSelEmap(KvEmap *map)
{
    stopRun(false);
    m_map = map;
    if (!map)
        return;
    const int type = map->getItemType();
    if (type == KvEmap::PictureMap) {
        m_picture->init(map, m_StackedWidget->width(), m_StackedWidget->height());
        showTrack();
    } else if (type == KvEmap::OnlineMapFirst || type == KvEmap::OnlineMapSecond) {
        // Without online maps the map's page stays empty.
        if (KvEditWebEmapWidget *editor = onlineEditor(type))
            editor->setCurrentEmap(map);
    } else {
        return;
    }
    m_StackedWidget->setCurrentIndex(type);
    m_StackedWidget->currentWidget()->show();
    if (m_tree) {
        const QModelIndex index = m_mapProxy->mapFromSource(m_tree->indexFromObject(map));
        if (index.isValid())
            m_mapView->setCurrentIndex(index);
    }
    if (!m_compareFace.isEmpty()) {
        QList<DeviceIteminfo *> devices;
        GetCurrentMapDevs(devices, false);
        QList<DeviceIteminfo *> missing;
        for (DeviceIteminfo *d : qAsConst(devices))
            if (m_compareResults.value(d).isEmpty())
                missing << d;
        UploadCompareFace(missing);
    }
    SetCurrentSerachIndex(1);
    SetCurrentSerachIter(1);
    UpdateStepLabel();
    UpdateBtnStatus();
}

void KvEmapTracking::OpenView(const QModelIndex &index) { OpenSelEmap(static_cast<KvEmap *>(index.internalPointer())); }

void KvEmapTracking::SetSelEmap(KvEmap *map, bool)
{
    if (!map || !m_tree)
        return;
    if (m_tree->isRootItem(map)) {
        m_StackedWidget->currentWidget()->hide();
        stopRun(false);
        m_map = nullptr;
        if (m_playback)
            m_playback->SetPlaybackParam(nullptr, QDateTime(), QDateTime());
        UpdateStepLabel();
        UpdateBtnStatus();
        return;
    }
    if (!m_tree->indexFromObject(map).isValid())
        return;
    // A map the search hides still opens; the tree then has no row to mark.
    OpenSelEmap(map);
    const QModelIndex index = m_mapProxy->mapFromSource(m_tree->indexFromObject(map));
    if (!index.isValid())
        return;
    m_mapView->setCurrentIndex(index);
    m_mapView->selectionModel()->select(index, QItemSelectionModel::Select);
}

void KvEmapTracking::RefreshEmap(KvEmap *map, KvEmapObject *object, KvEMapsModel::UPDATEOBJ kind)
{
    if (!map || !object)
        return;
    if (kind == KvEMapsModel::OBJ_MODIFY)
        return;
    // The channels of the map changed: its track no longer fits it.
    m_tracks.remove(map->getID());
    if (map != m_map)
        return;
    stopRun(false);
    SetCurrentSerachIter(1);
    if (onPictureMap()) {
        m_picture->setEmapObjVisibleByTrackChannel({});
        m_picture->setTrackingDataMap({});
    }
    UpdateStepLabel();
    UpdateBtnStatus();
    if (kind != KvEMapsModel::OBJ_ADD || m_compareFace.isEmpty())
        return;
    kvTreeModel *t = channels();
    kvChannelData *ch = t ? t->getChForID(object->ChannelID, kvTreeModel::EveryChannel) : nullptr;
    DeviceIteminfo *device = ch ? ch->getDevice() : nullptr;
    // The canvas shows the new object only once the model announced it.
    QTimer::singleShot(0, this, [this, device = QPointer<DeviceIteminfo>(device)] {
        if (device)
            OnDevStatusChange(device);
    });
}

void KvEmapTracking::OnDevStatusChange(DeviceIteminfo *device)
{
    QList<DeviceIteminfo *> devices;
    GetCurrentMapDevs(devices, false);
    if (!device || !devices.contains(device) || m_compareFace.isEmpty() || !m_compareResults.value(device).isEmpty())
        return;
    UploadCompareFace({device});
}

// ---- sessions ------------------------------------------------------------------------------

void KvEmapTracking::openSession(Session &session, const QSet<DeviceIteminfo *> &asked,
                                 void (KvEmapTracking::*done)())
{
    session.tag = ++m_nextTag;
    // A device coming online or a map opened asks again while answers of an
    // upload that ran out are still missing: those are still taken in.
    if (session.late)
        session.overdue.unite(session.pending);
    session.overdue.subtract(asked);
    session.pending = asked;
    session.open = !asked.isEmpty();
    session.late = false;
    session.mapId = m_map ? m_map->getID() : 0;
    session.done = done;
    m_BtnSearch->setEnabled(false);
    m_BtnAddFace->setEnabled(!m_upload.open && !m_search.open);
    if (!session.open) {
        (this->*done)();
        return;
    }
    waitForAnswers();
}

void KvEmapTracking::waitForAnswers()
{
    if (m_waiting)
        return;
    m_waiting = true;
    QPointer<KvEmapTracking> self(this);
    while (m_upload.open || m_search.open) {
        Session &s = m_upload.open ? m_upload : m_search;
        const quint64 tag = s.tag;
        m_inWait = true;
        trackWait()->run(this, kWaitSeconds);
        if (!self)
            return;
        m_inWait = false;
        if (!s.open || s.tag != tag)
            continue;
        // The time ran out with answers missing: the session ends with what
        // came, and the missing answers are still taken in when they come.
        s.open = false;
        s.late = true;
        if (&s == &m_upload)
            message(kUploadIncompleteText);
        (this->*s.done)();
    }
    m_waiting = false;
}

void KvEmapTracking::closeSession(Session &session)
{
    session.open = false;
    session.late = false;
    (this->*session.done)();
}

void KvEmapTracking::stopWaitIfIdle()
{
    if (m_inWait && !m_upload.open && !m_search.open)
        trackWait()->stop();
}

KvEmapTrackWait *KvEmapTracking::trackWait() const
{
    static SharedWait shared;
    return m_wait ? m_wait : &shared;
}

bool KvEmapTracking::takeAnswer(Session &session, DeviceIteminfo *device)
{
    const bool awaited = session.pending.contains(device) && (session.open || session.late);
    if (!awaited && !session.overdue.contains(device))
        return false;
    if (session.open && session.pending.contains(device))
        return true;
    // A late sighting of a search whose map is no longer open would land in
    // the open map's track, which it was not searched for.
    return &session != &m_search || (m_map && m_map->getID() == session.mapId);
}

void KvEmapTracking::settleAnswer(Session &session, DeviceIteminfo *device)
{
    session.overdue.remove(device);
    session.pending.remove(device);
    if (session.pending.isEmpty())
        closeSession(session);
}

void KvEmapTracking::endLateAnswers(Session &session)
{
    // A late answer of an earlier picture or search would count for the new
    // one, or bring back a compare face that was deleted.
    session.overdue.clear();
    if (session.open)
        return;
    session.late = false;
    session.pending.clear();
}

// ---- the compare face ------------------------------------------------------------------------

int KvEmapTracking::kSentHeightForLabel() { return kvemaptrack::kSentHeight; }

void KvEmapTracking::OnBtnAddClicked()
{
    KvFileDialog dialog;
    dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
    dialog.m_fileMode = QFileDialog::ExistingFile;
    for (const char *ext : {"jpg", "jpeg", "png", "bmp"})
        dialog.m_strFilter += QStringLiteral("*.%1 ").arg(QLatin1String(ext));
    dialog.showDialog();
    const QString file = dialog.m_strFile;
    if (file.isEmpty())
        return;
    Model_ServiceLocator::s_bcurPath = QFileInfo(file).absolutePath();
    if (addComparePicture(file))
        return;
    auto *box = new Widget_ConfirmBox(LoadStringFromID(kPictureRefusedText), this);
    Dialog_Base frame(box, LoadStringFromID(kPictureRefusedTitle), this);
    if (kvwidgets::runDialog(&frame) == ResultConfirmed)
        QTimer::singleShot(0, this, &KvEmapTracking::OnBtnAddClicked);
}

bool KvEmapTracking::addComparePicture(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const kvemaptrack::ComparePicture picture = kvemaptrack::prepareComparePicture(file.readAll());
    if (!picture.accepted)
        return false;
    m_LabPic->clear();
    m_compareResults.clear();
    m_BtnSearch->setEnabled(false);
    m_BtnDelFace->setEnabled(false);
    m_compareFace = kvemaptrack::compareFace(picture.bytes);
    endLateAnswers(m_upload);
    QList<DeviceIteminfo *> devices;
    GetCurrentMapDevs(devices, false);
    UploadCompareFace(devices);
    return true;
}

void KvEmapTracking::OnBtnDelClicked()
{
    m_LabPic->clear();
    m_compareResults.clear();
    m_compareFace = QJsonObject();
    endLateAnswers(m_upload);
    m_BtnSearch->setEnabled(false);
    m_BtnDelFace->setEnabled(false);
}

void KvEmapTracking::UploadCompareFace(const QList<DeviceIteminfo *> &devices)
{
    KvEmapFaceLink *link = faces();
    if (m_compareFace.isEmpty() || devices.isEmpty() || !link)
        return;
    const QJsonArray faces{m_compareFace};
    const QJsonObject body{{QStringLiteral("msgType"), QStringLiteral("AI_addCompareFaces")},
                           {QStringLiteral("data"),
                            QJsonObject{{QStringLiteral("MsgId"), QLatin1String(kAddId)},
                                        {QStringLiteral("Count"), faces.size()},
                                        {QStringLiteral("WithImage"), 1},
                                        {QStringLiteral("WithFeature"), 1},
                                        {QStringLiteral("FaceInfo"), faces}}}};
    // Every device of the list is awaited, also one without face operations
    // or whose request did not go out: the wait then runs its time and says
    // that not every device answered.
    QSet<DeviceIteminfo *> awaited;
    bool sent = false;
    for (DeviceIteminfo *d : devices) {
        awaited.insert(d);
        if (link->hasFaceOperate(d) && link->send(d, QLatin1String(kAddPath), body))
            sent = true;
    }
    if (!sent)
        return;
    if (m_upload.open) {
        m_upload.pending.unite(awaited);
        return;
    }
    openSession(m_upload, awaited, &KvEmapTracking::Add_ComparePicOver);
}

void KvEmapTracking::parseAddComparePic(DeviceIteminfo *device, const QJsonObject &data)
{
    if (!takeAnswer(m_upload, device))
        return;
    const QJsonArray infos = data.value(QStringLiteral("FaceInfo")).toArray();
    for (const QJsonValue &v : infos)
        m_compareResults.insert(device, v.toObject());
    settleAnswer(m_upload, device);
}

void KvEmapTracking::Add_ComparePicOver()
{
    m_BtnAddFace->setEnabled(!m_search.open);
    stopWaitIfIdle();
    if (m_compareResults.isEmpty())
        return;
    const QJsonObject first = m_compareResults.first();
    QImage face;
    face.loadFromData(QByteArray::fromBase64(first.value(QStringLiteral("Image1")).toString().toLatin1()));
    if (!face.isNull())
        m_LabPic->setPixmap(QPixmap::fromImage(face.scaled(m_LabPic->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    m_BtnSearch->setEnabled(true);
    m_BtnDelFace->setEnabled(true);
}

// ---- searching ------------------------------------------------------------------------------

void KvEmapTracking::OnBtnSearchClicked()
{
    QList<DeviceIteminfo *> devices;
    GetCurrentMapDevs(devices, false);
    KvEmapFaceLink *link = faces();
    if (!m_map || m_compareFace.isEmpty() || devices.isEmpty() || !link || m_search.open)
        return;
    if (m_started) {
        message(kRunningText);
        return;
    }
    const QDateTime start = m_DateEditStart->getDateTime();
    const QDateTime end = m_DateEditEnd->getDateTime();
    if (start.msecsTo(end) < 1) {
        message(kTimesText);
        return;
    }
    link->setSearchTypes(kTrackSearchType, kTrackEngineType);
    endLateAnswers(m_search);
    openTrack()->clear();
    UpdateStepLabel();
    QList<kvChannelData *> mapChannels;
    GetCurrentMapChannels(mapChannels);
    // Every device is awaited, also one without face operations that is sent
    // nothing: the search then ends when its wait runs out.
    QSet<DeviceIteminfo *> awaited;
    bool sent = false;
    for (DeviceIteminfo *d : qAsConst(devices)) {
        awaited.insert(d);
        if (!link->hasFaceOperate(d))
            continue;
        QJsonArray chn;
        for (kvChannelData *ch : qAsConst(mapChannels))
            if (ch->getDevice() == d)
                chn.append(qint64(ch->getNO()));
        const QJsonObject result = m_compareResults.value(d);
        const QJsonObject data{{QStringLiteral("MsgId"), QLatin1String(kSearchId)},
                               {QStringLiteral("StartTime"), KvDateTime::toString(start, QLatin1String(kTimeFormat))},
                               {QStringLiteral("EndTime"), KvDateTime::toString(end, QLatin1String(kTimeFormat))},
                               {QStringLiteral("Similarity"), m_SpinBoxSimilarity->value()},
                               {QStringLiteral("WithRecord"), 1},
                               {QStringLiteral("Engine"), 0},
                               {QStringLiteral("count"), 1},
                               {QStringLiteral("Chn"), chn},
                               {QStringLiteral("FaceInfo"), QJsonArray{result}}};
        const QJsonObject body{{QStringLiteral("msgType"), QStringLiteral("AI_searchSnapedFaces")},
                               {QStringLiteral("data"), data}};
        if (link->send(d, QLatin1String(kSearchPath), body))
            sent = true;
    }
    // Without a request sent there is nothing to wait for.
    if (!sent) {
        UpdateBtnStatus();
        return;
    }
    openSession(m_search, awaited, &KvEmapTracking::GetSnapedFacesOver);
}

void KvEmapTracking::OnEmapTrackingRsp(DeviceIteminfo *device, const QJsonObject &reply)
{
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const QString id = data.value(QStringLiteral("MsgId")).toString();
    if (id == QLatin1String(kAddId))
        parseAddComparePic(device, data);
    else if (id == QLatin1String(kSearchId))
        parseSnapedFacesCompare(device, data);
    else if (id == QLatin1String(kFetchId))
        parseGetSnapedFaces(device, data);
}

void KvEmapTracking::parseSnapedFacesCompare(DeviceIteminfo *device, const QJsonObject &data)
{
    KvEmapFaceLink *link = faces();
    if (!takeAnswer(m_search, device) || !link)
        return;
    const int n = data.value(QStringLiteral("Count")).toInt();
    const QJsonObject fetch{{QStringLiteral("MsgId"), QLatin1String(kFetchId)},
                            {QStringLiteral("Engine"), link->engineType()},
                            {QStringLiteral("MatchedFaces"), 1},
                            {QStringLiteral("StartIndex"), 0},
                            {QStringLiteral("Count"), n},
                            {QStringLiteral("SimpleInfo"), 0},
                            {QStringLiteral("WithFaceImage"), 0},
                            {QStringLiteral("WithBodyImage"), 0},
                            {QStringLiteral("WithBackgroud"), 0},
                            {QStringLiteral("WithFeature"), 0}};
    const QJsonObject body{{QStringLiteral("msgType"), QStringLiteral("AI_getSnapedFaces")},
                           {QStringLiteral("data"), fetch}};
    // A fetch that did not go out leaves the device awaited, as a search
    // request that did not go out does.
    link->send(device, QLatin1String(kFetchPath), body);
}

void KvEmapTracking::parseGetSnapedFaces(DeviceIteminfo *device, const QJsonObject &data)
{
    if (!takeAnswer(m_search, device))
        return;
    kvTreeModel *t = channels();
    KvEmapTrack *track = openTrack();
    const QJsonArray faces = data.value(QStringLiteral("SnapedFaceInfo")).toArray();
    for (const QJsonValue &v : faces) {
        const QJsonObject face = v.toObject();
        kvChannelData *ch = t && device ? t->getChByDevIDChn(quint64(device->stored().m_id),
                                                             quint64(face.value(QStringLiteral("Chn")).toInt()), false)
                                        : nullptr;
        if (!ch || !track)
            continue;
        const quint64 start = quint64(face.value(QStringLiteral("StartTime")).toDouble());
        const quint64 end = quint64(face.value(QStringLiteral("EndTime")).toDouble());
        kvemaptrack::insertSighting(*track, start,
                                    KvEmapFaceData{ch, kvemaptrack::deviceTime(start), kvemaptrack::deviceTime(end)});
    }
    settleAnswer(m_search, device);
}

void KvEmapTracking::OnReqFailed(DeviceIteminfo *device, int messageType)
{
    if (messageType != KvEmapFaceLink::kTrackingMessage)
        return;
    for (Session *s : {&m_upload, &m_search}) {
        if (!takeAnswer(*s, device))
            continue;
        settleAnswer(*s, device);
        return;
    }
}

void KvEmapTracking::GetSnapedFacesOver()
{
    m_BtnAddFace->setEnabled(!m_upload.open);
    m_BtnSearch->setEnabled(!m_compareResults.isEmpty());
    stopWaitIfIdle();
    if (!m_map) {
        UpdateStepLabel();
        UpdateBtnStatus();
        return;
    }
    if (openTrack()->isEmpty())
        message(kNothingFoundText);
    else
        SetCurrentSerachIndex(1);
    SetCurrentSerachIter(1);
    showTrack();
    UpdateStepLabel();
    UpdateBtnStatus();
}

// ---- month marks ------------------------------------------------------------------------------

void KvEmapTracking::OnCalenderDateChange(const QDate &date)
{
    m_monthFromStart = sender() != m_DateEditEnd;
    QList<DeviceIteminfo *> devices;
    GetCurrentMapDevs(devices, false);
    SearchByMonth(date, devices, 1);
}

void KvEmapTracking::SearchByMonth(const QDate &dateIn, const QList<DeviceIteminfo *> &devices, int phase)
{
    if (phase == 1) {
        (m_monthFromStart ? m_DateEditStart : m_DateEditEnd)->clearAllRecordFlag();
        (m_monthFromStart ? m_startMarks : m_endMarks).clear();
    }
    sendMonthRequests(dateIn, devices, phase, m_monthFromStart);
}

void KvEmapTracking::sendMonthRequests(const QDate &dateIn, const QList<DeviceIteminfo *> &devices, int phase,
                                       bool startField)
{
    const QDate date = phase == 1 ? dateIn : dateIn.addMonths(-1);
    QList<kvChannelData *> mapChannels;
    GetCurrentMapChannels(mapChannels);
    KvEmapFaceLink *link = faces();
    if (mapChannels.isEmpty() || !link)
        return;
    for (DeviceIteminfo *d : devices) {
        QJsonArray names;
        for (kvChannelData *ch : qAsConst(mapChannels))
            if (ch->getDevice() == d)
                names.append(d->getBoardChName(int(ch->getNO())));
        const QJsonObject body{{QStringLiteral("data"),
                                QJsonObject{{QStringLiteral("search_type"), QStringLiteral("FD")},
                                            {QStringLiteral("start_date"), KvDate::toString(date, QStringLiteral("MM/dd/yyyy"))},
                                            {QStringLiteral("stream_type"), QStringLiteral("Mainstream")},
                                            {QStringLiteral("channel"), names}}},
                               {QStringLiteral("version"), QStringLiteral("1.0")}};
        const quint64 request = ++m_nextMonthRequest;
        m_monthRequests.insert(request, MonthRequest{date, phase, startField});
        if (!link->searchMonth(d, body, request))
            m_monthRequests.remove(request);
    }
}

void KvEmapTracking::RecvFaceMonthSearch(DeviceIteminfo *device, const QJsonObject &reply, int status, quint64 request)
{
    // Each request is answered once; an unknown or repeated answer is dropped.
    const auto it = m_monthRequests.constFind(request);
    if (it == m_monthRequests.constEnd())
        return;
    const MonthRequest month = it.value();
    m_monthRequests.remove(request);
    if (status != 0)
        return;
    if (m_persian && month.phase == 1 && device)
        sendMonthRequests(month.month, {device}, 2, month.startField);
    KvDateTimeEdit *field = month.startField ? m_DateEditStart : m_DateEditEnd;
    QSet<QDate> &marks = month.startField ? m_startMarks : m_endMarks;
    for (int day : kvemaptrack::markedDays(reply)) {
        const QDate date(month.month.year(), month.month.month(), day);
        if (!date.isValid())
            continue;
        field->setRecordFlag(date);
        marks.insert(date);
    }
}

// ---- the track on the map and the step bar ----------------------------------------------------

void KvEmapTracking::showTrack()
{
    if (!onPictureMap())
        return;
    const KvEmapTrack track = m_tracks.value(m_map->getID());
    QList<kvChannelData *> shown;
    KvEditEmapWidget::TrackRoute route;
    const QList<Widget_emap_Object *> widgets = m_picture->objectWidgets();
    quint64 position = 0;
    for (auto it = track.cbegin(); it != track.cend(); ++it, ++position) {
        kvChannelData *ch = it.value().channel;
        if (!shown.contains(ch))
            shown << ch;
        for (Widget_emap_Object *w : widgets) {
            const KvEmapObject *o = w->getEmapObject();
            if (o && ch && o->Type == KvEmapObject::HotSpot && o->ChannelID == ch->getID()) {
                route.insert(position, qMakePair(it.key(), w));
                break;
            }
        }
    }
    m_picture->setEmapObjVisibleByTrackChannel(shown);
    m_picture->setTrackingDataMap(route);
    m_picture->setCurrentTrackingStep(m_step);
}

void KvEmapTracking::SetCurrentSerachIndex(int step)
{
    m_step = step;
    if (onPictureMap())
        m_picture->setCurrentTrackingStep(step);
}

void KvEmapTracking::SetCurrentSerachIter(int step)
{
    if (!m_playback)
        return;
    const KvEmapTrack track = m_map ? m_tracks.value(m_map->getID()) : KvEmapTrack();
    if (step < 1 || step > track.size()) {
        m_playback->SetPlaybackParam(nullptr, QDateTime(), QDateTime());
        return;
    }
    const KvEmapFaceData entry = *std::next(track.cbegin(), step - 1);
    m_playback->SetPlaybackParam(entry.channel, entry.startTime, entry.endTime);
    if (m_started && !m_paused && m_playback->isVisible())
        m_playback->Play();
}

void KvEmapTracking::StartPlayTimer()
{
    m_playTimer->start();
    m_LabSpeed->show();
}

void KvEmapTracking::StopPlayTimer()
{
    m_playTimer->stop();
    m_LabSpeed->hide();
}

void KvEmapTracking::UpdateStepLabel()
{
    const int count = m_map ? m_tracks.value(m_map->getID()).size() : 0;
    m_LabStep->setText(count > 0 ? QStringLiteral("%1/%2").arg(m_step).arg(count) : QString());
}

void KvEmapTracking::UpdateBtnStatus()
{
    for (KvClientSvgPushBtn *b : {m_BtnBack, m_BtnStop, m_BtnPlay, m_BtnFast, m_BtnForward})
        b->setEnabled(false);
    const int count = m_map ? m_tracks.value(m_map->getID()).size() : 0;
    if (count == 0)
        return;
    m_BtnPlay->setEnabled(true);
    m_BtnBack->setEnabled(m_step > 1);
    m_BtnForward->setEnabled(m_step < count);
    if (m_started) {
        m_BtnStop->setEnabled(true);
        m_BtnFast->setEnabled(!m_CheckBoxPlayback->isChecked());
    }
}

void KvEmapTracking::SetPlaySpeed(unsigned char speed)
{
    if (speed < 1 || speed > kMaxSpeed)
        return;
    m_speed = speed;
    m_playTimer->setInterval(kMsInSecond / speed);
    m_LabSpeed->setText(QStringLiteral(">>%1X").arg(speed));
}

void KvEmapTracking::OnBtnPlayClicked()
{
    if (!m_map)
        return;
    if (!m_started) {
        m_started = true;
        m_paused = false;
        m_BtnPlay->LoadImagePath(kvemaptrack::svgPicture("playback/Pause"), QString(), 4, 2);
        SetCurrentSerachIndex(1);
        SetCurrentSerachIter(1);
        SetPlaySpeed(1);
        // With video playback the panel plays each sighting to its end.
        if (!m_CheckBoxPlayback->isChecked())
            StartPlayTimer();
    } else if (!m_paused) {
        m_paused = true;
        m_BtnPlay->LoadImagePath(kvemaptrack::svgPicture("playback/Play"), QString(), 4, 2);
        StopPlayTimer();
    } else {
        m_paused = false;
        m_BtnPlay->LoadImagePath(kvemaptrack::svgPicture("playback/Pause"), QString(), 4, 2);
        if (m_CheckBoxPlayback->isChecked())
            m_playback->Play();
        else
            StartPlayTimer();
    }
    UpdateBtnStatus();
    UpdateStepLabel();
}

void KvEmapTracking::stopRun(bool byItself)
{
    if (!m_started)
        return;
    m_started = false;
    m_paused = false;
    m_BtnPlay->LoadImagePath(kvemaptrack::svgPicture("playback/Play"), QString(), 4, 2);
    StopPlayTimer();
    // A run that reached its end stays on its last step.
    if (!byItself) {
        SetCurrentSerachIndex(1);
        SetCurrentSerachIter(1);
    }
    UpdateBtnStatus();
    UpdateStepLabel();
}

void KvEmapTracking::OnBtnStopClicked() { stopRun(false); }

void KvEmapTracking::OnBtnFastClicked()
{
    switch (m_speed) {
    case 1:
    case 2:
    case 4:
    case 8:
        SetPlaySpeed(static_cast<unsigned char>(m_speed * 2));
        break;
    case kMaxSpeed:
        SetPlaySpeed(1);
        break;
    default:
        break;
    }
}

void KvEmapTracking::OnBtnBackClicked()
{
    if (m_step > 1) {
        SetCurrentSerachIndex(m_step - 1);
        SetCurrentSerachIter(m_step);
    }
    UpdateBtnStatus();
    UpdateStepLabel();
}

void KvEmapTracking::OnBtnForwardClicked()
{
    if (!m_map)
        return;
    if (m_step < m_tracks.value(m_map->getID()).size()) {
        SetCurrentSerachIndex(m_step + 1);
        SetCurrentSerachIter(m_step);
    }
    UpdateBtnStatus();
    UpdateStepLabel();
}

void KvEmapTracking::OnPlayTimerOut()
{
    if (m_map)
        OnBtnForwardClicked();
    if (!m_map || m_step >= m_tracks.value(m_map->getID()).size())
        stopRun(true);
}

void KvEmapTracking::OnPlayBackWidgetFilePlayEnd(bool)
{
    if (!m_started || m_paused || !m_map)
        return;
    OnBtnForwardClicked();
    if (m_step >= m_tracks.value(m_map->getID()).size())
        stopRun(true);
}

void KvEmapTracking::OnCheckBoxStateChanged(int state)
{
    SetPlaySpeed(1);
    const bool checked = state == Qt::Checked;
    if (checked)
        placePlaybackPanel();
    m_playback->setVisible(checked);
    if (!m_started)
        return;
    m_BtnFast->setEnabled(!checked);
    if (checked) {
        m_playback->Play();
        StopPlayTimer();
    } else if (!m_paused) {
        StartPlayTimer();
    }
}

void KvEmapTracking::placePlaybackPanel()
{
    if (!m_playbackPlaced) {
        // The panel is a window of its own: global coordinates.
        const QPoint corner = m_StackedWidget->mapToGlobal(QPoint(m_StackedWidget->width(), 0));
        m_playback->move(corner.x() - m_playback->width(), corner.y());
        m_playbackPlaced = true;
    }
    m_playback->raise();
}

void KvEmapTracking::OnPlayBackWidgetHided() { m_CheckBoxPlayback->setChecked(false); }

void KvEmapTracking::setVideoVisible(bool visible)
{
    if (visible && m_playback && m_CheckBoxPlayback->isChecked()) {
        placePlaybackPanel();
        m_playback->show();
        return;
    }
    if (m_playback)
        m_playback->hide();
    if (m_started && !m_paused)
        OnBtnPlayClicked();
}

void KvEmapTracking::OnHotSpotDbClicked(kvChannelData *channel)
{
    if ((m_started && !m_paused) || !m_map)
        return;
    const KvEmapTrack track = m_tracks.value(m_map->getID());
    if (track.isEmpty())
        return;
    QList<KvEmapFaceData> entries;
    for (const KvEmapFaceData &d : track)
        if (d.channel == channel)
            entries << d;
    m_popup->SetData(entries);
    m_popup->show();
    QPoint at = QCursor::pos();
    if (QScreen *screen = QGuiApplication::screenAt(at)) {
        const QRect area = screen->availableGeometry();
        at.rx() -= qMax(0, at.x() + m_popup->width() - (area.x() + area.width()));
        at.ry() -= qMax(0, at.y() + m_popup->height() - (area.y() + area.height()));
    }
    m_popup->move(at);
}

// ---- export --------------------------------------------------------------------------------

void KvEmapTracking::OnBtnExportClicked()
{
    if (!m_map || m_tracks.value(m_map->getID()).isEmpty()) {
        message(kNoTrackText);
        return;
    }
    KvMacFileDialog dialog(this);
    dialog.setDirectory(Model_ServiceLocator::s_bcurPath);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilters({QStringLiteral("*.xlsx"), QStringLiteral("*.csv")});
    dialog.setViewMode(QFileDialog::Detail);
    if (dialog.run() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    QString path = dialog.selectedFiles().first();
    if (QFileInfo(path).suffix().isEmpty())
        path += dialog.selectedNameFilter().mid(1);
    Model_ServiceLocator::s_bcurPath = QFileInfo(path).absolutePath();
    exportTrack(path);
}

bool KvEmapTracking::exportTrack(const QString &path)
{
    const KvEmapTrack track = m_map ? m_tracks.value(m_map->getID()) : KvEmapTrack();
    if (path.isEmpty() || track.isEmpty())
        return false;
    const QString suffix = QFileInfo(path).suffix();
    bool ok = false;
    if (suffix == QLatin1String("xlsx"))
        ok = kvemaptrack::writeXlsx(path, kvemaptrack::exportHeader(), kvemaptrack::exportRows(track));
    else if (suffix == QLatin1String("csv"))
        ok = kvemaptrack::writeCsv(path, kvemaptrack::exportHeader(), kvemaptrack::exportRows(track));
    else
        return false;
    if (ok) {
        if (Model_MsgHelper *msg = Msg())
            msg->setMsg(path, true, 3, false, kMessageMs, true);
        return true;
    }
    // Neither kind leaves a cut file; a disk that had no room is said to be full.
    const QString folder = QFileInfo(path).absolutePath();
    if (kvwritefolder::problemOf(folder) != kvwritefolder::Problem::Full)
        message(kExportFailedText);
    else if (Model_MsgHelper *msg = Msg())
        msg->setMsg(kvwritefolder::diskFullText(folder), kMessageMs);
    return false;
}
