#include "KvPreview.h"

#include <QJsonDocument>
#include <QJsonObject>
#include "devBase.h"
#include "KvEquipmentModel.h"
#include "KvFaceAlarmReport.h"
#include "KvVolumeWidget.h"
#include "previewTalkWidget.h"
#include "KvCustomEvent.h"
#include "CheckCurrentPassword.h"
#include "httpObj.h"
#include "Widget_DialogBase.h"
#include "KvDialogRunner.h"
#include "Dialog_Base.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvBaseToolBox.h"
#include "KvClientSvgPushBtn.h"
#include "KvDevParamWrap.h"
#include "KvPreviewCommon.h"
#include "KvPreviewEnv.h"
#include "KvSessionWait.h"
#include "KvIpSpeakerFacade.h"
#include "KvLightWidget.h"
#include "KvVideoScreen.h"
#include "KvVideoScreenLayout.h"
#include "KvVideoScreenLayoutMenu.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "PreviewDevList.h"
#include "PreviewMap.h"
#include "PreviewTree.h"
#include "previewtreelist.h"
#include "PreviewVideo.h"
#include "PreviewVideoFrame.h"
#include "ResFun.h"
#include "kvChannelData.h"
#include "kvCustomTreeWidget.h"
#include "kvDevThread.h"
#include "kvDevWrap.h"
#include "kvTreeEnv.h"
#include "kvBaseLineEdit.h"
#include "kvTreeModel.h"
#include "kvpopupwidget.h"
#include "VideoControlBarManager.h"
#include "KvWebLink.h"
#include "KvAlarmConfigBtn.h"
#include "KvEditionLook.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QDebug>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QResizeEvent>
#include <QScrollArea>
#include <QSettings>
#include <QSpacerItem>
#include <QSplitter>
#include <QStackedWidget>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

int KvPreview::s_streamType = 1;
QMap<qint64, int> KvPreview::m_allCruiseStrategy;
bool KvPreview::s_bOpenDevTalk = false;
quint64 KvPreview::s_devTalkDeviceId = 0;

using kvpv::text;

namespace {
constexpr int kBtnSize = 48;
constexpr int kNavSize = 16;
constexpr int kLeftWidth = 270;
constexpr int kFaceBarWidth = 10;
const int kCounts[] = {1, 4, 6, 8, 9, 10, 10, 13, 13, 14, 16, 17, 19, 22, 25, 32, 48, 64};
constexpr int kCountAll = 128;
constexpr int kCountLimited = 64; // the edition that hides alarm pictures
} // namespace

KvPreview::KvPreview(QWidget *parent) : QFrame(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("KvPreview"));
    resize(1610, 754);
    m_pLayoutMenu = new KvVideoScreenLayoutMenu(nullptr);
    m_pSwitchScale = new KvSwitchScale(nullptr);
    buildForm();
    InitLeftWidget();
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setBrush(QPalette::Window, kvSchemeBackground());
    setPalette(pal);
    if (const KvAppSettings *s = KvAppSettings::instance(); s && s->darkSchemeEdition)
        m_nDisplayScale = 1;
    if (deviceLogin()) {
        button(QStringLiteral("m_pBtnSaveView"))->hide();
    } else {
        m_pDevList->hide();
        button(QStringLiteral("m_pBtnOpenAll"))->hide();
    }
    button(QStringLiteral("m_pBtnDevTalk"))->hide();
    // The AI alarm panel's button: only once a device reports face alarms.
    button(QStringLiteral("m_pShowAiAlarmPage"))->setVisible(DeviceIteminfo::b_supportFaceAlarm);
    Init();
    SetStyle();
    CreateConnection();
    // Tab order of the tool bar.
    QList<QWidget *> tabOrder;
    for (const char *name : {"m_pBtnOpenAll", "m_pBtnVolume", "m_pBtnStopAll", "m_pComSwitch", "m_pBtnAutoSwitchScreen",
                             "m_pBtnPrve", "m_pEditPage", "m_pBtnNext", "m_pBtnLayout", "m_pBtnSaveView",
                             "m_pBtnFullScreen"})
        if (QWidget *w = findChild<QWidget *>(QString::fromLatin1(name)))
            tabOrder << w;
    for (int i = 1; i < tabOrder.size(); ++i)
        QWidget::setTabOrder(tabOrder.at(i - 1), tabOrder.at(i));
    if (deviceLogin())
        if (DeviceIteminfo *dev = KvPreviewEnv::loginDevice()) {
            if (dev->isIPCDevice())
                for (QWidget *w : QList<QWidget *>{button(QStringLiteral("m_pBtnPrve")), m_pEditPage, m_pLabPage,
                                                   button(QStringLiteral("m_pBtnNext")), button(QStringLiteral("m_pBtnFirst")),
                                                   button(QStringLiteral("m_pBtnLast"))})
                    w->hide();
            const int n = int(dev->m_channelNum);
            m_pLayoutMenu->setLayoutNums(n == 8 ? 9 : n);
            if (dev->m_paramWrap && dev->m_paramWrap->isSupportDevTalk())
                button(QStringLiteral("m_pBtnDevTalk"))->show();
        }
    m_pageRef.reset(new kvconRef);
    m_pageRef->requester = this;
    m_pageRef->kind = -1;
    if (deviceLogin())
        FirstOpenDevAllPreview(-1);
}

void kvpvInstallPreviewTree();

KvPreview::~KvPreview()
{
    if (m_bCruise && m_allCruiseStrategy.value(m_nCruisePlan) > 0)
        --m_allCruiseStrategy[m_nCruisePlan];
    m_pageRef->cancelled.storeRelease(1);
    m_pageRef.reset();
    delete m_pLayoutMenu;
    delete m_pSwitchScale;
    // A parameter answer still on its way finds no page to post to.
    if (kvDevWrap *wrap = kvDevWrap::getDevWrap())
        wrap->RemoveWebRemoteMap(this);
}

bool KvPreview::threeStrategies()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s && s->threeStrategyEdition;
}

int KvPreview::lastStrategyTip()
{
    // The three-stream cycle ends on the mobile stream; the two-stream one
    // shows its sub stream text on the CIF picture too.
    return threeStrategies() ? kTipMobileForAll : 2948;
}

bool KvPreview::hasAlarmPictureButton()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s && (s->isNormal || s->isQuarn || s->hideAlarmPictureEdition || s->darkSchemeEdition);
}

bool KvPreview::hasGroupTreeTab()
{
    const KvAppSettings *s = KvAppSettings::instance();
    return s && (s->isNormal || s->isQuarn || s->isSorvik || s->hideAlarmPictureEdition || s->silverSchemeEdition
                 || s->groupTreeEditionA || s->groupTreeEditionB);
}

bool KvPreview::deviceLogin() const { return Model_ServiceLocator::kv_nLoginType != 0; }

KvClientSvgPushBtn *KvPreview::button(const QString &objectName) const { return m_buttons.value(objectName); }

KvClientSvgPushBtn *KvPreview::addButton(const QString &name, const QString &image, int tooltipId)
{
    auto *b = new KvClientSvgPushBtn(m_pControlBar);
    b->setObjectName(name);
    b->setFixedSize(kBtnSize, kBtnSize);
    b->setIconSize(QSize(kBtnSize, kBtnSize));
    if (!image.isEmpty())
        b->LoadImagePath(ResFun::GetPngResUrlByName(image, true, QStringLiteral("svg")), QString(), 4, 2);
    if (tooltipId > 0)
        b->setToolTip(text(tooltipId));
    m_buttons.insert(name, b);
    return b;
}

void KvPreview::buildForm()
{
    auto *page = new QHBoxLayout(this);
    page->setObjectName(QStringLiteral("horizontalLayout_9"));
    page->setSpacing(2);
    page->setContentsMargins(0, 4, 4, 3);
    m_pLeftWidget = new KvBaseToolBox(this);
    m_pLeftWidget->setObjectName(QStringLiteral("m_pLeftWidget"));
    m_pLeftWidget->setFixedWidth(kLeftWidth);
    page->addWidget(m_pLeftWidget, 2);
    auto *right = new QVBoxLayout;
    right->setObjectName(QStringLiteral("verticalLayout_2"));
    right->setSpacing(4);
    right->setContentsMargins(0, 0, 0, 0);
    page->addLayout(right, 8);
    m_pShowFace = new QToolButton(this);
    m_pShowFace->setObjectName(QStringLiteral("m_pShowFace"));
    m_pShowFace->setText(QStringLiteral("..."));
    m_pShowFace->setMaximumWidth(kFaceBarWidth);
    m_pShowFace->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    page->addWidget(m_pShowFace);

    auto *frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("frame"));
    auto *frameRow = new QHBoxLayout(frame);
    m_pBtnMainStream = new QToolButton(frame);
    m_pBtnSubStream = new QToolButton(frame);
    m_pBtnMobileStream = new QToolButton(frame);
    m_pStreamGroup = new QButtonGroup(this);
    m_pStreamGroup->setExclusive(true);
    for (QToolButton *b : {m_pBtnMainStream, m_pBtnSubStream, m_pBtnMobileStream}) {
        b->setCheckable(true);
        b->setObjectName(QStringLiteral("streamBtn"));
        frameRow->addWidget(b);
        m_pStreamGroup->addButton(b);
    }
    m_pBtnMainStream->setText(QStringLiteral("MainStream"));
    m_pBtnSubStream->setText(QStringLiteral("SubStream"));
    m_pBtnMobileStream->setText(QStringLiteral("MobileStream"));
    right->addWidget(frame);
    frame->hide();

    m_pStackRight = new QStackedWidget(this);
    m_pStackRight->setObjectName(QStringLiteral("m_pStackRight"));
    right->addWidget(m_pStackRight, 1);

    auto *scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scrollArea"));
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setWidgetResizable(true);
    scroll->setFixedHeight(68);
    scroll->setFrameShape(QFrame::NoFrame);
    m_pControlBar = new QWidget;
    m_pControlBar->setObjectName(QStringLiteral("m_pControlBar"));
    auto *bar = new QHBoxLayout(m_pControlBar);
    bar->setSpacing(4);
    bar->setContentsMargins(0, 0, 0, 0);
    struct B {
        const char *name;
        const char *image;
        int tip;
    };
    // The device information button has a tip of its own: "System" names the
    // switch and remote settings groups, not this panel.
    const B first[] = {{"m_pBtnVolume", "preview/sound_off", 253}, {"m_pBtnOpenAll", "preview/PlayAll", 955},
                       {"m_pBtnStopAll", "preview/stop", 956},     {"m_pBtnSdHd", "preview/SD", 2948},
                       {"m_pBtnRBLight", "preview/RB_Light", 2574}, {"m_pBtnLight", "preview/Light", 797},
                       {"m_pBtnBuzzer", "preview/Buzzer", 957},    {"m_pBtnDevTalk", "preview/DevTalkOff", 0},
                       {"m_peasyMode", "preview/AlarmIcon", 3221}, {"m_pBtnLayout", "preview/Clip", 960},
                       {"m_pBtnSaveView", "preview/SaveView", 961}, {"m_pBtnFullScreen", "preview/Full", 99},
                       {"m_pShowAiAlarmPage", "preview/AiAlarmHide", 2231},
                       {"m_pBtnManual", "preview/ManualAlarm", 1870}, {"m_pBtnDevInfo", "preview/dev_info", 3530},
                       {"m_pBtnSwitchScale", "preview/SwitchScale", 2575},
                       {"m_pBtnAutoSwitchScreen", "preview/auto-switch-screen", 812}};
    for (const B &b : first)
        bar->addWidget(addButton(QString::fromLatin1(b.name), QString::fromLatin1(b.image), b.tip));
    // The light and siren buttons show and switch their device's state.
    for (const char *n : {"m_pBtnRBLight", "m_pBtnLight", "m_pBtnBuzzer"})
        button(QString::fromLatin1(n))->setCheckable(true);
    bar->addStretch(1);
    const B nav[] = {{"m_pBtnFirst", "faceID/first", 2714}, {"m_pBtnPrve", "faceID/prev", 958}};
    for (const B &b : nav) {
        KvClientSvgPushBtn *btn = addButton(QString::fromLatin1(b.name), QString::fromLatin1(b.image), b.tip);
        btn->setFixedSize(kNavSize, kNavSize);
        btn->setIconSize(QSize(kNavSize, kNavSize));
        bar->addWidget(btn);
    }
    m_pEditPage = new kvBaseLineEdit(m_pControlBar);
    m_pEditPage->setObjectName(QStringLiteral("m_pEditPage"));
    m_pEditPage->setMaxLength(3);
    m_pEditPage->setMaximumWidth(35);
    m_pEditPage->setMinimumHeight(25);
    m_pEditPage->setValidator(new QIntValidator(1, 666666666, m_pEditPage));
    bar->addWidget(m_pEditPage);
    m_pLabPage = new QLabel(QStringLiteral("/1"), m_pControlBar);
    m_pLabPage->setObjectName(QStringLiteral("m_pLabPage"));
    m_pLabPage->setMinimumWidth(20);
    bar->addWidget(m_pLabPage);
    const B nav2[] = {{"m_pBtnNext", "faceID/next", 959}, {"m_pBtnLast", "faceID/last", 2715}};
    for (const B &b : nav2) {
        KvClientSvgPushBtn *btn = addButton(QString::fromLatin1(b.name), QString::fromLatin1(b.image), b.tip);
        btn->setFixedSize(kNavSize, kNavSize);
        btn->setIconSize(QSize(kNavSize, kNavSize));
        bar->addWidget(btn);
    }
    scroll->setWidget(m_pControlBar);
    right->addWidget(scroll);

    auto *linkRow = new QWidget(this);
    linkRow->setObjectName(QStringLiteral("widget"));
    auto *link = new QHBoxLayout(linkRow);
    link->setContentsMargins(0, 0, 0, 0);
    link->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pLablink = new QLabel(linkRow);
    m_pLablink->setObjectName(QStringLiteral("m_pLablink"));
    QFont small = m_pLablink->font();
    small.setPointSize(9);
    m_pLablink->setFont(small);
    link->addWidget(m_pLablink);
    link->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    right->addWidget(linkRow);
    const KvAppSettings *settings = KvAppSettings::instance();
    kvwidgets::showWebLink(m_pLablink, settings && settings->webLinkEdition);
    linkRow->setVisible(!m_pLablink->isHidden());
    connect(m_pLablink, &QLabel::linkActivated, this, &KvPreview::on_m_pLablink_linkActivated);
}

void KvPreview::on_m_pLablink_linkActivated(const QString &link) { QDesktopServices::openUrl(QUrl(link)); }

void KvPreview::InitLeftWidget()
{
    m_pDevList = new PreviewDevList(this);
    if (deviceLogin()) {
        DeviceIteminfo *dev = KvPreviewEnv::loginDevice();
        if (dev && dev->isIPCDevice()) {
            m_pDevList->hide();
            m_pLeftWidget->hide();
            return;
        }
        if (dev)
            m_pLeftWidget->AddItem(QStringLiteral("channel group"), m_pDevList);
    } else {
        m_pViewTree = new previewtreelist(this);
        kvpvInstallPreviewTree();
        m_pDevTree = new kvCustomTreeWidget(15, kvCustomTreeWidget::PreviewTreeKind, this);
        m_pLeftWidget->AddItem(text(2560), m_pDevTree);
        // Some editions show the custom groups in a tree of their own.
        if (hasGroupTreeTab()) {
            m_pGroupTree = new kvCustomTreeWidget(13, kvCustomTreeWidget::PreviewTreeKind, this);
            m_pGroupTree->hide();
            m_pLeftWidget->AddItem(text(2561), m_pGroupTree);
        }
        m_pLeftWidget->AddItem(text(2562), m_pViewTree);
    }
    auto *dock = new KvDockSideBar(this);
    if (auto *page = qobject_cast<QHBoxLayout *>(layout())) {
        page->removeWidget(m_pLeftWidget);
        dock->setWidget(m_pLeftWidget);
        page->insertWidget(0, dock);
    }
}

void KvPreview::Init()
{
    m_windowCounts.clear();
    for (int c : kCounts)
        m_windowCounts << c;
    KvAppSettings *s = KvAppSettings::instance();
    if (!deviceLogin() && !(s && s->isMirad))
        m_windowCounts << kCountAll;
    setAcceptDrops(true);
    m_pFaceReport = new KvFaceAlarmReport(this);
    m_pVideoScreen = new KvVideoScreen(nullptr);
    m_pVideoScreen->setFaceInfoPage(m_pFaceReport);
    auto *splitter = new QSplitter(m_pStackRight);
    splitter->setStyleSheet(QStringLiteral("QSplitter::handle{background-color: #00000000;}"));
    m_pStackRight->addWidget(splitter);
    splitter->addWidget(m_pVideoScreen);
    splitter->addWidget(m_pFaceReport);
    splitter->setChildrenCollapsible(false);
    splitter->setOpaqueResize(false);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 0);
    splitter->handle(1)->setEnabled(s && s->freeSplitterEdition);
    if (KvVideoScreenLayout *l = KvVideoScreenLayoutManager::instance()->getLayout(m_nLayoutIndex))
        m_pVideoScreen->setLayout(*l);
    createSoundPanels();
    // The initial stream choice: the sub stream, except for a camera of
    // direct device login (and the Mirad edition's own models).
    DeviceIteminfo *dev = deviceLogin() ? KvPreviewEnv::loginDevice() : nullptr;
    if (dev)
        initLoginStreamButtons(dev);
    // These editions offer no manual alarm, device information or mobile stream here.
    if (s && (s->isDenvar || s->isTolva))
        for (QWidget *w : {static_cast<QWidget *>(button(QStringLiteral("m_pBtnManual"))),
                           static_cast<QWidget *>(button(QStringLiteral("m_pBtnDevInfo"))),
                           static_cast<QWidget *>(m_pBtnMobileStream)})
            w->hide();
    // A relay link of the Mirad edition carries no main stream, a camera's
    // neither, unless its model is one of the edition's own.
    const bool miradRelay = dev && s && s->isMirad && dev->m_paramWrap && !miradFullStreamModel(dev) && dev->m_relayMode;
    if (dev && !miradRelay && (dev->isIPCDevice() || (s && s->isMirad && miradFullStreamModel(dev)))) {
        m_pBtnMainStream->setChecked(true);
        m_pVideoScreen->switchStreamType(0);
        s_streamType = 0;
    } else {
        m_pBtnSubStream->setChecked(true);
        m_pVideoScreen->switchStreamType(1);
        s_streamType = 1;
    }
}

void KvPreview::setSdHdLook(int tooltipId, const QString &image)
{
    setToolLook(QStringLiteral("m_pBtnSdHd"), tooltipId, image, QStringLiteral("svg"));
}

void KvPreview::SetStyle()
{
    KvAppSettings *s = KvAppSettings::instance();
    const int stream = s ? s->gen_liveDefaultStream.value() : 1;
    if (stream == 0)
        setSdHdLook(2949, QStringLiteral("preview/HD"));
    else if (stream == 1)
        setSdHdLook(s && s->threeStrategyEdition ? 3296 : 2948, QStringLiteral("preview/SD"));
    else if (stream == 2)
        setSdHdLook(lastStrategyTip(), QStringLiteral("preview/CIF"));
    if (deviceLogin())
        button(QStringLiteral("m_pBtnStopAll"))->LoadImagePath(
            ResFun::GetPngResUrlByName(QStringLiteral("preview/StopAll"), true, QStringLiteral("svg")), QString(), 4, 2);
    button(QStringLiteral("m_pBtnVolume"))->setEnabled(false);
    for (const char *n : {"m_pBtnBuzzer", "m_pBtnRBLight", "m_pBtnLight"})
        button(QString::fromLatin1(n))->setEnabled(false);
    m_bHideAlarmPic = s ? (s->hideAlarmPictureEdition || !s->alarm_ShowImage.value()) : false;
    setAlarmPictureLook();
    button(QStringLiteral("m_peasyMode"))->setVisible(hasAlarmPictureButton());
    if (s && s->isTolva)
        button(QStringLiteral("m_pBtnAutoSwitchScreen"))->setToolTip(text(630));
    button(QStringLiteral("m_pBtnAutoSwitchScreen"))->hide();
    m_pShowFace->setObjectName(QStringLiteral("showorhide"));
    m_pShowFace->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/showFace"))));
    QString faceBarColour = QStringLiteral("rgb(149, 165, 185)");
    if (s && (s->sageSchemeEdition || s->mossSchemeEdition))
        faceBarColour = QStringLiteral("rgb(161, 196, 174)");
    else if (s && s->lilacSchemeEdition)
        faceBarColour = QStringLiteral("rgb(192, 170, 207)");
    else if (s && s->sandSchemeEdition)
        faceBarColour = QStringLiteral("rgb(235, 189, 159)");
    m_pShowFace->setStyleSheet(QStringLiteral("background-color: %1; border:0px;").arg(faceBarColour));
    m_pShowFace->hide();
}

void KvPreview::setToolLook(const QString &name, int tooltipId, const QString &image, const QString &extension)
{
    KvClientSvgPushBtn *b = button(name);
    b->setToolTip(text(tooltipId));
    b->LoadImagePath(ResFun::GetPngResUrlByName(image, true, extension), QString(), 4, 2);
}

void KvPreview::setAlarmPictureLook()
{
    setToolLook(QStringLiteral("m_peasyMode"), m_bHideAlarmPic ? 3220 : 3221,
                m_bHideAlarmPic ? QStringLiteral("preview/AlarmIcon_off") : QStringLiteral("preview/AlarmIcon"),
                QStringLiteral("png"));
}

void KvPreview::setAiAlarmLook(bool panelShown)
{
    setToolLook(QStringLiteral("m_pShowAiAlarmPage"), panelShown ? 2232 : 2231,
                panelShown ? QStringLiteral("preview/AiAlarmShow") : QStringLiteral("preview/AiAlarmHide"),
                QStringLiteral("svg"));
}

void KvPreview::CreateConnection()
{
    KvVideoScreen *g = m_pVideoScreen;
    connect(g, &KvVideoScreen::updatePageInfoRequest, this, [this](int page, int pages) {
        m_pEditPage->setText(QString::number(page + 1));
        m_pLabPage->setText(QStringLiteral("/%1").arg(pages));
    });
    // The grid laid out its first page before it was connected: the box
    // shows that page now, not only once a channel opens.
    g->updatePageInfo();
    connect(g, &KvVideoScreen::ChangeScreenLayoutRequest, this,
            [this](int count) { switchScreenLayout(layoutIndexForCount(count)); }, Qt::DirectConnection);
    connect(g, &KvVideoScreen::changeCurLayoutIndex, this, [this](int index) { m_nLayoutIndex = index; });
    connect(g, &KvVideoScreen::syncChannelReq, this, [this](int row) {
        if (row >= 0 && row < m_pDevList->count())
            m_pDevList->setCurrentRow(row);
    });
    connect(g, &KvVideoScreen::syncGroupTreeRequest, this, [this](QModelIndex index) {
        if (m_pDevTree)
            m_pDevTree->RefreshView(index);
        if (m_pGroupTree)
            m_pGroupTree->RefreshView(index);
    });
    connect(g, &KvVideoScreen::curVideoStatusChanged, this, &KvPreview::doCurVideoStatusChanged);
    connect(button(QStringLiteral("m_pBtnLight")), &QPushButton::clicked, this, &KvPreview::OnLightOrBuzzerBtnClick);
    connect(button(QStringLiteral("m_pBtnBuzzer")), &QPushButton::clicked, this, &KvPreview::OnLightOrBuzzerBtnClick);
    connect(button(QStringLiteral("m_pBtnRBLight")), &QPushButton::clicked, this, &KvPreview::onBtnRBLightClicked);
    connect(g, &KvVideoScreen::OpenDevVideoTalkSig, this, &KvPreview::openDevTalkForDev);
    connect(button(QStringLiteral("m_pBtnDevTalk")), &QPushButton::clicked, this,
            [this] { openDevTalkForDev(KvPreviewEnv::loginDevice()); });
    connect(previewTalkWidget::GetInstance(), &previewTalkWidget::closetalkSig, this, &KvPreview::closeCHTalk);
    connect(g, &KvVideoScreen::updateStreamBtnStatusReq, this, &KvPreview::UpdateStreamBtnStatusRsp);
    connect(g, &KvVideoScreen::updateDevStalkStatus, this,
            [this] { button(QStringLiteral("m_pBtnDevTalk"))->setEnabled(PreviewVideo::m_nOpenTalk <= 0); });
    connect(g, &KvVideoScreen::ActivatePreview, this, [this] { activateWindow(); });
    connect(g, &KvVideoScreen::updata4kStreamType, this, &KvPreview::onGrid4kStream);
    connect(g, &KvVideoScreen::talkSound, this, &KvPreview::onGridTalkSound);
    connect(g, &KvVideoScreen::previewStart, this, [this](kvChannelData *ch) {
        for (PreviewVideoFrame *f : m_pVideoScreen->windows()) {
            if (!f->channel())
                break;
            if (f->channel() == ch)
                f->video()->swtichDisplayScale(m_nDisplayScale);
        }
    });
    connect(g, &KvVideoScreen::stopAllPreviewClicked, this, [this] {
        button(QStringLiteral("m_pBtnStopAll"))->click();
        if (Model_MsgHelper *m = Msg())
            m->setMsg(text(1341), kMsgMs);
    });
    connect(g, &KvVideoScreen::sendsetmainstream, this, [this](int v) {
        if (v < 2)
            setSdHdLook(2949, QStringLiteral("preview/HD"));
        else
            setSdHdLook(2948, QStringLiteral("preview/SD"));
    });
    connect(m_pLayoutMenu, &KvVideoScreenLayoutMenu::currentIndexChanged, this, [this](int index) {
        switchScreenLayout(index);
        HideLayoutMenu();
    });
    connect(button(QStringLiteral("m_pBtnLayout")), &QPushButton::clicked, this, &KvPreview::showLayoutMenu);
    connect(button(QStringLiteral("m_pBtnFullScreen")), &QPushButton::clicked, g, &KvVideoScreen::dofullOrRestoreScreen);
    connect(button(QStringLiteral("m_pBtnOpenAll")), &QPushButton::clicked, this, &KvPreview::doOpenAllClicked);
    connect(button(QStringLiteral("m_pBtnSdHd")), &QPushButton::clicked, this, &KvPreview::switchAllChannelSreamType);
    connect(button(QStringLiteral("m_pBtnStopAll")), &QPushButton::clicked, this, &KvPreview::doStopAllClicked);
    connect(button(QStringLiteral("m_pBtnNext")), &QPushButton::clicked, g, &KvVideoScreen::nextScreenPage);
    connect(button(QStringLiteral("m_pBtnPrve")), &QPushButton::clicked, g, &KvVideoScreen::prevScreenPage);
    connect(button(QStringLiteral("m_pBtnFirst")), &QPushButton::clicked, g, &KvVideoScreen::firstScreenPage);
    connect(button(QStringLiteral("m_pBtnLast")), &QPushButton::clicked, g, &KvVideoScreen::lastScreenPage);
    connect(button(QStringLiteral("m_pBtnAutoSwitchScreen")), &QPushButton::clicked, this, &KvPreview::OnSwitchBtnClick);
    connect(button(QStringLiteral("m_pBtnSwitchScale")), &QPushButton::clicked, this, &KvPreview::OnSwitchScaleClicked);
    connect(m_pSwitchScale, &KvSwitchScale::switchScale, this, &KvPreview::OnSwitchScaleChange);
    // Alarm pictures on the windows: the grid takes the new flag.
    connect(button(QStringLiteral("m_peasyMode")), &QPushButton::clicked, this, [this] {
        m_bHideAlarmPic = !m_bHideAlarmPic;
        setAlarmPictureLook();
        m_pVideoScreen->setHideOrShowRecordLogo(m_bHideAlarmPic);
    });
    connect(g, &KvVideoScreen::sendHideFinished, this, [this] { button(QStringLiteral("m_peasyMode"))->setEnabled(true); });
    // The face alarm panel beside the grid, from the narrow bar at the page's right end.
    connect(m_pShowFace, &QToolButton::clicked, this, [this] {
        const bool hidden = m_pVideoScreen->isFaceWidgetHidden();
        m_pShowFace->setIcon(QIcon(ResFun::GetPngResUrlByName(hidden ? QStringLiteral("preview/hideFace")
                                                                     : QStringLiteral("preview/showFace"))));
        m_pVideoScreen->ShowOrHideFaceWidget(hidden);
    });
    // The AI alarm panel beside the grid.
    connect(button(QStringLiteral("m_pShowAiAlarmPage")), &QPushButton::clicked, this, [this] {
        const bool hidden = m_pVideoScreen->isFaceWidgetHidden();
        setAiAlarmLook(hidden);
        m_pVideoScreen->ShowOrHideFaceWidget(hidden);
    });
    // The grid reports whether the panel is hidden after a full screen.
    connect(g, &KvVideoScreen::UpdataStrip, this, [this](bool hidden) { setAiAlarmLook(!hidden); });
    if (Model_MsgHelper *m = Msg())
        connect(m, &Model_MsgHelper::showFaceAlarm, this,
                [this] { button(QStringLiteral("m_pShowAiAlarmPage"))->show(); });
    const QList<QToolButton *> streams{m_pBtnMainStream, m_pBtnSubStream, m_pBtnMobileStream};
    for (int i = 0; i < streams.size(); ++i)
        connect(streams[i], &QToolButton::clicked, this, [this, i, streams] {
            streams[i]->setChecked(true);
            m_pVideoScreen->switchStreamType(i);
            s_streamType = i;
        });
    connect(this, &KvPreview::deletePreviewSig, this, &QObject::deleteLater, Qt::QueuedConnection);
    if (deviceLogin()) {
        connect(m_pDevList, &QListWidget::itemDoubleClicked, this, &KvPreview::OnChListItemDbClick);
        connect(m_pDevList, &QListWidget::itemClicked, this, &KvPreview::OnChListItemClick);
        connect(m_pDevList->mainStreamAction(), &QAction::triggered, this, [this] { mainStream(); });
        connect(m_pDevList->subStreamAction(), &QAction::triggered, this, [this] { subStream(); });
        connect(m_pDevList->mobileStreamAction(), &QAction::triggered, this, [this] { mobileStream(); });
    }
    if (m_pViewTree) {
        connect(m_pViewTree, &previewtreelist::openview, this, &KvPreview::openViewDbClick);
        connect(button(QStringLiteral("m_pBtnSaveView")), &QPushButton::clicked, this, &KvPreview::OnAddViewClicked);
    }
    connect(g, &KvVideoScreen::openViewPreview, this, &KvPreview::openViewDbClick);
    connect(g, &KvVideoScreen::DelayOpenViewOverSig, this, &KvPreview::openCruiseForViewOver);
    initCruise();
    connect(this, &KvPreview::OpenViewDbClickStopAllOverSig, this, &KvPreview::OpenViewDbClickStopAllOverSlot);
    for (kvCustomTreeWidget *t : {m_pDevTree, m_pGroupTree})
        if (auto *tree = t ? qobject_cast<PreviewTree *>(t->getPreviewTree()) : nullptr) {
            connect(tree, &PreviewTree::clickGroup, this, &KvPreview::clickGroupRes);
            connect(tree, &PreviewTree::clickChannel, this, &KvPreview::clickChannelRes);
            connect(tree, &PreviewTree::mobileDevRead, this, &KvPreview::setKnownMobileDevEnable);
        }
    if (DeviceIteminfo *dev = deviceLogin() ? KvPreviewEnv::loginDevice() : nullptr) {
            connect(dev, &DeviceIteminfo::openPreviewForDevLogin, this,
                    qOverload<int>(&KvPreview::FirstOpenDevAllPreview));
            connect(dev, &DeviceIteminfo::setRelayModeStream, this, &KvPreview::onRelayModeStream);
        }
    connectDevicePanels();
}

bool KvPreview::miradFullStreamModel(DeviceIteminfo *dev)
{
    return dev && dev->m_paramWrap &&
           DeviceIteminfo::editionRules().miradRelayQuietModels.contains(dev->m_paramWrap->m_DeviceNameType);
}

void KvPreview::initLoginStreamButtons(DeviceIteminfo *dev)
{
    KvDevParamWrap *wrap = dev->m_paramWrap;
    const bool mobile = PreviewMap::IsDigtalDev(dev->m_devType, dev->m_channelNum, dev->m_analogNum) &&
                        (!dev->isIPCDevice() || (wrap && wrap->isSupportMobileStream(0))) &&
                        !(wrap && wrap->isWirelessDev());
    m_pBtnMobileStream->setVisible(mobile);
    const bool hdSd = wrap && wrap->isUseHDAndSD();
    m_pBtnMainStream->setText(hdSd ? QStringLiteral("HD") : text(130));
    m_pBtnSubStream->setText(hdSd ? QStringLiteral("SD") : text(272));
    m_pBtnMobileStream->setText(text(2076));
    const KvAppSettings *s = KvAppSettings::instance();
    if (!s || !s->isMirad)
        return;
    if (wrap && wrap->isWirelessDev())
        button(QStringLiteral("m_pBtnOpenAll"))->hide();
    if (miradFullStreamModel(dev)) {
        for (QToolButton *b : {m_pBtnMainStream, m_pBtnSubStream, m_pBtnMobileStream})
            b->hide();
    } else if (dev->m_relayMode) {
        m_pBtnMainStream->setEnabled(false);
    }
}

void KvPreview::onRelayModeStream(bool relay)
{
    m_pBtnMainStream->setEnabled(!relay);
    if (!relay)
        return;
    for (PreviewVideoFrame *f : m_pVideoScreen->windows())
        if (f->channel())
            f->video()->setStreamType(1);
}

// ---- outside calls ----------------------------------------------------------------------------

void KvPreview::setWindStick(bool stick) { m_pVideoScreen->controlBar()->VideoControlbarUp(stick); }

void KvPreview::closeScreen()
{
    if (!m_pVideoScreen->parentWidget())
        m_pVideoScreen->close();
}

void KvPreview::hidePtzPanel() { m_pVideoScreen->controlBar()->setPtzDialog(false); }

void KvPreview::hideFisheyePanel() { m_pVideoScreen->controlBar()->setFishDialog(false); }

void KvPreview::getLastStatus(MainViewStatus &status)
{
    status.screenIndex = m_nLayoutIndex;
    m_pVideoScreen->getLastStatus(status);
}

void KvPreview::restoreLastStatus(MainViewStatus &status)
{
    const int count = KvVideoScreenLayoutManager::instance()->count();
    if (status.screenIndex < 0 || status.screenIndex >= count ||
        !KvVideoScreenLayoutManager::instance()->getLayout(status.screenIndex))
        status.screenIndex = kInitialLayoutIndex;
    switchScreenLayout(status.screenIndex);
    m_pVideoScreen->restoreLayoutStatus(status);
}

QPoint KvPreview::getFaceWidgetXPos() const { return m_pVideoScreen->getFaceAlarmWidgetxPos(); }

void KvPreview::updataListChnName(QList<kvChannelData *> channels) { m_pDevList->updataChannelName(channels); }

// ---- layouts --------------------------------------------------------------------------------

int KvPreview::layoutIndexForCount(int count) const
{
    for (int i = 0; i < m_windowCounts.size(); ++i)
        if (m_windowCounts[i] >= count)
            return i;
    return m_windowCounts.size() - 1;
}

void KvPreview::showLayoutMenu()
{
    if (!deviceLogin()) {
        const KvAppSettings *s = KvAppSettings::instance();
        m_pLayoutMenu->setLayoutNums(s && s->hideAlarmPictureEdition ? kCountLimited : kCountAll);
    }
    KvClientSvgPushBtn *b = button(QStringLiteral("m_pBtnLayout"));
    const QPoint g = m_pControlBar->mapToGlobal(b->pos());
    m_pLayoutMenu->adjustSize();
    m_pLayoutMenu->move(g.x() + b->width() - m_pLayoutMenu->width(), g.y() - m_pLayoutMenu->height());
    if (!deviceLogin())
        m_pLayoutMenu->ShowCustomLayout();
    m_pLayoutMenu->show();
}

void KvPreview::HideLayoutMenu() { m_pLayoutMenu->hide(); }

void KvPreview::switchScreenLayout(int index)
{
    KvVideoScreenLayout *layout = KvVideoScreenLayoutManager::instance()->getLayout(index);
    if (!layout || layout->count() <= 0)
        return;
    const KvAppSettings *s = KvAppSettings::instance();
    const bool mirad = s && s->isMirad;
    if (DeviceIteminfo *dev = deviceLogin() ? KvPreviewEnv::loginDevice() : nullptr) {
        KvDevParamWrap *wrap = dev->m_paramWrap;
        int limit = 0;
        if (wrap && wrap->isLimitPreviewMainStream(limit) && index < m_windowCounts.size()) {
            const QStringList &models = DeviceIteminfo::editionRules().miradRelayQuietModels;
            const bool firstModel = !models.isEmpty() && models.first() == wrap->m_DeviceNameType;
            if (limit < m_windowCounts[index])
                m_pBtnMainStream->setEnabled(false);
            else if (!(mirad && dev->m_relayMode && !firstModel))
                m_pBtnMainStream->setEnabled(true);
        }
        // A 4K main stream is shown in the one-window layout only.
        if (mirad && wrap && !miradFullStreamModel(dev) && wrap->isSupport4KType()) {
            if (index != 0)
                m_pBtnSubStream->click();
            m_pBtnMainStream->setEnabled(index == 0);
        }
    }
    if (s && s->isPlumvane) {
        // One window plays its main stream, a grid of windows their sub streams.
        const int type = index != 0 ? 1 : 0;
        for (PreviewVideoFrame *f : m_pVideoScreen->windows())
            if (f->video()->isPlaying() && f->video()->streamType() != type)
                f->video()->setStreamType(type);
    }
    m_nLayoutIndex = index;
    m_pVideoScreen->setLayout(*layout);
}

void KvPreview::relayoutPage()
{
    const QSize size = this->size();
    resize(size.width() - 1, size.height() - 1);
    resize(size);
}

void KvPreview::onGrid4kStream()
{
    DeviceIteminfo *dev = deviceLogin() ? KvPreviewEnv::loginDevice() : nullptr;
    KvDevParamWrap *wrap = dev ? dev->m_paramWrap : nullptr;
    const KvAppSettings *s = KvAppSettings::instance();
    if (!s || !s->isMirad || !wrap || wrap->isSupport4KType() || miradFullStreamModel(dev))
        return;
    if (m_nLayoutIndex != 0) {
        m_pBtnSubStream->click();
        m_pBtnMainStream->setEnabled(false);
    }
    wrap->m_bSupport4KType = true;
}

void KvPreview::onGridTalkSound()
{
    PreviewVideoFrame *selected = m_pVideoScreen->selectedVideo();
    if (!selected || !selected->channel())
        return;
    if (m_bSoundMutedForTalk) {
        // The talk ended: the sound it silenced comes back.
        m_pSoundPanel->openOrCloseSound();
        if (selected->video()->isPlaying())
            selected->video()->setVolumeResp(m_pSoundPanel->volume());
        m_bSoundMutedForTalk = false;
    } else if (m_pSoundPanel->isSoundOn()) {
        m_pSoundPanel->openOrCloseSound();
        m_bSoundMutedForTalk = true;
    }
}

void KvPreview::OnSwitchScaleClicked()
{
    KvClientSvgPushBtn *b = button(QStringLiteral("m_pBtnSwitchScale"));
    const QPoint g = m_pControlBar->mapToGlobal(b->pos());
    m_pSwitchScale->adjustSize();
    m_pSwitchScale->move(g.x() + b->width() - m_pSwitchScale->width(), g.y() - m_pSwitchScale->height());
    m_pSwitchScale->show();
}

void KvPreview::OnSwitchScaleChange(int scale)
{
    m_nDisplayScale = scale;
    m_pVideoScreen->OnSwitchVideoScale(scale);
}

void KvPreview::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        bool ok = false;
        const int page = m_pEditPage->text().toInt(&ok);
        if (!ok || page == 0) {
            if (Model_MsgHelper *m = Msg())
                m->setMsg(text(192), kMsgMs);
            event->ignore();
            return;
        }
        QString pages = m_pLabPage->text();
        pages.remove(QLatin1Char('/'));
        const int count = pages.toInt();
        m_pVideoScreen->turnToPage(qMin(count, page) - 1);
    }
    event->ignore();
}

// ---- stream strategy --------------------------------------------------------------------------

int KvPreview::streamFromTooltip() const
{
    const QString tip = button(QStringLiteral("m_pBtnSdHd"))->toolTip();
    if (threeStrategies()) {
        const int ids[] = {2949, 3296, kTipMobileForAll};
        for (int i = 0; i < 3; ++i)
            if (tip == text(ids[i]))
                return i;
        return 0;
    }
    if (tip == text(2949))
        return 0;
    if (tip == text(2948))
        return 1;
    return 0;
}

int KvPreview::getCurStreamStrategy() const { return streamFromTooltip(); }

void KvPreview::switchAllChannelSreamType()
{
    const QString tip = button(QStringLiteral("m_pBtnSdHd"))->toolTip();
    if (tip == text(2949)) {
        setSdHdLook(threeStrategies() ? 3296 : 2948, QStringLiteral("preview/SD"));
        switchStream(1);
    } else if (tip == text(lastStrategyTip())) {
        switchStream(0);
        setSdHdLook(2949, QStringLiteral("preview/HD"));
    } else {
        switchStream(2);
        setSdHdLook(lastStrategyTip(), QStringLiteral("preview/CIF"));
    }
}

void KvPreview::switchStream(int type, kvChannelData *channel)
{
    if (QSettings *ini = KvAppSettingItemBase::settings())
        ini->setValue(QStringLiteral("gen/liveDefaultStream"), type);
    int counted = 0;
    int failed = 0;
    for (PreviewVideoFrame *f : m_pVideoScreen->windows()) {
        PreviewVideo *v = f->video();
        if (!v->isPlaying() || v->streamType() == type)
            continue;
        if (channel && f->channel() != channel)
            continue;
        ++counted;
        v->setStreamType(type);
        if (v->streamType() != type)
            ++failed;
        if (channel)
            break;
    }
    if (counted == 0)
        return;
    Model_MsgHelper *m = Msg();
    if (!m)
        return;
    if (failed == 0)
        m->setMsg(text(2955), true, 0, false, kMsgMs);
    else if (!channel)
        m->setMsg(text(2956) + text(2952), false, 0, false, kMsgMs);
}

static void switchChannelStream(kvChannelData *channel, int target, int failText)
{
    if (!channel || channel->getStreamType() == target)
        return;
    const qint64 previous = channel->getStreamType();
    DeviceIteminfo *dev = channel->getDevice();
    const bool battery = target == 1 && dev && dev->m_paramWrap && dev->m_paramWrap->isBatterypowered(channel->getNO());
    channel->setStreamType(battery ? 0 : target);
    if (Model_ServiceLocator::kv_nLoginType == 0 && !kvTreeEnv::instance()->dbModChannel(*channel)) {
        channel->setStreamType(previous);
        if (Model_MsgHelper *m = Msg())
            m->setMsg(LoadStringFromID(failText), KvPreview::kMsgMs);
        return;
    }
    for (PreviewVideo *v : PreviewMap::getPreviewVideo(channel)) {
        if (!v)
            break;
        v->setStreamType(target);
    }
}

static kvChannelData *listChannel(PreviewDevList *list)
{
    DeviceIteminfo *dev = KvPreviewEnv::loginDevice();
    const int row = list ? list->currentRow() : -1;
    if (!dev || row < 0 || row >= dev->m_channels.size())
        return nullptr;
    return dev->m_channels[row];
}

void KvPreview::mainStream(kvChannelData *channel)
{
    if (!channel) {
        if (!deviceLogin())
            return;
        channel = listChannel(m_pDevList);
        DeviceIteminfo *dev = KvPreviewEnv::loginDevice();
        int limit = 0;
        if (dev && dev->m_paramWrap && dev->m_paramWrap->isLimitPreviewMainStream(limit)) {
            int mains = 0;
            for (PreviewVideo *v : PreviewMap::getAllPreviewVideo())
                if (v->streamType() == 0)
                    ++mains;
            if (mains == limit) {
                if (Model_MsgHelper *m = Msg())
                    m->setMsg(text(281), kMsgMs);
                return;
            }
        }
    }
    switchChannelStream(channel, 0, 234);
}

void KvPreview::subStream(kvChannelData *channel)
{
    if (!channel) {
        if (!deviceLogin())
            return;
        channel = listChannel(m_pDevList);
    }
    switchChannelStream(channel, 1, 239);
}

void KvPreview::mobileStream(kvChannelData *channel)
{
    if (!channel) {
        if (!deviceLogin())
            return;
        channel = listChannel(m_pDevList);
    }
    switchChannelStream(channel, 2, 236);
}

void KvPreview::UpdateStreamBtnStatusRsp(bool bLayoutOne)
{
    DeviceIteminfo *dev = deviceLogin() ? KvPreviewEnv::loginDevice() : nullptr;
    if (!deviceLogin()) {
        if (!bLayoutOne)
            m_pBtnSubStream->setChecked(true);
        return;
    }
    const KvAppSettings *s = KvAppSettings::instance();
    const bool mirad = s && s->isMirad;
    const bool fullModel = miradFullStreamModel(dev);
    const bool relay = dev && dev->m_relayMode;
    if (bLayoutOne) {
        // The relay carries no main stream, except for the models that keep it.
        if (mirad && relay && !fullModel)
            return;
        m_pBtnMainStream->setEnabled(true);
        m_pBtnMainStream->setChecked(true);
        return;
    }
    int limit = 0;
    KvDevParamWrap *wrap = dev ? dev->m_paramWrap : nullptr;
    if (wrap && wrap->isLimitPreviewMainStream(limit)) {
        const int windows = m_nLayoutIndex >= 0 && m_nLayoutIndex < m_windowCounts.size() ? m_windowCounts[m_nLayoutIndex] : 0;
        if (windows > limit) {
            if (!(mirad && fullModel))
                m_pBtnMainStream->setEnabled(false);
        } else if (!(mirad && relay) || fullModel) {
            m_pBtnMainStream->setEnabled(true);
        }
    }
    if (mirad && wrap && wrap->isSupport4KType() && !fullModel) {
        // 4K main streams are not shown in a restored layout.
        m_pBtnMainStream->setEnabled(false);
        m_pBtnSubStream->click();
    }
    if (mirad && fullModel)
        return;
    m_pBtnSubStream->setChecked(true);
}

// ---- open and stop --------------------------------------------------------------------------

void KvPreview::doStopAllClicked()
{
    m_pVideoScreen->stopDelayTime();
    if (PreviewVideoFrame *s = m_pVideoScreen->selectedVideo())
        if (s->channel())
            s->video()->close_Volume();
    if (m_bCruise)
        OnSwitchBtnClick();
    m_pVideoScreen->stopAllPreview();
    setSoundButtonOff();
}

void KvPreview::doCurVideoStatusChanged(PreviewVideoFrame *frame)
{
    m_pCurChannel = frame ? frame->channel() : nullptr;
    m_pCurVideo = frame ? frame->video() : nullptr;
    m_pVideoScreen->controlBar()->setSelectedVideo(frame);
    button(QStringLiteral("m_pBtnVolume"))->setEnabled(frame && frame->video()->isPlaying());
    DeviceIteminfo *dev = m_pCurChannel ? m_pCurChannel->getDevice() : nullptr;
    KvDevParamWrap *w = dev ? dev->m_paramWrap : nullptr;
    const qulonglong ch = m_pCurChannel ? m_pCurChannel->getNO() : 0;
    const bool light = w && w->isSupportLightSetting(ch) && !w->isFloodlightDisable(ch);
    const bool siren = w && w->isSupportSpeakerSetting(ch) && !w->isAudioAlarmDisable(ch);
    const bool redBlue = w && w->isSupportRedBlueLight(ch) && !w->isRedBlueLightDisable(ch);
    button(QStringLiteral("m_pBtnLight"))->setEnabled(light);
    button(QStringLiteral("m_pBtnBuzzer"))->setEnabled(siren);
    // Disabled with no window selected too: left enabled, a click would toggle
    // the red-blue light's switch on screen while no request goes out.
    button(QStringLiteral("m_pBtnRBLight"))->setEnabled(redBlue);
    applySoundSelection(frame);
    if (!m_pCurChannel)
        m_pVideoScreen->controlBar()->hidePtzPanel();
    if ((light || siren || redBlue) && !lightsOverMedia(dev))
        getChnHttpInfo(m_pCurChannel, KvPreviewLights::kReadType);
    if (light || siren || redBlue) {
        m_bLightClickPending = false;
        m_bRBClickPending = false;
    }
    if (!dev)
        return;
    if (!KvPreviewEnv::hasRight(KvPreviewEnv::PtzControl, m_pCurChannel)) {
        m_pVideoScreen->controlBar()->hidePtzPanel();
        qDebug() << "doCurVideoStatusChanged" << m_pCurChannel->getID() << "Permission declined";
    } else if (!lightsOverMedia(dev)) {
        followDeviceReplies(dev);
    }
}

void KvPreview::followDeviceReplies(DeviceIteminfo *dev)
{
    // The replies of a device are followed once; each reply names its channel.
    const quint64 id = dev->deviceId();
    if (m_lightDevices.contains(id))
        return;
    m_lightDevices.insert(id);
    connect(dev, &DeviceIteminfo::sendHttpObjSigPreviewPTZ, this,
            [this, id](int t, QJsonObject reply, int status) { recHttpResp(id, t, reply, status); });
}

bool KvPreview::lightsOverMedia(DeviceIteminfo *dev)
{
    return !dev || kvTreeEnv::instance()->realProtocol(dev) == kvTreeEnv::kMediaPortProtocol;
}

void KvPreview::getChnHttpInfo(kvChannelData *channel, int type)
{
    DeviceIteminfo *dev = channel ? channel->getDevice() : nullptr;
    if (!dev || !dev->m_httpObj)
        return;
    // A light query's answer is followed whatever the user's PTZ right.
    followDeviceReplies(dev);
    dev->m_httpObj->postAPI(QString::fromLatin1(KvPreviewLights::kReadPath),
                            KvPreviewLights::readBody(dev->getBoardChName(int(channel->getNO()))), type,
                            KvPreviewLights::kTimeoutSec);
}

void KvPreview::setChnHttpInfo(kvChannelData *channel, int type, const QJsonObject &body)
{
    DeviceIteminfo *dev = channel ? channel->getDevice() : nullptr;
    if (!dev || !dev->m_httpObj || body.isEmpty())
        return;
    dev->m_httpObj->postAPI(QString::fromLatin1(KvPreviewLights::kWritePath), body, type, KvPreviewLights::kTimeoutSec);
}

void KvPreview::recHttpResp(quint64 device, int type, const QJsonObject &reply, int status)
{
    if (type == KvPreviewLights::kWriteType) {
        if (!KvPreviewLights::writeSucceeded(reply, status))
            if (Model_MsgHelper *m = Msg())
                m->setMsg(text(kMsgLightFailed), false, 0, false, kMsgMs, true);
        return;
    }
    if (type != KvPreviewLights::kReadType)
        return;
    QString channel;
    if (!m_lights.analyseLightInfo(device, reply, status, &channel))
        return;
    DeviceIteminfo *dev = m_pCurChannel ? m_pCurChannel->getDevice() : nullptr;
    if (!dev || dev->deviceId() != device || dev->getBoardChName(int(m_pCurChannel->getNO())) != channel)
        return;
    resetLightPanels(device, channel);
    const KvPreviewLights::Switches s = m_lights.switches(device, channel);
    button(QStringLiteral("m_pBtnLight"))->setChecked(s.light);
    button(QStringLiteral("m_pBtnBuzzer"))->setChecked(s.siren);
    button(QStringLiteral("m_pBtnRBLight"))->setChecked(s.redBlue);
    // The deterrence pop-ups' switches show the device's state as well.
    m_pLightWidget->setOpenStatus(s.light);
    m_pRedBlueWidget->setOpenStatus(s.redBlue);
}

void KvPreview::OnLightOrBuzzerBtnClick()
{
    DeviceIteminfo *dev = m_pCurChannel ? m_pCurChannel->getDevice() : nullptr;
    if (!dev)
        return;
    const bool isLight = sender() == button(QStringLiteral("m_pBtnLight"));
    if (lightsOverMedia(dev)) {
        // Nothing is sent over the media port; the click's state holds
        // against replies that cross it.
        KvClientSvgPushBtn *siren = button(QStringLiteral("m_pBtnBuzzer"));
        if (!isLight && siren->isChecked() && !confirmSiren()) {
            siren->setChecked(false);
            return;
        }
        m_bLightClickPending = true;
        return;
    }
    if (isLight && showDeterrencePopup(m_pLightWidget, button(QStringLiteral("m_pBtnLight"))))
        return;
    const quint64 id = dev->deviceId();
    const QString ch = dev->getBoardChName(int(m_pCurChannel->getNO()));
    if (!m_lights.hasInfo(id, ch))
        return;
    const KvPreviewLights::Switches s = m_lights.switches(id, ch);
    if (isLight && m_lights.hasLightValue(id, ch)) {
        // The pop-up switches: the button shows the stored state.
        button(QStringLiteral("m_pBtnLight"))->setChecked(s.light);
        togglePanel(m_pLightValueWidget, button(QStringLiteral("m_pBtnLight")));
        return;
    }
    if (!isLight && m_lights.hasAudioAlarmValue(id, ch)) {
        button(QStringLiteral("m_pBtnBuzzer"))->setChecked(s.siren);
        togglePanel(m_pAudioAlarmWidget, button(QStringLiteral("m_pBtnBuzzer")));
        return;
    }
    if (isLight) {
        setChnHttpInfo(m_pCurChannel, KvPreviewLights::kWriteType,
                       m_lights.writeStored(id, ch, QStringLiteral("floodlight_switch"), !s.light,
                                            QStringLiteral("Floodlight")));
        return;
    }
    KvClientSvgPushBtn *siren = button(QStringLiteral("m_pBtnBuzzer"));
    if (siren->isChecked() && !confirmSiren()) {
        siren->setChecked(false);
        return;
    }
    setChnHttpInfo(m_pCurChannel, KvPreviewLights::kWriteType,
                   m_lights.writeStored(id, ch, QStringLiteral("audioAlarm_switch"), !s.siren,
                                        QStringLiteral("AudioAlarm")));
}

bool KvPreview::confirmSiren()
{
    auto *box = new Widget_ConfirmBox(text(kMsgSirenConfirm));
    Dialog_Base dialog(box, text(kTitleSirenConfirm), this, true, 0);
    return kvwidgets::runDialog(&dialog) == 0;
}

void KvPreview::onBtnRBLightClicked()
{
    DeviceIteminfo *dev = m_pCurChannel ? m_pCurChannel->getDevice() : nullptr;
    if (!dev)
        return;
    if (lightsOverMedia(dev)) {
        m_bRBClickPending = true;
        return;
    }
    if (showDeterrencePopup(m_pRedBlueWidget, button(QStringLiteral("m_pBtnRBLight"))))
        return;
    const QString ch = dev->getBoardChName(int(m_pCurChannel->getNO()));
    setChnHttpInfo(m_pCurChannel, KvPreviewLights::kWriteType,
                   m_lights.writeRedBlue(dev->deviceId(), ch, button(QStringLiteral("m_pBtnRBLight"))->isChecked()));
}

void KvPreview::OnSwitchBtnClick()
{
    if (m_bCruise) {
        stopCruise();
        button(QStringLiteral("m_pBtnLayout"))->setEnabled(true);
        return;
    }
    if (m_pVideoScreen->getCurPreviewFastStatus()) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(text(1188), kMsgMs);
        return;
    }
    if (startCruise())
        button(QStringLiteral("m_pBtnLayout"))->setEnabled(false);
}

void KvPreview::SetAllPreviewVisible(bool visible)
{
    for (PreviewVideoFrame *f : m_pVideoScreen->windows())
        f->video()->setVisible(visible);
}

void KvPreview::setChannelNull() { m_pCurChannel = nullptr; }

void KvPreview::RecExpandAll()
{
    if (m_pDevTree)
        m_pDevTree->SearchFilter(true);
}

void KvPreview::OnSelVideoQueryParam()
{
    PreviewVideoFrame *f = m_pVideoScreen->selectedVideo();
    kvChannelData *ch = f ? f->channel() : nullptr;
    if (ch && !lightsOverMedia(ch->getDevice()))
        getChnHttpInfo(ch, KvPreviewLights::kReadType);
    m_bLightClickPending = false;
    m_bRBClickPending = false;
}

namespace {
// The "data" object of a device layer answer (a JSON text of length bytes,
// not terminated) of the given kind; empty for any other text.
QJsonObject answerData(const char *json, int length, const char *msgType)
{
    if (!json || length <= 0)
        return QJsonObject();
    QJsonParseError error{};
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(json, length), &error).object();
    if (error.error != QJsonParseError::NoError || o.value(QStringLiteral("msgType")).toString() != QLatin1String(msgType))
        return QJsonObject();
    return o.value(QStringLiteral("data")).toObject();
}
} // namespace

void KvPreview::PTZQueryCallBack(const char *json, int length, void *user)
{
    auto *page = static_cast<KvPreview *>(user);
    const QJsonObject data = page ? answerData(json, length, "getAfocusInfo") : QJsonObject();
    if (data.isEmpty())
        return;
    qDebug() << "PTZQueryCallBack" << data;
    emit page->ParsePTZJsonData(data);
}

void KvPreview::PTZSetCallBack(bool, const char *json, int length, void *user)
{
    auto *page = static_cast<KvPreview *>(user);
    const QJsonObject data = page ? answerData(json, length, "setAfocusInfo") : QJsonObject();
    if (!data.isEmpty())
        emit page->sendPTZJSonDataRes(data.value(QStringLiteral("result")).toString() == QLatin1String("success"));
}

// ---- worker reports -----------------------------------------------------------------------------

void KvPreview::windowJobFinished(int kind, QSharedPointer<kvconRef> ref)
{
    if (!ref || kind != PreviewVideo::kJobStart && kind != PreviewVideo::kJobStop)
        return;
    auto *widget = qobject_cast<QWidget *>(ref->requester);
    // The requester pointer is only compared until the registry confirms it
    // is a live window that still exists.
    if (!PreviewVideoBase::isWnd(widget))
        return;
    auto *v = static_cast<PreviewVideo *>(widget);
    if (v->grid() != m_pVideoScreen)
        return;
    if (kind == PreviewVideo::kJobStart) {
        if (v->sessionRef() != ref)
            return;
        if (!ref->session) {
            v->onJobFinished(kind, ref);
            if (Model_MsgHelper *m = Msg())
                m->setMsg(text(PreviewVideo::kMsgNoSession), kMsgMs);
            return;
        }
        v->onJobFinished(kind, ref);
        if (!v->leftZoomSinceStart()) {
            const KvAppSettings *s = KvAppSettings::instance();
            v->swtichDisplayScale(s && s->freeSplitterEdition ? v->displayScale() : m_nDisplayScale);
        }
        v->update();
        // The selected window playing again gets its light buttons and its
        // sound (when the sound pop-up is on) back.
        if (v == m_pCurVideo && v->frame())
            doCurVideoStatusChanged(v->frame());
        return;
    }
    if (!v->isPlaying())
        v->videoWidget()->hide();
    v->update();
    if (v == m_pCurVideo)
        for (const char *n : {"m_pBtnRBLight", "m_pBtnLight", "m_pBtnBuzzer"})
            button(QString::fromLatin1(n))->setEnabled(false);
}

// ---- widget events --------------------------------------------------------------------------------

void KvPreview::showEvent(QShowEvent *event)
{
    // The page navigation of a recorder of direct login lays itself out again.
    DeviceIteminfo *dev = deviceLogin() ? KvPreviewEnv::loginDevice() : nullptr;
    if (dev && !dev->isIPCDevice())
        for (QWidget *w : QList<QWidget *>{button(QStringLiteral("m_pBtnPrve")), m_pEditPage, m_pLabPage,
                                           button(QStringLiteral("m_pBtnNext"))}) {
            w->hide();
            w->show();
        }
    QFrame::showEvent(event);
}

void KvPreview::resizeEvent(QResizeEvent *event)
{
    // The slide-in device information panel covers the whole page.
    if (m_pDevInfoPanel)
        m_pDevInfoPanel->setFixedSize(size());
    QFrame::resizeEvent(event);
}

void KvPreview::changeEvent(QEvent *event)
{
    // A page moved to another window takes its device talk panel down.
    if (event->type() == QEvent::ParentChange && previewTalkWidget::GetInstance()->widgetParent() == m_pVideoScreen)
        closeCHTalk();
    QFrame::changeEvent(event);
}

void KvPreview::hideEvent(QHideEvent *event)
{
    m_pLayoutMenu->hide();
    hideSoundPanels();
    m_pSwitchScale->hide();
    qInfo() << "KvPreview hideEvent";
    QFrame::hideEvent(event);
}

void KvPreview::closeEvent(QCloseEvent *event)
{
    button(QStringLiteral("m_pBtnStopAll"))->click();
    QSharedPointer<kvconRef> ref = m_pageRef;
    KvPreview *self = this;
    // Deleted after the device jobs queued before (the worker runs jobs in
    // posting order); the page goes only through this signal.
    Model_ServiceLocator::GetDevThread()->postWork(
        [ref, self]() {
            if (!ref->cancelled.loadAcquire())
                emit self->deletePreviewSig();
            return true;
        },
        QSharedPointer<kvconRef>());
    event->accept();
}

// ---- talk with a whole device ------------------------------------------------------------------

void KvPreview::setDevTalkIcon(bool on)
{
    button(QStringLiteral("m_pBtnDevTalk"))
        ->LoadImagePath(ResFun::GetPngResUrlByName(on ? QStringLiteral("preview/DevTalkOn") : QStringLiteral("preview/DevTalkOff"),
                                                   true, QStringLiteral("svg")),
                        QString(), 4, 2);
}

DeviceIteminfo *KvPreview::devTalkDevice(quint64 id) const
{
    KvEquipmentModel *model = Model_ServiceLocator::getDevicesModel();
    DeviceIteminfo *dev = model ? model->deviceById(id) : nullptr;
    return dev ? dev : kvTreeEnv::instance()->deviceById(id);
}

void KvPreview::endDevTalk(bool restoreSound)
{
    DeviceIteminfo *dev = devTalkDevice(m_devTalk.device);
    if (dev && dev->m_conn && m_devTalk.handle)
        dev->m_conn->stopTalk(m_devTalk.handle);
    m_devTalk = DevTalk();
    s_bOpenDevTalk = false;
    s_devTalkDeviceId = 0;
    // The sound the talk switched off comes back, unless the operator switched
    // it on again meanwhile: toggling the switch then would turn the sound off
    // as the talk ends. A talk that the device ended leaves it off, and the
    // next talk does not bring it back.
    if (restoreSound && m_bSoundOffForTalk && !m_pSoundPanel->isSoundOn())
        m_pSoundPanel->openOrCloseSound();
    m_bSoundOffForTalk = false;
    setDevTalkIcon(false);
    if (previewTalkWidget::GetInstance()->device())
        previewTalkWidget::GetInstance()->HideWidget();
    // Broadcasts queued for speakers that were away may play now.
    ipspeakerOfflineTaskManager::getOfflineManager()->implementOfflineTask();
}

void KvPreview::devTalkSessionEnded(quint64 device, int channel)
{
    if (channel != -1)
        return;
    DeviceIteminfo *dev = devTalkDevice(device);
    if (m_devTalkAgain == device && !(dev && dev->replacesSession())) {
        // A logout for good while the new session was awaited: nothing opens.
        m_devTalkWait->cancel();
        m_devTalkAgain = 0;
        if (m_bSoundOffForTalk && !m_pSoundPanel->isSoundOn())
            m_pSoundPanel->openOrCloseSound();
        m_bSoundOffForTalk = false;
        return;
    }
    if (!m_devTalk.handle || m_devTalk.device != device)
        return;
    // Stopped on the session that ends (still the device's here): the
    // library's stop clears the talk's status callback, so no "talk close"
    // would come, and the handle means nothing to the next session.
    const bool again = dev && dev->replacesSession();
    const bool soundOff = m_bSoundOffForTalk;
    endDevTalk(!again);
    m_pVideoScreen->controlBar()->updateControlBar();
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text(again ? kMsgTalkEndedForSession : kMsgTalkNotStarted), false, 0, false, kMsgMs, true);
    if (!again)
        return;
    // The sound stays off for the talk that opens again.
    m_bSoundOffForTalk = soundOff;
    if (!m_devTalkWait)
        m_devTalkWait = new KvSessionWait(this, [this] { reopenDevTalk(); });
    m_devTalkAgain = device;
    m_devTalkWait->begin(dev);
}

void KvPreview::reopenDevTalk()
{
    DeviceIteminfo *dev = devTalkDevice(m_devTalkAgain);
    m_devTalkAgain = 0;
    if (!dev || m_devTalk.handle)
        return;
    // One talk at a time: a window's talk the operator opened meanwhile
    // stays, and this one does not open; the sound it kept off comes back.
    if (PreviewVideo::m_nOpenTalk > 0) {
        if (m_bSoundOffForTalk && !m_pSoundPanel->isSoundOn())
            m_pSoundPanel->openOrCloseSound();
        m_bSoundOffForTalk = false;
        if (Model_MsgHelper *m = Msg())
            m->setMsg(text(kMsgTalkNotAgain), false, 0, false, kMsgMs, true);
        return;
    }
    // Told first: a talk the device refuses says so in its place.
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text(kMsgTalkAgain), true, 0, false, kMsgMs, true);
    openDevTalkForDev(dev);
}

void KvPreview::openDevTalkForDev(DeviceIteminfo *device)
{
    if (!device)
        return;
    // The operator's own choice replaces a talk awaiting its device's session.
    if (m_devTalkWait && m_devTalkAgain) {
        m_devTalkWait->cancel();
        m_devTalkAgain = 0;
    }
    if (m_devTalk.handle) {
        const bool same = m_devTalk.device == device->deviceId();
        endDevTalk(true);
        m_pVideoScreen->controlBar()->updateControlBar();
        if (same)
            return;
    }
    if (!device->m_conn || !device->m_paramWrap)
        return;
    const bool camera = device->isIPCDevice();
    int kind = -1;
    QJsonObject json{{QStringLiteral("talk mode"), device->m_paramWrap->getDevTalkMode(kind, -1)},
                     {QStringLiteral("enable aec"), true},
                     {QStringLiteral("sample rate"), PreviewVideo::kTalkSampleRate}};
    const bool quarnCamera = KvAppSettings::instance()->isQuarn && camera;
    if (quarnCamera)
        json.insert(QStringLiteral("talk mode"), QStringLiteral("half duplex"));
    if (camera)
        json.insert(QStringLiteral("channel"), 0);
    const QByteArray request = QJsonDocument(json).toJson(QJsonDocument::Compact);
    _Stream_Params_ p;
    p.receiver = this;
    // The status events carry this talk's token, never the device itself:
    // a late status of an earlier talk finds no match and is dropped.
    const quintptr token = ++m_devTalkTokens;
    p.user = reinterpret_cast<void *>(token);
    p.json = request.constData();
    void *handle = quarnCamera ? device->m_conn->startTalkToCh(p) : device->m_conn->startTalkToDev(p);
    if (!handle) {
        if (Model_MsgHelper *m = Msg())
            m->setMsg(text(kMsgTalkNotStarted), false, 0, false, kMsgMs, true);
        s_bOpenDevTalk = false;
        return;
    }
    m_devTalk = {device->deviceId(), handle, token};
    connect(device, &DeviceIteminfo::DevLogout, this, &KvPreview::devTalkSessionEnded, Qt::UniqueConnection);
    // Through the sound pop-up's switch, so that the pop-up and the sound
    // button show the silence too (the switch reaches setSoundResp).
    if (m_pSoundPanel->isSoundOn()) {
        m_pSoundPanel->openOrCloseSound();
        m_bSoundOffForTalk = true;
    }
    previewTalkWidget::GetInstance()->setDevice(device);
    previewTalkWidget::GetInstance()->ShowWidget(m_pVideoScreen);
    s_bOpenDevTalk = true;
    s_devTalkDeviceId = device->deviceId();
    setDevTalkIcon(true);
    m_pVideoScreen->controlBar()->updateControlBar();
}

void KvPreview::closeCHTalk()
{
    if (!previewTalkWidget::GetInstance()->device() || !m_devTalk.handle)
        return;
    endDevTalk(true);
}

void KvPreview::lightParamReply(int type, int messageNo, int result, const char *text)
{
    if (messageNo != kMsgLightParam)
        return;
    KvClientSvgPushBtn *light = button(QStringLiteral("m_pBtnLight"));
    KvClientSvgPushBtn *siren = button(QStringLiteral("m_pBtnBuzzer"));
    KvClientSvgPushBtn *redBlue = button(QStringLiteral("m_pBtnRBLight"));
    if (type == kvevent::ParamSetResult) {
        if (result != 0) {
            light->setChecked(false);
            siren->setChecked(false);
        }
        return;
    }
    const QJsonObject o = QJsonDocument::fromJson(QByteArray(text ? text : "")).object();
    if (o.isEmpty()) {
        for (KvClientSvgPushBtn *b : {light, siren, redBlue})
            b->setChecked(false);
        return;
    }
    // The operator's click wins over a reply that crossed it.
    if (m_bLightClickPending || m_bRBClickPending)
        return;
    light->setChecked(o.value(QStringLiteral("FloodLightMode")).toInt() == 1);
    siren->setChecked(o.value(QStringLiteral("AudioAlarmSwitch")).toInt() == 1);
    redBlue->setChecked(o.value(QStringLiteral("RedBlueLightSwitch")).toInt() == 1);
}

void KvPreview::customEvent(QEvent *event)
{
    const int type = int(event->type());
    if (type == kvevent::ParamQueryResult || type == kvevent::ParamSetResult) {
        auto *e = static_cast<QDevDataEvent *>(event);
        lightParamReply(type, e->value1, e->value2, e->data);
        return;
    }
    if (type != kvevent::TalkToDevice && type != kvevent::TalkToChannel)
        return QFrame::customEvent(event);
    auto *e = static_cast<QDevDataEvent *>(event);
    if (!m_devTalk.handle || quintptr(e->user) != m_devTalk.token)
        return;
    const int msg = PreviewVideo::talkEndMessage(e->data);
    if (!msg)
        return;
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text(msg), false, 0, false, kMsgMs, true);
    endDevTalk(false);
}

// ---- USB switch ------------------------------------------------------------------------------------

void KvPreview::devUSBControl(DeviceIteminfo *device)
{
    if (!device)
        return;
    connect(device, &DeviceIteminfo::SetUsbJsonData, this, &KvPreview::setUsbJsonRes, Qt::UniqueConnection);
    auto *check = new CheckCurrentPassword(nullptr, device->m_password);
    Dialog_Base dialog(check, text(kTitlePassword), this, true, 0);
    dialog.activateWindow();
    dialog.raise();
    if (kvwidgets::runDialog(&dialog) != 1)
        return;
    m_strUsbEnable = m_mobileDevEnable.value(device->deviceId(), 0) != 0 ? QStringLiteral("0") : QStringLiteral("1");
    const QJsonObject message{{QStringLiteral("msgType"), QStringLiteral("setMobileDevInfo")},
                              {QStringLiteral("data"), QJsonObject{{QStringLiteral("MobileDevEnable"), m_strUsbEnable}}}};
    if (kvTreeEnv::instance()->realProtocol(device) == kvTreeEnv::kMediaPortProtocol) {
        if (!device->m_conn)
            return;
        const QByteArray json = QJsonDocument(message).toJson(QJsonDocument::Compact);
        async_set_json_param p{};
        p.json = json.constData();
        p.json_length = uint32_t(json.size());
        p.callback = [](const char *data, int length, void *user) {
            DeviceIteminfo::UsbSetCallBack(true, data, length, user);
        };
        p.user = device;
        device->m_conn->startAsyncSetJson(&p);
        return;
    }
    if (!device->m_httpObj)
        return;
    // Over HTTP the device answers with its own reply signal; the page
    // reports that answer as well.
    if (!m_usbDevices.contains(device->deviceId())) {
        m_usbDevices.insert(device->deviceId());
        connect(device, &DeviceIteminfo::SendSetMobiledevInfo, this, [this](QJsonObject reply) {
            setUsbJsonRes(reply.value(QStringLiteral("result")).toString() == QLatin1String("success"));
        });
    }
    device->m_httpObj->postAPI(QStringLiteral("/API/Maintenance/MobileDevInfo/Set"), message, kUsbSetType, kUsbTimeoutSec);
}

void KvPreview::setUsbJsonRes(bool ok)
{
    const bool on = m_strUsbEnable == QLatin1String("1");
    const int id = ok ? (on ? kMsgUsbOn : kMsgUsbOff) : (on ? kMsgUsbOnFailed : kMsgUsbOffFailed);
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text(id), ok, 0, false, kMsgMs, true);
}
