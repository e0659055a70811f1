/*
 * Runs a page that searches one day's captured pictures, either on a device or among local files,
 * and shows them a page at a time. A search fills m_pictures with entries this page owns; the view
 * is handed pointers to the entries of the current page, and saving and deleting read the check
 * flag kept in the same entries. Device searches take one of two routes by protocol, the picture
 * operator or HTTP requests, while local searches go through the file worker. m_newSearch must be
 * set before a search starts, because the first answer uses it to reset the paging and then clears
 * it. imgStartDialog and imgStopDialog bracket a wait, and the view's finish signal ends it as
 * well.
 */
#include "Widget_Playback_Image.h"

#include "kvpopupwidget.h"
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FileManagementWork.h"
#include "KvAppSettings.h"
#include "KvCalendars.h"
#include "KvChannelRightCheck.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvDevParamWrap.h"
#include "KvFileSearch.h"
#include "KvLocalAlarmTable.h"
#include "KvPicExportDlg.h"
#include "KvPicOperateObj.h"
#include "KvPicPlayBackWidget.h"
#include "KvTreeView.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Playback_Option.h"
#include "httpObj.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvChannelTreePane.h"
#include "kvPlaybackPopups.h"
#include "kvTreeModel.h"
#include "kvTreeModelProxy.h"

#include <QAction>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIntValidator>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace kvpb_imagepage {

constexpr int kMsgMs = 3000;
constexpr int kPaneWidth = 270;
constexpr int kRowHeight = 35;
constexpr int kPageButton = 36;
constexpr int kPageFieldWidth = 50;
constexpr int kPageFieldHeight = 25;
// Upper bound of the page field's validator only; the check against the real page count is made
// when Enter is pressed.
constexpr int kMaxPageNumber = 666666666;
constexpr int kDirectLogin = 1;
// A directly logged-in device that reports this UI type gets the other options widget, see
// buildForm.
constexpr int kAltOptionsUiType = 3;
constexpr uint kPersianLanguage = 0x200000;
constexpr int kPictureCheckMode = 0;
constexpr int kDeviceRecordType = 2;
constexpr int kLocalRecordType = 3;
constexpr int kCaptureKind = 4;

// String-table ids passed to LoadStringFromID, so the numbers must match the language table and
// not each other's order.
enum Texts {
    kTabSearch = 475,
    kOptionsLabel = 763,
    kTipRemote = 213,
    kTipLocal = 626,
    kTipSave = 445,
    kTipDelete = 54,
    kTipFirst = 2714,
    kTipPrev = 958,
    kTipNext = 959,
    kTipLast = 2715,
    kMsgNoDevice = 1115,
    kMsgBadSpan = 473,
    kMsgUnsupported = 1116,
    kMsgNoChannel = 605,
    kMsgNoPicture = 1114,
    // A failed search is not a search without pictures.
    kMsgSearchFailed = 4042,
    kMsgPlaying = 2289,
    kMsgBadPage = 192,
    kMsgNothingChecked = 1122,
    kMsgNothingToDelete = 1200,
    kMsgDeleted = 615,
};

const char kNoPermission[] = "No playback permission!";
// Looked for as a part of the device's failure reason, so the spelling has to stay exactly as the
// device sends it.
const char kPlayingReason[] = "Local device is playing";
// The HTTP search sends its date in this form, while kDayText is used to build the texts that are
// parsed and handed to the other two search routes.
const char kDeviceDate[] = "MM/dd/yyyy";
const char kDayText[] = "yyyy-MM-dd";
// Must stay equal to kDayText, one space and the time text of the options, since
// searchRecFilesByDay joins those parts and parses the result with this format.
const char kDateTimeText[] = "yyyy-MM-dd hh:mm:ss";
// Parameter blocks travel through httpObj as plain integers, so it needs a function that casts a
// month block back to its real type before deleting it. Blocks sent with kMonthType must therefore
// be MonthParam objects made with new.
void registerPicMonthDeleter()
{
    // The static's initialiser runs once per process, so constructing several pages registers the
    // deleter a single time.
    static const bool registered = [] {
        httpObj::setParamBlockDeleter(Widget_Playback_Image::kMonthType,
                                      [](long long p) { delete reinterpret_cast<Widget_Playback_Image::MonthParam *>(p); });
        return true;
    }();
    Q_UNUSED(registered);
}

// Wraps the data in the envelope the device API expects. AnalyseImageInfo later reads the sent
// request back by the same "data" key.
QJsonObject request(const QJsonObject &data)
{
    return QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}};
}

// Both levels must agree: the transport status has to be 0 and the body has to report "success". A
// reply that arrived but carries an error counts as failed.
bool succeeded(const QJsonObject &reply, int status)
{
    return status == 0 && reply.value(QStringLiteral("result")).toString() == QLatin1String("success");
}

bool supportsPictures(DeviceIteminfo *device)
{
    return device && device->m_paramWrap && device->m_paramWrap->isSupportPicPlayBack();
}

// The object name is also the key for button(), so it must be unique within the page. An icon of 0
// keeps the button's default icon size.
KvClientSvgPushBtn *svgButton(QWidget *parent, const char *name, const char *picture, int tip, int icon = 0)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setObjectName(QLatin1String(name));
    b->setFixedSize(kPageButton, kPageButton);
    if (icon > 0)
        b->setIconSize(QSize(icon, icon));
    b->setToolTip(LoadStringFromID(tip));
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(picture), true, QStringLiteral("svg")), QString(), 4, 2);
    return b;
}

} // namespace kvpb_imagepage

using namespace kvpb_imagepage;

// Turns a channel text into its one-based number, or -1 when anything but a number is left.
// "IP_CH" has to go before "CH": "IP_CH3" becomes "3", whereas removing "CH" first would leave
// "IP_3", which does not parse.
int Widget_Playback_Image::channelTextNumber(const QString &text)
{
    QString digits = text;
    digits.remove(QStringLiteral("IP_CH"));
    digits.remove(QStringLiteral("CH"));
    bool ok = false;
    const int n = digits.toInt(&ok);
    return ok ? n : -1;
}

// ---- form --------------------------------------------------------------------------------------

Widget_Playback_Image::Widget_Playback_Image(QWidget *parent) : QWidget(parent)
{
    registerPicMonthDeleter();
    setObjectName(QStringLiteral("Widget_Playback_Image"));
    resize(1164, 773);
    m_persian = KvAppSettings::instance() &&
                KvAppSettings::instance()->function_customize_LanguageCurrent.value() == kPersianLanguage;
    // Has to be fetched before createConnections, which connects its page signal only when the
    // object exists.
    m_picOperate = Model_ServiceLocator::getPicOperateObj();
    buildForm();
    createConnections();
}

// The picture entries are plain heap objects and the two option widgets were created without a
// parent, so Qt's child clean-up reaches none of them and they are deleted here.
Widget_Playback_Image::~Widget_Playback_Image()
{
    clearPictures();
    delete m_optionDevice;
    delete m_optionLocal;
}

// Finds a button by the object name given in buildForm, and returns null for an unknown name.
KvClientSvgPushBtn *Widget_Playback_Image::button(const QString &objectName) const
{
    return findChild<KvClientSvgPushBtn *>(objectName);
}

void Widget_Playback_Image::buildForm()
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    auto *left = new QFrame(this);
    left->setObjectName(QStringLiteral("m_pLeftImgFrame"));
    left->setFixedWidth(kPaneWidth);
    auto *pane = new QVBoxLayout(left);
    m_PicFilter = new kvBaseLineEdit(left);
    m_PicFilter->setObjectName(QStringLiteral("m_PicFilter"));
    m_PicFilter->setMinimumHeight(kRowHeight);
    m_PicFilter->setPlaceholderText(LoadStringFromID(kTabSearch));
    m_PicFilter->setClearButtonEnabled(true);
    QAction *find = m_PicFilter->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"))),
                                           QLineEdit::TrailingPosition);
    connect(find, &QAction::triggered, this, &Widget_Playback_Image::FilterImageOrg);
    pane->addWidget(m_PicFilter);

    const bool normalLogin = Model_ServiceLocator::kv_nLoginType == 0;
    // Built for every login type, even where it is hidden, because the day search reads its
    // selected date and createConnections listens to its month changes.
    m_calendar = new KvCalendar(QDate::currentDate(), false, false, this);
    // Only this login type gets a channel tree; on the others m_tree stays as it was, and code
    // that uses it has to allow for that.
    if (normalLogin) {
        m_tree = kvpb::makeChannelTree(nullptr, this, kPictureCheckMode, &m_proxy);
        left->setStyleSheet(QStringLiteral(".QFrame{border:0px;}"));
        pane->addWidget(m_tree, 1);
        pane->addWidget(m_calendar);
    } else {
        m_calendar->hide();
    }

    auto *optionRow = new QHBoxLayout;
    auto *optionLabel = new QLabel(LoadStringFromID(kOptionsLabel), left);
    optionLabel->setObjectName(QStringLiteral("m_pSearchConfigLab_2"));
    m_pBtnSearchConfig_2 = new QPushButton(left);
    m_pBtnSearchConfig_2->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnSearchConfig_2->setIcon(
        QIcon(ResFun::GetPngResUrlByName(QStringLiteral("playback/FilterBtn"), true, QStringLiteral("svg"))));
    m_pBtnSearchConfig_2->setIconSize(QSize(20, 20));
    m_pBtnSearchConfig_2->setMinimumHeight(kRowHeight);
    optionRow->addWidget(optionLabel, 1);
    optionRow->addWidget(m_pBtnSearchConfig_2);
    pane->addLayout(optionRow);
    auto *searchRow = new QHBoxLayout;
    m_pBtnSwitch = svgButton(left, "m_pBtnSwitch", "playback/PB_remote", kTipRemote);
    m_pBtnSearchImage = new QPushButton(LoadStringFromID(kTabSearch), left);
    m_pBtnSearchImage->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnSearchImage->setIcon(
        QIcon(ResFun::GetPngResUrlByName(QStringLiteral("playback/SearchBtn"), true, QStringLiteral("svg"))));
    m_pBtnSearchImage->setIconSize(QSize(20, 20));
    m_pBtnSearchImage->setMinimumHeight(kRowHeight);
    searchRow->addWidget(m_pBtnSwitch);
    searchRow->addWidget(m_pBtnSearchImage, 1);
    pane->addLayout(searchRow);
    if (!normalLogin)
        pane->addStretch(1);
    // The search pane collapses into a side bar.
    auto *dock = new KvDockSideBar(this);
    dock->setWidget(left);
    grid->addWidget(dock, 0, 0);

    // The picture view and the bottom row.
    auto *right = new QVBoxLayout;
    m_scrollArea = new QScrollArea(this);
    m_scrollArea->setObjectName(QStringLiteral("scrollArea_2"));
    m_scrollArea->setWidgetResizable(true);
    // Created without a parent because setWidget below hands it over to the scroll area, which
    // then owns it.
    m_pSearchPlayBackPic = new KvPicPlayBackWidget;
    m_pSearchPlayBackPic->setObjectName(QStringLiteral("m_pSearchPlayBackPic"));
    m_scrollArea->setWidget(m_pSearchPlayBackPic);
    right->addWidget(m_scrollArea, 1);
    auto *bottom = new QHBoxLayout;
    m_SelCheckAll = new QCheckBox(QStringLiteral("Select All"), this);
    m_SelCheckAll->setObjectName(QStringLiteral("m_SelCheckAll"));
    m_SelCheckAll->setTristate(true);
    m_pBtnBackup = svgButton(this, "m_pBtnBackup", "preview/SaveView", kTipSave, 24);
    m_pBtnDelete = svgButton(this, "m_pBtnDelete", "preview/Delete", kTipDelete);
    m_pBtnFirst = svgButton(this, "m_pBtnFirst", "faceID/first", kTipFirst);
    m_pBtnPrev = svgButton(this, "m_pBtnPrev", "faceID/prev", kTipPrev);
    m_pBtnNext = svgButton(this, "m_pBtnNext", "faceID/next", kTipNext);
    m_pBtnLast = svgButton(this, "m_pBtnLast", "faceID/last", kTipLast);
    m_pEditPage = new kvBaseLineEdit(this);
    m_pEditPage->setObjectName(QStringLiteral("m_pEditPage"));
    m_pEditPage->setFixedSize(kPageFieldWidth, kPageFieldHeight);
    m_pEditPage->setValidator(new QIntValidator(1, kMaxPageNumber, m_pEditPage));
    m_pLabPage = new QLabel(QStringLiteral("/999999"), this);
    m_pLabPage->setObjectName(QStringLiteral("m_pLabPage"));
    bottom->addWidget(m_SelCheckAll);
    bottom->addWidget(m_pBtnBackup);
    bottom->addWidget(m_pBtnDelete);
    bottom->addStretch(1);
    for (QWidget *w : {static_cast<QWidget *>(m_pBtnFirst), static_cast<QWidget *>(m_pBtnPrev),
                       static_cast<QWidget *>(m_pEditPage), static_cast<QWidget *>(m_pLabPage),
                       static_cast<QWidget *>(m_pBtnNext), static_cast<QWidget *>(m_pBtnLast)})
        bottom->addWidget(w);
    bottom->addStretch(1);
    right->addLayout(bottom);
    grid->addLayout(right, 0, 1);
    grid->setColumnStretch(1, 1);

    // The bottom row stays hidden until a first search has answered; updatePicPageCountRsp then
    // shows it. With a page count of 0 the four page buttons start disabled as well.
    m_SelCheckAll->setCheckState(Qt::Unchecked);
    m_pBtnBackup->hide();
    m_pBtnDelete->hide();
    m_SelCheckAll->hide();
    setControlPageBtn(false);
    enablePageButtons();

    m_monthTimer = new QTimer(this);
    // Single shot, so each start of the timer leads to one month search at most, and starting it
    // again while it runs only moves that search back.
    m_monthTimer->setSingleShot(true);
    m_monthTimer->setInterval(kMonthDelayMs);
    bool alternative = false;
    // Only a direct login has one fixed device whose UI type can be asked while the form is built,
    // so the options variant is chosen here once and kept.
    if (Model_ServiceLocator::kv_nLoginType == kDirectLogin)
        if (DeviceIteminfo *dev = Model_ServiceLocator::getDevForDevLogin())
            alternative = dev->m_paramWrap && dev->m_paramWrap->getDevUIType() == kAltOptionsUiType;
    if (alternative) {
        // Device and local searches keep separate option widgets, so the times and types chosen
        // for one survive a switch to the other. They have no parent and are deleted in the
        // destructor.
        m_optionDevice = new Widget_Playback_Optionl(nullptr);
        m_optionLocal = new Widget_Playback_Optionl(nullptr);
    } else {
        m_optionDevice = new Widget_Playback_Option(nullptr);
        m_optionLocal = new Widget_Playback_Option(nullptr);
    }
    m_optionDevice->hide();
    m_optionLocal->hide();
    m_optionDevice->setRecordType(kDeviceRecordType);
    m_optionLocal->setRecordType(kLocalRecordType);
    if (alternative && !normalLogin)
        m_optionDevice->show();
    m_fileWorker = new FileManagementWork(this);
}

void Widget_Playback_Image::createConnections()
{
    connect(m_PicFilter, &QLineEdit::textChanged, this, &Widget_Playback_Image::FilterImageOrg);
    connect(m_pBtnSearchConfig_2, &QPushButton::clicked, this, &Widget_Playback_Image::openSearchConfig);
    connect(m_pBtnSearchImage, &QPushButton::clicked, this, &Widget_Playback_Image::searchRecFilesByDay);
    connect(m_pBtnSwitch, &QPushButton::clicked, this, &Widget_Playback_Image::onBtnSwitchClicked);
    connect(m_pBtnBackup, &QPushButton::clicked, this, &Widget_Playback_Image::saveImages);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &Widget_Playback_Image::deleteImages);
    // All four share one slot, which tells them apart by sender(); it therefore has to be reached
    // through these connections and not by a direct call.
    for (KvClientSvgPushBtn *b : {m_pBtnFirst, m_pBtnPrev, m_pBtnNext, m_pBtnLast})
        connect(b, &QPushButton::clicked, this, &Widget_Playback_Image::OnPicPageBtnClick);
    // Uses clicked and not a state signal, so checkAllStateChanged can set the box from the view's
    // selection without starting a select-all in return.
    connect(m_SelCheckAll, &QCheckBox::clicked, this, &Widget_Playback_Image::onSelectAllClicked);
    // Signal to signal: the wait that began with imgStartDialog ends when the view reports that
    // its pictures are in place.
    connect(m_pSearchPlayBackPic, &KvPicPlayBackWidget::addPicPlayBackFinish, this,
            &Widget_Playback_Image::imgStopDialog);
    connect(m_pSearchPlayBackPic, &KvPicPlayBackWidget::picSelImageReq, this,
            &Widget_Playback_Image::checkAllStateChanged);
    connect(m_calendar, &KvCalendar::monthChanged, this, &Widget_Playback_Image::DelayImageSearch);
    connect(m_monthTimer, &QTimer::timeout, this, [this] { searchImagePlayBackbyMonth(1); });
    if (m_tree)
        connect(m_tree, &QTreeView::doubleClicked, this, &Widget_Playback_Image::onImageDoubleClicked);
    if (m_picOperate)
        connect(m_picOperate, &KvPicOperateObj::updatePlayBackPicForPageReq, this,
                &Widget_Playback_Image::updatePlayBackPicForPageRsp);
    connect(m_fileWorker, &FileManagementWork::searchFinishedRequest, this, &Widget_Playback_Image::searchFinishedRsp);
    connect(m_fileWorker, &FileManagementWork::removeFileFinished, this, &Widget_Playback_Image::removeFinishedRsp);
    // The same login condition under which buildForm creates m_tree, so the lambda is not
    // connected where no tree was built.
    if (Model_ServiceLocator::kv_nLoginType == 0)
        if (kvTreeModel *model = Model_ServiceLocator::getGroupModel())
            connect(model, &kvTreeModel::UpdataImagePlayView, this, [this] {
                m_tree->viewport()->update();
                DelayImageSearch();
            });
}

void Widget_Playback_Image::message(int id, bool success) const { messageText(LoadStringFromID(id), success); }

// Without a message helper the text is dropped silently, so callers must not rely on the user
// having seen it.
void Widget_Playback_Image::messageText(const QString &text, bool success) const
{
    if (Model_MsgHelper *m = Msg())
        m->setMsg(text, success, 0, false, kMsgMs, true);
}

// ---- channels ----------------------------------------------------------------------------------

QList<kvChannelData *> Widget_Playback_Image::checkedChannels() const
{
    // A channel source, when set, replaces the tree completely here and in selectedDevice; the two
    // must follow the same rule or a search would mix channels with another device.
    if (m_channelSource)
        return m_channelSource();
    QList<kvChannelData *> out;
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        tree->getPicChNoList(out);
    return out;
}

DeviceIteminfo *Widget_Playback_Image::selectedDevice() const
{
    if (!m_channelSource) {
        kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
        return tree ? tree->getSelPicDev() : nullptr;
    }
    // With a channel source the device is that of the first channel that has one; null channels
    // are passed over.
    for (kvChannelData *c : m_channelSource())
        if (c && c->getDevice())
            return c->getDevice();
    return nullptr;
}

QList<kvChannelData *> Widget_Playback_Image::deviceChannels(DeviceIteminfo *device) const
{
    if (!device)
        return {};
    // Channels known to the tree are preferred, and the device's own list serves when there is no
    // tree or the tree has none for this id.
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel()) {
        const QList<kvChannelData *> found = tree->getChannelbyDevID(device->deviceId());
        if (!found.isEmpty())
            return found;
    }
    return device->m_channels;
}

Widget_Playback_SearchConfig *Widget_Playback_Image::currentOptions() const
{
    return m_local ? m_optionLocal : m_optionDevice;
}

// Keeps the page listening to one device at a time, so that answers of a previously searched
// device no longer reach the page. Passing null just drops the old one.
void Widget_Playback_Image::connectPictureDevice(DeviceIteminfo *device)
{
    if (m_picDevice && m_picDevice != device) {
        disconnect(m_picDevice, &DeviceIteminfo::sendPlayBackPic, this, &Widget_Playback_Image::AnalysePlayBackInfo);
        disconnect(m_picDevice, &DeviceIteminfo::sendPicimage, this, &Widget_Playback_Image::AnalyseImageInfo);
    }
    m_picDevice = device;
    if (!device)
        return;
    // Searching the same device again comes through here each time; the unique connection keeps an
    // answer from being handled twice.
    connect(device, &DeviceIteminfo::sendPlayBackPic, this, &Widget_Playback_Image::AnalysePlayBackInfo,
            Qt::UniqueConnection);
    connect(device, &DeviceIteminfo::sendPicimage, this, &Widget_Playback_Image::AnalyseImageInfo,
            Qt::UniqueConnection);
}

void Widget_Playback_Image::FilterImageOrg() { kvpb::filterChannelTree(m_proxy, m_tree, m_PicFilter->text()); }

void Widget_Playback_Image::onImageDoubleClicked(const QModelIndex &index) { kvpb::toggleTreeRow(m_proxy, m_tree, index); }

void Widget_Playback_Image::openSearchConfig() { kvpbpop::showSearchOptions(currentOptions(), m_pBtnSearchConfig_2); }

// ---- day search --------------------------------------------------------------------------------

void Widget_Playback_Image::searchRecFilesByDay()
{
    // A device must be selected even for a local search, since this test comes before the two
    // modes part.
    DeviceIteminfo *device = selectedDevice();
    if (!device)
        return message(kMsgNoDevice);
    const QString date = KvDate::toString(m_calendar->getSelectDate(), QLatin1String(kDayText));
    Widget_Playback_SearchConfig *options = currentOptions();
    // Kept in members because the answer comes later: searchFinishedRsp needs to know whether the
    // span covered the whole day.
    m_spanBegin = options->getStartTime();
    m_spanEnd = options->getEndTime();
    const QString beginText = date + QLatin1Char(' ') + m_spanBegin;
    const QString endText = date + QLatin1Char(' ') + m_spanEnd;
    const QDateTime begin = QDateTime::fromString(beginText, QLatin1String(kDateTimeText));
    const QDateTime end = QDateTime::fromString(endText, QLatin1String(kDateTimeText));
    // Both ends lie on the same selected day, so a span over midnight is refused: 22:00:00 to
    // 02:00:00 gives a begin later than its end. Equal times are refused too.
    if (!begin.isValid() || !end.isValid() || begin >= end)
        return message(kMsgBadSpan);
    m_searchDate = m_calendar->getSelectDate();
    // The old result goes once the span is valid, so the later returns for a missing channel,
    // device support or permission leave an empty table and not pictures of an earlier search.
    clearTable();
    const QList<kvChannelData *> checked = checkedChannels();
    if (m_local) {
        KvFileSearch search;
        search.selectType = 0;
        search.fileType = kCaptureKind;
        search.searchWidget = 0;
        search.beginTime = Model_ServiceLocator::getDateTime(beginText);
        search.endTime = Model_ServiceLocator::getDateTime(endText);
        // The local type selection is wider than one 64-bit word and comes as two masks, which
        // keep their order in the request.
        const QPair<quint64, quint64> masks = m_optionLocal->getLocalType();
        search.alarmTypeMask[0] = masks.first;
        search.alarmTypeMask[1] = masks.second;
        if (checked.isEmpty())
            return;
        QList<quint64> ids;
        for (kvChannelData *c : checked)
            ids << c->getID();
        // More channels than a request holds: the first ones are searched.
        search.setChannels(ids.mid(0, int(KvFileSearch::kMaxChannels)));
        // Set before the worker starts, so that its answer is taken as a new result and resets the
        // paging.
        m_newSearch = true;
        m_fileWorker->setWaittingDlgPos(m_pSearchPlayBackPic->mapToGlobal(m_pSearchPlayBackPic->rect().center()));
        m_fileWorker->searchFileWorker(search);
        return;
    }
    if (!supportsPictures(device))
        return message(kMsgUnsupported);
    if (checked.isEmpty())
        return message(kMsgNoChannel);
    QList<int> permitted;
    QString refused;
    for (kvChannelData *c : checked) {
        // When there is no current user right object, all channels are permitted; otherwise each
        // needs the playback right. Refused channels are named in one message and the search goes
        // on with the rest.
        if (!Model_ServiceLocator::getCurUserRight() || kvChannelAllowed(KvCurUserRight::ChannelRight::Playback, c))
            permitted << int(c->getNO());
        else
            refused += c->itemName() + QLatin1Char(' ');
    }
    if (!refused.isEmpty())
        messageText(refused + QLatin1String(kNoPermission));
    if (permitted.isEmpty())
        return;
    const quint64 typeBits = m_optionDevice->getRecordType(device->isIPCDevice());
    // From here the next count that arrives resets the paging; without it updatePicPageCountRsp
    // would return at once and the old page count would stay.
    m_newSearch = true;
    // Connected before the request is sent, so that its answer finds the slots in place, and
    // needed by both protocols because fetchPage later reads m_picDevice.
    connectPictureDevice(device);
    bool sent = false;
    if (device->m_realProtocol == kMediaProtocol) {
        if (m_picOperate) {
            QJsonArray numbers;
            for (int n : permitted)
                numbers << n;
            m_picOperate->SetPicPlayBackParam(beginText, endText, numbers, typeBits, device);
            // This route fetches the first page together with the search; the HTTP route below
            // first gets the list of all pictures and asks for their contents afterwards.
            sent = m_picOperate->getPlayBackPicForPage(0);
        }
    } else {
        sent = getPicSearchByAPI(KvDate::toString(m_searchDate, QLatin1String(kDeviceDate)), m_spanBegin, m_spanEnd,
                                 permitted, typeBits, device);
    }
    m_pSearchPlayBackPic->clearAllPic();
    // The wait is announced only when a request really went out, as otherwise no answer would come
    // to end it.
    if (sent)
        emit imgStartDialog();
}

// Asks the device for the list of matching pictures, not for the pictures themselves. Start and
// end date are the same because a search covers one day. Returns false when nothing could be
// posted.
bool Widget_Playback_Image::getPicSearchByAPI(const QString &date, const QString &begin, const QString &end,
                                              const QList<int> &channels, quint64 typeBits, DeviceIteminfo *device)
{
    if (!device)
        return false;
    QJsonArray names;
    // The request names channels in the device's own wording, so the channel numbers are
    // translated by the device first.
    for (int n : channels)
        names << device->getBoardChName(n);
    const QJsonObject data{{QStringLiteral("channel"), names},
                           {QStringLiteral("start_date"), date},
                           {QStringLiteral("end_date"), date},
                           {QStringLiteral("start_time"), begin},
                           {QStringLiteral("end_time"), end},
                           {QStringLiteral("pic_sort"), 0},
                           {QStringLiteral("record_type"), qint64(typeBits)},
                           {QStringLiteral("msg_type"), QStringLiteral("PicPlayBack")}};
    qDebug() << "getPicSearchByAPI" << typeBits;
    if (!device->m_httpObj)
        return false;
    return device->m_httpObj->postAPI(QStringLiteral("/API/Playback/Picture/Get"), request(data), kSearchType,
                                      kHttpTimeoutSec, -1);
}

// Answer to the HTTP list search. It turns each listed picture into an unchecked entry that holds
// just its pic_info key, then requests the contents of the first page.
void Widget_Playback_Image::AnalysePlayBackInfo(int, QJsonObject reply, int status)
{
    if (!succeeded(reply, status)) {
        emit imgStopDialog();
        // A device that is busy playing locally gets its own message; any other failure is
        // reported as a failed search, not as an empty one.
        const bool playing = reply.value(QStringLiteral("reason")).toString().contains(QLatin1String(kPlayingReason));
        return message(playing ? kMsgPlaying : kMsgSearchFailed);
    }
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    const int total = data.value(QStringLiteral("all_pic_num")).toInt();
    qDebug() << "AnalysePlayBackInfo" << total;
    // Called before the test for zero so that an empty result also resets the page field and
    // buttons.
    updatePicPageCountRsp(total);
    if (total == 0) {
        emit imgStopDialog();
        return message(kMsgNoPicture);
    }
    // Entries are freed before the new list is appended, so the indexes used for paging start at 0
    // with this result.
    clearPictures();
    for (const QJsonValue &v : data.value(QStringLiteral("all_pic_info")).toArray())
        m_pictures << new QJsonObject{{QStringLiteral("pic_info"), v.toObject().value(QStringLiteral("pic_info")).toString()},
                                      {QStringLiteral("chk_state"), false}};
    getPlaybackPicImage(0);
}

// Requests the contents of one page, one post per picture. Page p covers the indexes from p *
// kPicturesPerPage up to, but not including, the next multiple or the end of the list. Returns
// true when at least one post was accepted.
bool Widget_Playback_Image::getPlaybackPicImage(int page)
{
    if (!m_picDevice || !m_picDevice->m_httpObj)
        return false;
    const int first = page * kPicturesPerPage;
    const int last = qMin(m_pictures.size(), first + kPicturesPerPage);
    // Both counters are set before the first post, because AnalyseImageInfo compares them to find
    // out when the page is complete.
    m_pageExpected = last - first;
    m_pageReceived = 0;
    if (first >= last)
        return false;
    bool posted = false;
    for (int i = first; i < last; ++i) {
        const QJsonObject data{{QStringLiteral("pic_info"), m_pictures.at(i)->value(QStringLiteral("pic_info"))}};
        // The |= still evaluates the post after an earlier success; a short-circuiting || would
        // stop after the first picture.
        posted |= m_picDevice->m_httpObj->postAPI(QStringLiteral("/API/Playback/Picture/Get"), request(data),
                                                  kPictureType, kHttpTimeoutSec, -1);
    }
    return posted;
}

// Takes the content of one picture. It is matched to its entry by the pic_info echoed from the
// request, so answers may arrive in any order.
void Widget_Playback_Image::AnalyseImageInfo(int, QJsonObject reply, int status)
{
    if (!succeeded(reply, status))
        return;
    const QJsonObject sent = reply.value(QStringLiteral("vmssendobj")).toObject();
    QJsonObject picture =
        reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("picture")).toObject();
    // The device counts channels from 1 and getNO from 0: "CH5" gives 5 and matches the channel
    // whose getNO is 4. Its text is then replaced by the item name; without a match the device's
    // text stays.
    const int number = channelTextNumber(picture.value(QStringLiteral("channel")).toString());
    for (kvChannelData *c : deviceChannels(m_picDevice))
        if (c && number >= 1 && int(c->getNO()) + 1 == number)
            picture.insert(QStringLiteral("channel"), c->itemName());
    const QJsonValue info = sent.value(QStringLiteral("data")).toObject().value(QStringLiteral("pic_info"));
    // Only entries of the current page are looked at, so m_curPage must be set before fetchPage is
    // called, as both paging handlers do.
    const int first = m_curPage * kPicturesPerPage;
    const int last = qMin(m_pictures.size(), first + kPicturesPerPage);
    for (int i = first; i < last; ++i)
        if (m_pictures.at(i)->value(QStringLiteral("pic_info")) == info)
            m_pictures.at(i)->insert(QStringLiteral("data"), picture);
    // The view is filled in one go. For a page of 3 pictures the first two answers only store
    // their data, and the third passes this test and shows all of them.
    if (++m_pageReceived != m_pageExpected)
        return;
    m_pSearchPlayBackPic->AddAPIPlayBackPicWidget(m_pictures.mid(first, last - first));
}

// Answer of the picture operator for one page. The total is that of the whole search, while
// m_pagePictures holds just the page asked for.
void Widget_Playback_Image::updatePlayBackPicForPageRsp(int total)
{
    if (total == 0) {
        emit imgStopDialog();
        message(kMsgNoPicture);
        m_pSearchPlayBackPic->clearAllPic();
        return;
    }
    // A new search creates one empty, unchecked slot per picture found. Later pages fill their own
    // slots and leave the others alone, so check flags survive paging. This has to be tested
    // before updatePicPageCountRsp, which clears m_newSearch.
    if (m_newSearch) {
        clearPictures();
        for (int i = 0; i < total; ++i)
            m_pictures << new QJsonObject{{QStringLiteral("chk_state"), false}};
    }
    updatePicPageCountRsp(total);
    const QList<QJsonObject> replies = m_picOperate ? m_picOperate->m_pagePictures : QList<QJsonObject>();
    const int first = m_curPage * kPicturesPerPage;
    const int count = qMax(0, qMin(m_pictures.size(), first + kPicturesPerPage) - first);
    QList<QJsonObject *> page;
    // Stops at the shorter of the two: the slots on this page or the pictures received, so a short
    // reply shows fewer pictures and does not read past its end.
    for (int k = 0; k < count && k < replies.size(); ++k) {
        m_pictures.at(first + k)->insert(QStringLiteral("data"), replies.at(k));
        page << m_pictures.at(first + k);
    }
    m_pSearchPlayBackPic->AddPlayBackPicWidget(page);
}

void Widget_Playback_Image::searchFinishedRsp(QStringList paths)
{
    // Appending below without clearing relies on clearTable, which emptied m_pictures when the
    // search was started.
    updatePicPageCountRsp(paths.size());
    for (const QString &path : paths)
        m_pictures << new QJsonObject{{QStringLiteral("data"), QJsonObject{{QStringLiteral("path"), path}}},
                                      {QStringLiteral("chk_state"), false}};
    if (paths.isEmpty()) {
        message(kMsgNoPicture);
        // An empty result for the full day shows that the day's mark in the calendar is out of
        // date, so it is removed. A shorter span proves nothing about the rest of the day, and the
        // mark then stays.
        if (m_calendar->curDateHasRecord() && m_spanBegin == QLatin1String("00:00:00") &&
            m_spanEnd == QLatin1String("23:59:59")) {
            m_calendar->clearRecordFlag(m_searchDate);
            if (KvLocalAlarmTable *flags = Model_ServiceLocator::getLocalAlarmFlags()) {
                QList<quint64> ids;
                for (kvChannelData *c : checkedChannels())
                    ids << c->getID();
                const QPair<quint64, quint64> masks = m_optionLocal->getLocalType();
                // The stored flags are cleared just for the searched channels and picture types;
                // other channels and types keep theirs.
                flags->clearLocalAlarm(m_searchDate, ids, big_uint{masks.first, masks.second}, MonPicture);
            }
        }
    }
    getLocalPlayBackImage(m_curPage);
}

void Widget_Playback_Image::getLocalPlayBackImage(int page)
{
    // Local entries already hold their paths, so turning a page needs no request. A page beyond
    // the end, or an empty result, gives the view an empty list.
    const int first = page * kPicturesPerPage;
    const int last = qMin(m_pictures.size(), first + kPicturesPerPage);
    m_pSearchPlayBackPic->AddLocalPlayBackPicWidget(first < last ? m_pictures.mid(first, last - first)
                                                                 : QList<QJsonObject *>());
}

// ---- paging ------------------------------------------------------------------------------------

void Widget_Playback_Image::updatePicPageCountRsp(int total)
{
    // Answers for later pages of the same search come through here too; without this test each of
    // them would throw the user back to page 1.
    if (!m_newSearch)
        return;
    m_pageCount = pageCountOf(total);
    // No pictures still reads as "/1", while m_pageCount itself stays 0 and lets the paging
    // handlers report that there is nothing to show.
    m_pLabPage->setText(QStringLiteral("/%1").arg(m_pageCount > 0 ? m_pageCount : 1));
    m_curPage = 0;
    m_pEditPage->setText(QStringLiteral("1"));
    setControlPageBtn(true);
    enablePageButtons();
    // Consumed here, so the next search or deletion has to set it again.
    m_newSearch = false;
}

// m_curPage counts from 0. With 3 pages, index 2 leaves First and Previous on and turns Next and
// Last off; with no pages all four are off.
void Widget_Playback_Image::enablePageButtons()
{
    m_pBtnFirst->setEnabled(m_curPage > 0);
    m_pBtnPrev->setEnabled(m_curPage > 0);
    m_pBtnNext->setEnabled(m_curPage + 1 < m_pageCount);
    m_pBtnLast->setEnabled(m_curPage + 1 < m_pageCount);
}

void Widget_Playback_Image::setControlPageBtn(bool visible)
{
    for (QWidget *w : {static_cast<QWidget *>(m_pLabPage), static_cast<QWidget *>(m_pEditPage),
                       static_cast<QWidget *>(m_pBtnFirst), static_cast<QWidget *>(m_pBtnPrev),
                       static_cast<QWidget *>(m_pBtnNext), static_cast<QWidget *>(m_pBtnLast),
                       static_cast<QWidget *>(m_pBtnBackup), static_cast<QWidget *>(m_SelCheckAll)})
        w->setVisible(visible);
    // Deleting exists for local files only. In device mode the button is left untouched, and
    // onBtnSwitchClicked has already hidden it.
    if (m_local)
        m_pBtnDelete->setVisible(visible);
}

// Gets the contents of a page by the route its search took. The caller sets m_curPage first, since
// the answers are placed by it.
void Widget_Playback_Image::fetchPage(int page)
{
    if (m_local)
        return getLocalPlayBackImage(page);
    bool sent = false;
    if (m_picDevice && m_picDevice->m_realProtocol == kMediaProtocol)
        sent = m_picOperate && m_picOperate->getPlayBackPicForPage(page);
    else
        sent = getPlaybackPicImage(page);
    if (sent)
        emit imgStartDialog();
}

void Widget_Playback_Image::OnPicPageBtnClick()
{
    if (m_pageCount == 0)
        return message(kMsgNoPicture);
    // The page is worked out first and stored in one place below, so a Previous or Next at the end
    // of the range returns with nothing changed.
    QObject *from = sender();
    int page = m_curPage;
    if (from == m_pBtnFirst)
        page = 0;
    else if (from == m_pBtnLast)
        page = m_pageCount - 1;
    else if (from == m_pBtnPrev) {
        if (m_curPage == 0)
            return;
        page = m_curPage - 1;
    } else if (from == m_pBtnNext) {
        if (m_curPage + 1 >= m_pageCount)
            return;
        page = m_curPage + 1;
    }
    m_curPage = page;
    // The field shows pages from 1, the members count from 0.
    m_pEditPage->setText(QString::number(page + 1));
    enablePageButtons();
    fetchPage(page);
}

// Enter in the page field jumps to the typed page. Other keys, and Enter while the field is
// hidden, are ignored so that a parent widget can handle them.
void Widget_Playback_Image::keyPressEvent(QKeyEvent *event)
{
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (!enter || !m_pEditPage->isVisible())
        return event->ignore();
    if (m_pageCount == 0)
        return message(kMsgNoPicture);
    bool ok = false;
    const int n = m_pEditPage->text().toInt(&ok);
    // The validator allows far larger numbers than there are pages, so the range is checked here.
    // With 7 pages, "7" goes to index 6, while "8" brings a message and the current page stays.
    if (!ok || n < 1 || n > m_pageCount)
        return message(kMsgBadPage);
    m_curPage = n - 1;
    enablePageButtons();
    fetchPage(m_curPage);
    event->accept();
}

// The list owns its entries, so they must be deleted before it is cleared. Pointers handed to the
// view are no longer valid afterwards.
void Widget_Playback_Image::clearPictures()
{
    qDeleteAll(m_pictures);
    m_pictures.clear();
}

void Widget_Playback_Image::clearTable()
{
    m_pageCount = 0;
    m_curPage = 0;
    m_pLabPage->setText(QStringLiteral("/1"));
    m_pEditPage->setText(QStringLiteral("1"));
    enablePageButtons();
    // The view is emptied before the entries are freed because it was given pointers to them.
    m_pSearchPlayBackPic->clearAllPic();
    clearPictures();
    m_pageReceived = 0;
    m_SelCheckAll->setCheckState(Qt::Unchecked);
}

// ---- selection, save and delete ----------------------------------------------------------------

void Widget_Playback_Image::checkAllStateChanged(Qt::CheckState state) { m_SelCheckAll->setCheckState(state); }

void Widget_Playback_Image::onSelectAllClicked()
{
    // A click moves a three-state box from unchecked to partly checked, then to checked, then
    // back. Partly checked is a state for the view to report, not for the user to choose, so a
    // click that lands on it is raised to checked. An empty box thus becomes checked with one
    // click.
    const Qt::CheckState state = m_SelCheckAll->checkState();
    if (state == Qt::PartiallyChecked) {
        // Keeps this correction from sending out the box's own change signals a second time.
        const QSignalBlocker block(m_SelCheckAll);
        m_SelCheckAll->setCheckState(Qt::Checked);
    }
    // Tests the state read before the correction; partly checked is not unchecked, so it selects
    // all, as the box now shows.
    m_pSearchPlayBackPic->setAllImageChkStates(state != Qt::Unchecked);
}

// Reads the flags of all entries and not just those in view, so pictures checked on other pages
// are included.
QList<QJsonObject> Widget_Playback_Image::getSelPlayBackImage() const
{
    QList<QJsonObject> out;
    for (const QJsonObject *entry : m_pictures)
        if (entry->value(QStringLiteral("chk_state")).toBool())
            out << entry->value(QStringLiteral("data")).toObject();
    return out;
}

QStringList Widget_Playback_Image::getSelLocalBackImage() const
{
    QStringList out;
    for (const QJsonObject *entry : m_pictures)
        if (entry->value(QStringLiteral("chk_state")).toBool())
            out << entry->value(QStringLiteral("data")).toObject().value(QStringLiteral("path")).toString();
    return out;
}

// A save runner, when set, takes the place of the export dialog. One of the two arguments is
// empty: device pictures are passed as objects, local ones as paths.
bool Widget_Playback_Image::runSave(const QList<QJsonObject> &pictures, const QStringList &paths)
{
    if (m_saveRunner)
        return m_saveRunner(pictures, paths);
    return KvPicExportDlg::run(this, pictures, paths);
}

void Widget_Playback_Image::saveImages()
{
    if (!m_local) {
        const QList<QJsonObject> selection = getSelPlayBackImage();
        if (selection.isEmpty())
            return message(kMsgNothingChecked);
        runSave(selection, {});
        return;
    }
    const QStringList paths = getSelLocalBackImage();
    if (paths.isEmpty())
        return message(kMsgNothingChecked);
    runSave({}, paths);
}

void Widget_Playback_Image::deleteImages()
{
    // Local files only: entries of a device search hold no path.
    const QStringList paths = getSelLocalBackImage();
    if (paths.isEmpty())
        return message(kMsgNothingToDelete);
    m_pBtnDelete->updatePressStatus();
    if (!KvPicExportDlg::confirmDelete(this))
        return;
    // Removal runs in the worker and is answered by removeFinishedRsp. The entries must keep their
    // check flags until then, as that slot uses them to know what to drop.
    m_fileWorker->removeFileWorker(paths, false);
    emit imgStartDialog();
}

void Widget_Playback_Image::removeFinishedRsp()
{
    // Goes from the end to the front because takeAt moves the later entries down by one; going
    // forwards would skip the entry after each removed one.
    for (int i = m_pictures.size() - 1; i >= 0; --i)
        if (m_pictures.at(i)->value(QStringLiteral("chk_state")).toBool())
            delete m_pictures.takeAt(i);
    // The list became shorter without a search, so the flag is set to let the page count be worked
    // out again. With it the page goes back to the first.
    m_newSearch = true;
    m_curPage = 0;
    updatePicPageCountRsp(m_pictures.size());
    getLocalPlayBackImage(0);
    message(kMsgDeleted, true);
    emit imgStopDialog();
}

void Widget_Playback_Image::onBtnSwitchClicked()
{
    m_local = !m_local;
    if (m_local) {
        m_pBtnSwitch->LoadImagePath(
            ResFun::GetPngResUrlByName(QStringLiteral("playback/PB_local"), true, QStringLiteral("svg")), QString(), 4,
            2);
        m_pBtnSwitch->setToolTip(LoadStringFromID(kTipLocal));
        // Follows the save button, which shows whether a search has opened the bottom row.
        // isVisibleTo gives the right answer even while the whole page is hidden.
        m_pBtnDelete->setVisible(m_pBtnBackup->isVisibleTo(this));
    } else {
        m_pBtnSwitch->LoadImagePath(
            ResFun::GetPngResUrlByName(QStringLiteral("playback/PB_remote"), true, QStringLiteral("svg")), QString(),
            4, 2);
        m_pBtnSwitch->setToolTip(LoadStringFromID(kTipRemote));
        m_pBtnDelete->hide();
    }
    DelayImageSearch();
    // The entries of the two modes hold different data, so a result must not outlive the switch:
    // local paths cannot be fetched from a device, nor the reverse.
    clearTable();
}
