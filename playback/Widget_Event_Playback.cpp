/*
 * Searches the recordings of the checked channels, on the device or in the workstation's own
 * tables, and lists them in pages. A search leaves its answers to arrive as custom events, which
 * customEvent hands to the month, day or local handler. These collect days or records and count
 * finished searches; with the last one StopWaitForDialg sorts and shows the records or marks the
 * calendar, and clears the search state. Month and day searches share the records and counters, so
 * starting one drops the other. m_remote chooses the source.
 */
#include "Widget_Event_Playback.h"

#include "kvpopupwidget.h"
#include "kvEventRecordFields.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FileManagementWork.h"
#include "KvAppSettings.h"
#include "KvChannelRightCheck.h"
#include "KvClientSvgPushBtn.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvDevParamWrap.h"
#include "KvEquipmentModel.h"
#include "KvEventPlayBack.h"
#include "KvImageButtons.h"
#include "KvLocalAlarmRecordFileInfoTable.h"
#include "KvLocalAlarmTable.h"
#include "KvLocalManualRecordFileInfoTable.h"
#include "KvLocalRecordFileInfoTable.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Playback_Option.h"
#include "kvRecordBars.h"
#include "devBase.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "kvPlaybackCommon.h"
#include "kvTreeModel.h"

#include <QApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace kveventpb;

namespace {

constexpr int kMsgMs = 3000;
// Searches ended early whose records are kept until their answers are surely gone.
constexpr int kRetiredSearches = 64;
constexpr int kDirectLoginType = 1;
constexpr int kEventMediaProtocol = 2; // connected over the media port, not the HTTP(S) API
const char kMainStreamText[] = "main stream";
constexpr int kTimeTextLength = 19;  // "yyyy-MM-dd hh:mm:ss"
constexpr int kEndTextOffset = 22;   // after "yyyy-MM-dd hh:mm:ss - "
constexpr int kMaxNewTypes = 4;
constexpr int kNoAuthorityChannels = 256;
constexpr int kLeftPaneWidth = 270;
constexpr int kFieldHeight = 35;
constexpr int kToolButtonSize = 36;
constexpr int kPageButtonSize = 16;
constexpr int kPageFieldWidth = 40;
constexpr int kOptionsGap = 7;
constexpr int kOptionsRise = 85;
// The settings' language code of the Persian calendar: a calendar month
// spans two Gregorian months, so the month before is asked as well.
constexpr uint kPersianLanguage = 0x200000;

enum Texts {
    kMsgNoRecord = 152,
    kMsgNoAuthority = 180,
    kTextEnd = 77,
    kMsgSomeNotAllowed = 252,
    kTextStart = 264,
    kMsgBadSpan = 473,
    kTextSearch = 475,
    kTextOptions = 763,
    kMsgNoChannel = 1115,
    kMsgOffline = 1720,
    kMsgRelayMainStream = 1338,
    kTipRemote = 213,
    kTipLocal = 626,
    kTipBackup = 423,
    kTipDelete = 54,
    kTipLock = 685,
    kTipUnlock = 2166,
    kTipFirst = 2714,
    kTipPrevious = 958,
    kTipNext = 959,
    kTipLast = 2715,
};

// Local table searches of the options panel's kinds.
constexpr qint64 kLocalOrdinaryKind = 100;
// Kinds 100 and 200 have tables of their own; search() passes other kinds on to the alarm table.
constexpr qint64 kLocalManualKind = 200;

KvClientSvgPushBtn *toolButton(QWidget *parent, const char *name, const char *picture, int tip)
{
    auto *b = new KvClientSvgPushBtn(parent);
    b->setObjectName(QLatin1String(name));
    b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(picture), true, QStringLiteral("svg")), QString(), 4, 2);
    b->setToolTip(LoadStringFromID(tip));
    b->setFixedSize(kToolButtonSize, kToolButtonSize);
    return b;
}

SSPushButton *pageButton(QWidget *parent, const char *name, const char *picture, int tip)
{
    auto *b = new SSPushButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setBorderImage(ResFun::GetPngResUrlByName(QLatin1String(picture), true), 3, 16, 6, 0);
    b->setFixedSize(kPageButtonSize, kPageButtonSize);
    b->setToolTip(LoadStringFromID(tip));
    return b;
}

QPushButton *formButton(QWidget *parent, const QString &text, const char *icon)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QStringLiteral("tablebtn"));
    b->setIcon(QIcon(ResFun::GetPngResUrlByName(QLatin1String(icon), true, QStringLiteral("svg"))));
    b->setIconSize(QSize(20, 20));
    b->setMinimumHeight(kFieldHeight);
    return b;
}

QString dayText(const QDate &d) { return KvDate::toString(d, QStringLiteral("dd/MM/yyyy")); }
QString timeText(const QTime &t) { return KvTime::toString(t, QStringLiteral("hh:mm:ss")); }

} // namespace

Widget_Event_Playback::Widget_Event_Playback(QWidget *parent) : QWidget(parent)
{
    // Has to come first: the connections and the two display steps below use the widgets, model
    // and delegate made here.
    buildForm();
    createConnections();
    // The paging controls stay hidden until a search has found something to page through.
    setControlPageBtn(false);
    showTypeAndLockColumns(false);
}

Widget_Event_Playback::~Widget_Event_Playback()
{
    closeEventDialog();
    // Stops running searches and moves their records into m_retired, so that list has to be
    // deleted after this call and not before it.
    clearSearchParam();
    qDeleteAll(m_retired);
    clearLocalInfos();
}

void Widget_Event_Playback::buildForm()
{
    setObjectName(QStringLiteral("Widget_Event_Playback"));
    auto *main = new QHBoxLayout(this);
    main->setSpacing(2);
    main->setContentsMargins(0, 0, 0, 0);

    auto *left = new QFrame(this);
    left->setObjectName(QStringLiteral("m_pLayoutLeft"));
    left->setFixedWidth(kLeftPaneWidth);
    auto *pane = new QVBoxLayout(left);
    pane->setSpacing(6);
    m_fiterChannel = new kvBaseLineEdit(left);
    m_fiterChannel->setObjectName(QStringLiteral("m_fiterChannel"));
    m_fiterChannel->setPlaceholderText(LoadStringFromID(kTextSearch));
    m_fiterChannel->setMinimumHeight(kFieldHeight);
    m_fiterChannel->setClearButtonEnabled(true);
    pane->addWidget(m_fiterChannel);
    m_paneLayout = pane;
    auto *startLabel = new QLabel(LoadStringFromID(kTextStart), left);
    startLabel->setObjectName(QStringLiteral("label"));
    pane->addWidget(startLabel);
    m_pDateStart = new KvDateTimeEdit(left);
    m_pDateStart->setObjectName(QStringLiteral("m_pDateStart"));
    m_pDateStart->setMinimumHeight(kFieldHeight);
    pane->addWidget(m_pDateStart);
    auto *endLabel = new QLabel(LoadStringFromID(kTextEnd), left);
    endLabel->setObjectName(QStringLiteral("label_2"));
    pane->addWidget(endLabel);
    m_pDateEnd = new KvDateTimeEdit(left);
    m_pDateEnd->setObjectName(QStringLiteral("m_pDateEnd"));
    m_pDateEnd->setMinimumHeight(kFieldHeight);
    pane->addWidget(m_pDateEnd);
    const QDate today = QDate::currentDate();
    m_pDateStart->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_pDateEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    // Day marks go to the start field until the other field's calendar changes its month.
    m_markedField = m_pDateStart;

    auto *optionsRow = new QHBoxLayout;
    auto *optionsLabel = new QLabel(LoadStringFromID(kTextOptions), left);
    optionsLabel->setObjectName(QStringLiteral("m_pSearchConfigLab"));
    m_pBtnSearchConfig = formButton(left, QString(), "playback/FilterBtn");
    optionsRow->addWidget(optionsLabel, 1);
    optionsRow->addWidget(m_pBtnSearchConfig);
    pane->addLayout(optionsRow);
    auto *searchRow = new QHBoxLayout;
    m_PlayBackMode = toolButton(left, "m_PlayBackMode", "playback/PB_remote", kTipRemote);
    m_pBtnSearch = formButton(left, LoadStringFromID(kTextSearch), "playback/SearchBtn");
    searchRow->addWidget(m_PlayBackMode);
    searchRow->addWidget(m_pBtnSearch, 1);
    pane->addLayout(searchRow);
    // When no channel pane was built, the stretch takes up the free height and keeps the fields at
    // the top.
    if (!buildChannelPane())
        pane->addStretch(1);
    // The search pane collapses into a side bar.
    auto *dock = new KvDockSideBar(this);
    dock->setWidget(left);
    main->addWidget(dock, 0);

    auto *result = new QVBoxLayout;
    result->setSpacing(2);
    m_pTableView = new QTableView(this);
    m_pTableView->setObjectName(QStringLiteral("m_pTableView"));
    m_model = new KvEventPlayBackModel(this);
    m_header = new KvEventPlayBackHeaderView(Qt::Horizontal, this);
    m_header->setSortIndicatorShown(false);
    m_pTableView->setHorizontalHeader(m_header);
    m_pTableView->setModel(m_model);
    m_delegate = new KvEventPlayBackDelegate(m_pTableView);
    m_pTableView->setItemDelegate(m_delegate);
    m_pTableView->verticalHeader()->hide();
    m_pTableView->setFocusPolicy(Qt::NoFocus);
    m_pTableView->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTableView->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableView->setAlternatingRowColors(true);
    m_pTableView->setShowGrid(false);
    m_pTableView->setMouseTracking(true);
    m_header->setMouseTracking(true);
    // Sets the mode of all sections at once, so the Fixed columns have to be set after it. The
    // sections exist because the model was attached above.
    m_header->setSectionResizeMode(QHeaderView::Stretch);
    // The style's minimum section width would widen the 20 px check column.
    m_header->setMinimumSectionSize(20);
    m_header->setSectionResizeMode(KvEventPlayBackModel::ColCheck, QHeaderView::Fixed);
    m_header->setSectionResizeMode(KvEventPlayBackModel::ColNumber, QHeaderView::Fixed);
    m_header->resizeSection(KvEventPlayBackModel::ColCheck, 20);
    m_header->resizeSection(KvEventPlayBackModel::ColNumber, 40);
    m_pTableView->viewport()->installEventFilter(this);
    result->addWidget(m_pTableView, 1);

    auto *bar = new QHBoxLayout;
    bar->setSpacing(2);
    bar->setContentsMargins(0, 0, 6, 2);
    m_pBtnBackup = toolButton(this, "m_pBtnBackup", "preview/SaveView", kTipBackup);
    m_pBtnLock = toolButton(this, "m_pBtnLock", "playback/Alllock", kTipLock);
    m_pBtnUnlock = toolButton(this, "m_pBtnUnlock", "playback/Allunlock", kTipUnlock);
    m_pBtnDelete = toolButton(this, "m_pBtnDelete", "preview/Delete", kTipDelete);
    m_pBtnLock->hide();
    m_pBtnUnlock->hide();
    m_pBtnDelete->hide();
    for (QWidget *w : {static_cast<QWidget *>(m_pBtnBackup), static_cast<QWidget *>(m_pBtnLock),
                       static_cast<QWidget *>(m_pBtnUnlock), static_cast<QWidget *>(m_pBtnDelete)})
        bar->addWidget(w);
    bar->addStretch(1);
    m_Firstbtn = pageButton(this, "m_Firstbtn", "faceID/first", kTipFirst);
    m_Prebtn = pageButton(this, "m_Prebtn", "faceID/prev", kTipPrevious);
    m_LineEdit = new kvBaseLineEdit(this);
    m_LineEdit->setObjectName(QStringLiteral("m_LineEdit"));
    m_LineEdit->setText(QStringLiteral("1"));
    m_LineEdit->setFixedWidth(kPageFieldWidth);
    // Return in the page field is caught by the filter, which then jumps to the page typed.
    m_LineEdit->installEventFilter(this);
    m_label = new QLabel(QStringLiteral("/1"), this);
    m_label->setObjectName(QStringLiteral("m_label"));
    m_nextbtn = pageButton(this, "m_nextbtn", "faceID/next", kTipNext);
    m_lastbtn = pageButton(this, "m_lastbtn", "faceID/last", kTipLast);
    for (QWidget *w : {static_cast<QWidget *>(m_Firstbtn), static_cast<QWidget *>(m_Prebtn),
                       static_cast<QWidget *>(m_LineEdit), static_cast<QWidget *>(m_label),
                       static_cast<QWidget *>(m_nextbtn), static_cast<QWidget *>(m_lastbtn)})
        bar->addWidget(w);
    result->addLayout(bar);
    main->addLayout(result, 1);

    m_searchConfig = Widget_Playback_SearchConfig::create(this, Widget_Playback_SearchConfig::EventPlaybackPage);
    m_fileWorker = new FileManagementWork(this);
}

void Widget_Event_Playback::createConnections()
{
    connect(m_delegate, &KvEventPlayBackDelegate::SendOperatesig, this, &Widget_Event_Playback::OperateRes);
    connect(m_pBtnBackup, &QPushButton::clicked, this, &Widget_Event_Playback::saveRecords);
    connect(m_pBtnDelete, &QPushButton::clicked, this, &Widget_Event_Playback::deleteRecords);
    connect(m_pBtnLock, &QPushButton::clicked, this, [this] { MulChoiceLock(true); });
    connect(m_pBtnUnlock, &QPushButton::clicked, this, [this] { MulChoiceLock(false); });
    connect(m_fileWorker, &FileManagementWork::removeFileFinished, this, &Widget_Event_Playback::removeFinishedRsp);
    // The header's box and the rows' boxes are linked both ways: the header's change goes to the
    // model, and the model's change goes back to the header.
    connect(m_header, &KvEventPlayBackHeaderView::checkStateChange, m_model, &KvEventPlayBackModel::changeSubCheckBox);
    connect(m_model, &KvEventPlayBackModel::changeCheckBox, m_header,
            &KvEventPlayBackHeaderView::onCheckStateChangeToTable);
    connect(m_pBtnSearchConfig, &QPushButton::clicked, this, &Widget_Event_Playback::openSearchConfig);
    connect(m_pBtnSearch, &QPushButton::clicked, this, &Widget_Event_Playback::searchRecFilesByDay);
    connect(m_PlayBackMode, &QPushButton::clicked, this, [this] { setPlaybackState(!m_remote); });
    // The four buttons share one slot, which tells them apart by sender().
    for (SSPushButton *b : {m_Firstbtn, m_Prebtn, m_nextbtn, m_lastbtn})
        connect(b, &QPushButton::clicked, this, &Widget_Event_Playback::OnPageBtnClick);
    // textEdited is emitted for typing but not for setText, so the page numbers this class writes
    // into the field do not come back through this slot.
    connect(m_LineEdit, &QLineEdit::textEdited, this, &Widget_Event_Playback::onPageFieldEdited);
    // The field whose calendar was turned is noted before the search starts, because the answers
    // arrive later and are marked in m_markedField.
    for (KvDateTimeEdit *field : {m_pDateStart, m_pDateEnd})
        connect(field, &KvDateTimeEdit::monthChanged, this, [this, field](QDate date) {
            m_markedField = field;
            searchRecFilesByMonth(date);
        });
    if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &KvEquipmentModel::devConnectStatusChange, this,
                &Widget_Event_Playback::devConnectStatusChangedSlot);
}

// ---- messages ----------------------------------------------------------------------------------

void Widget_Event_Playback::messageText(const QString &text, bool success) const
{
    // Both forms show the text for 3 seconds; they differ in the overload used for a success.
    if (Model_MsgHelper *m = Msg()) {
        if (success)
            m->setMsg(text, true, 0, false, kMsgMs);
        else
            m->setMsg(text, kMsgMs);
    }
}

void Widget_Event_Playback::message(int id, bool success) const { messageText(LoadStringFromID(id), success); }

// ---- channels ----------------------------------------------------------------------------------

QList<kvChannelData *> Widget_Event_Playback::checkedChannels() const
{
    // The first source that applies wins: a function supplied from outside, then the page's own
    // check boxes, then the checks in the group tree.
    if (m_channelSource)
        return m_channelSource();
    if (m_checkBoxMode)
        return getDevLoginCkChannel();
    QList<kvChannelData *> out;
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        tree->getEventChList(out);
    return out;
}

DeviceIteminfo *Widget_Event_Playback::selectedDevice(const QList<kvChannelData *> &channels) const
{
    // A login type other than 0 has a single device, whatever the channels are.
    if (Model_ServiceLocator::kv_nLoginType != 0)
        return Model_ServiceLocator::getDevForDevLogin();
    // With a supplied channel source the tree's selection says nothing about these channels, so
    // the tree is asked just when there is none. Its answer is then final, even a null one.
    if (!m_channelSource)
        if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
            return tree->getSelEventDev();
    // Takes the device of the first channel that has one, skipping null entries.
    for (kvChannelData *c : channels)
        if (c && c->getDevice())
            return c->getDevice();
    return nullptr;
}

QList<kvChannelData *> Widget_Event_Playback::channelsOf(DeviceIteminfo *device, int channelNo) const
{
    QList<kvChannelData *> out;
    if (!device)
        return out;
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    // The tree is asked first under login type 0. If it has nothing for this number, or another
    // login type is in use, the device's own list is the fallback.
    if (Model_ServiceLocator::kv_nLoginType == 0 && tree)
        tree->getChsForDev(device->deviceId(), out, channelNo, kvTreeModel::DeviceGroupChs);
    if (out.isEmpty())
        device->getChsForDev(out, channelNo);
    return out;
}

QList<kvChannelData *> Widget_Event_Playback::treeChannelsOf(DeviceIteminfo *device) const
{
    if (!device)
        return {};
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel()) {
        // Works like channelsOf but for the whole device: the tree's channels if it has some, else
        // those the device holds itself.
        const QList<kvChannelData *> out = tree->getChannelbyDevID(device->deviceId());
        if (!out.isEmpty())
            return out;
    }
    return device->m_channels;
}

// ---- month search ------------------------------------------------------------------------------

void Widget_Event_Playback::searchRecFilesByMonth(QDate date)
{
    m_dayMarks.clear();
    m_searchKind = MonthSearch;
    // Drops whatever is still running and sets both counters to zero, so late answers of an
    // earlier search do not count for this one.
    clearSearchParam();
    if (m_markedField)
        m_markedField->clearAllRecordFlag();
    m_curMonthFlags.clear();
    m_prevMonthFlags.clear();
    const QList<kvChannelData *> channels = checkedChannels();
    const bool persian = KvAppSettings::instance() &&
                         KvAppSettings::instance()->function_customize_LanguageCurrent.value() == kPersianLanguage;
    if (channels.isEmpty())
        return;
    // The workstation's tables are searched without a device, so this branch comes before the
    // device is looked up.
    if (!m_remote)
        return searchLocalMonth(channels, date, persian);
    m_device = selectedDevice(channels);
    if (!m_device || !m_device->m_conn)
        return;
    QStringList numbers;
    for (kvChannelData *c : channels)
        if (c)
            numbers << QString::number(c->getNO());
    // One request covers the checked channels of the device: channels 0, 1 and 5 are sent as "0 1
    // 5".
    const QString text = numbers.join(QLatin1Char(' '));
    searchMonth(text, 1, date);
    // m_sent is still 0 if the first request could not be started, and the second is then not
    // tried.
    if (persian && m_sent != 0)
        searchMonth(text, 2, date);
}

void Widget_Event_Playback::searchMonth(const QString &channelText, int callIndex, const QDate &date)
{
    if (!m_device || !m_device->m_conn)
        return;
    auto *record = new Search;
    // Call 1 asks for the given month and call 2 for the one before. addMonths shortens the day
    // where needed, so 31 March gives the last day of February and not a day in March. The month
    // is kept in the record because the answer is read against it.
    record->month = callIndex == 1 ? date : date.addMonths(-1);
    record->deviceId = m_device->deviceId();
    const bool sub = m_device->isSupportSubType();
    const QJsonObject request{{QStringLiteral("channel"), channelText},
                              {QStringLiteral("record type"), double(Widget_Playback_SearchConfig::kAllTypes)},
                              {QStringLiteral("stream type"), m_searchConfig->getStreamType(sub)},
                              {QStringLiteral("time"), KvDate::toString(record->month, QStringLiteral("yyyy-MM"))}};
    // The record is handed over as the user pointer and comes back with each answer event, so it
    // has to live as long as answers may arrive.
    void *handle = kvpb::startRecordSearch(m_device->m_conn, false, request, this, record);
    // Without a handle no answer will come, so the record is deleted here and neither counted nor
    // stored.
    if (!handle) {
        delete record;
        return;
    }
    ++m_sent;
    m_searches.insert(record, handle);
}

void Widget_Event_Playback::onMonthItem(Search *record, const QByteArray &text)
{
    QDate day;
    switch (kvrecordbars::readMonthAnswer(text, record->month, day)) {
    case kvrecordbars::MonthAnswer::End:
        // With two requests out, the first End just raises the count and the second finishes the
        // search. StopWaitForDialg retires the record, so it is not used after this call.
        if (++m_answered >= m_sent)
            StopWaitForDialg();
        break;
    // Reports the refusal but does not count it as an end; End alone raises m_answered.
    case kvrecordbars::MonthAnswer::NoAuthority:
        message(kMsgNoAuthority);
        break;
    case kvrecordbars::MonthAnswer::Day:
        // Days are collected and reach the calendar together, once the last search has ended.
        m_dayMarks << day;
        break;
    case kvrecordbars::MonthAnswer::Other:
        break;
    }
}

// ---- day search --------------------------------------------------------------------------------

void Widget_Event_Playback::searchRecFilesByDay()
{
    const QList<kvChannelData *> channels = checkedChannels();
    if (channels.isEmpty())
        return message(kMsgNoChannel);
    QList<kvChannelData *> allowed;
    int asked = 0;
    for (kvChannelData *c : channels) {
        if (!c)
            continue;
        // Counts channels that are not null, so a null entry does not look like a refused channel.
        // With five entries, one of them null and four allowed, no message appears.
        ++asked;
        if (m_remote) {
            // One offline device ends the whole search, while a channel without the right is just
            // left out.
            DeviceIteminfo *d = c->getDevice();
            if (d && !d->isOnlineDev())
                return message(kMsgOffline);
        }
        // Without a user right object no channel is refused. Otherwise the right asked for depends
        // on the source, since device and local playback have separate ones.
        const bool ok = !Model_ServiceLocator::getCurUserRight() ||
                        kvChannelAllowed(m_remote ? KvCurUserRight::ChannelRight::Playback
                                                  : KvCurUserRight::ChannelRight::LocalPlayback,
                                         c);
        if (ok)
            allowed << c;
    }
    if (allowed.isEmpty())
        return message(kMsgNoAuthority);
    if (allowed.size() < asked)
        message(kMsgSomeNotAllowed);
    m_results.clear();
    m_searchKind = DaySearch;
    // Has to come before the searches below, which add to the counters and records it clears.
    clearSearchParam();
    clearLocalInfos();
    // Stays disabled while a search runs. StopWaitForDialg enables it again, as does the end of
    // this method if nothing could be started.
    m_pBtnSearch->setEnabled(false);
    bool started = false;
    // search(c) stands before started in the condition. The other way round, the first success
    // would short-circuit the rest and the remaining channels would not be searched.
    for (kvChannelData *c : allowed)
        started = search(c) || started;
    // The dialog is asked for just when answers will come, because the last answer is what closes
    // it.
    if (started)
        emit EventStartDialog();
    else
        m_pBtnSearch->setEnabled(true);
}

QString Widget_Event_Playback::searchStreamType() const
{
    const bool mirad = KvAppSettings::instance() && KvAppSettings::instance()->isMirad;
    // Reads m_device, so search() has to set the device before it asks for the stream type.
    const bool sub = Model_ServiceLocator::kv_nLoginType == kDirectLoginType && mirad && m_device &&
                     m_device->isSupportSubType();
    return m_searchConfig->getStreamType(sub);
}

bool Widget_Event_Playback::search(kvChannelData *channel)
{
    // m_device is set for one channel at a time, so each search takes the device found for its own
    // channel.
    m_device = selectedDevice({channel});
    if (!m_device)
        return false;
    if (m_remote) {
        // Refusals are reported for the present search, so those of an earlier one are dropped.
        // Local searches do not use them.
        m_noAuthority.clear();
        m_noAuthorityFlag = false;
        if (!m_device->m_conn)
            return false;
    }
    const QString stream = searchStreamType();
    // A relayed P2P connection carries no main stream in this edition.
    if (KvAppSettings::instance() && KvAppSettings::instance()->isMirad && m_device->m_relayMode &&
        stream == QLatin1String(kMainStreamText)) {
        message(kMsgRelayMainStream);
        return false;
    }
    const bool isIpc = m_device->m_devType == 4;
    const uint recordType = m_searchConfig->getRecordType(isIpc);
    const QJsonArray recordTypes = m_searchConfig->getRecordTypeEx().toArray();
    // May be something other than an array, or an empty one, so both are tested before the names
    // are used.
    const QJsonValue names = m_searchConfig->getRecordStringArrType();
    const QDateTime from = m_pDateStart->getDateTime();
    const QDateTime to = m_pDateEnd->getDateTime();
    m_searchDay = from.date();
    m_spanBegin = timeText(from.time());
    m_spanEnd = timeText(to.time());
    const QString beginText = KvDateTime::toString(from, QLatin1String(kvpb::kDateTimeFormat));
    const QString endText = KvDateTime::toString(to, QLatin1String(kvpb::kDateTimeFormat));
    // Equal ends are refused as well: 08:00:00 to 08:00:00 gives the message and no search.
    if (!(from < to)) {
        message(kMsgBadSpan);
        return false;
    }
    if (m_remote) {
        // Keeps the channel and the types asked for. onDayItem takes the channel number and the
        // searched types from here and not from the answer's text.
        auto *record = new Search;
        record->channelKey = channel->getNO();
        record->deviceId = m_device->deviceId();
        record->recordType = recordType;
        record->recordTypes = recordTypes;
        if (names.isArray() && !names.toArray().isEmpty())
            record->recordTypeNames =
                QString::fromUtf8(QJsonDocument(names.toArray()).toJson(QJsonDocument::Compact));
        QJsonObject request =
            kvpb::dayRecordRequest(channel->getNO(), double(recordType), stream, beginText, endText, recordTypes);
        // Type names go into the request if some are chosen and the connection does not use the
        // media protocol. The numeric record type is sent in either case.
        if (names.isArray() && !names.toArray().isEmpty() && m_device->m_realProtocol != kEventMediaProtocol) {
            request.insert(QStringLiteral("fusion type"), 1);
            request.insert(QStringLiteral("record type arr"), names);
        }
        if (m_device->m_paramWrap && m_device->m_paramWrap->isNewRecordSearch())
            request.insert(QStringLiteral("detail info"), true);
        void *handle = kvpb::startRecordSearch(m_device->m_conn, true, request, this, record);
        if (!handle) {
            delete record;
            return false;
        }
        // m_sent is not raised here: dayAnswered compares the answers with the size of this map.
        m_searches.insert(record, handle);
        return true;
    }
    // Workstation: each table search answers with one event of its rows.
    int started = 0;
    const quint64 id = channel->getID();
    const QList<qint64> kinds = m_searchConfig->getLocalRecordType();
    QList<quint64> alarmKinds;
    // Ordinary and manual recordings have one search each, while the other kinds are gathered for
    // a single one. Kinds 100, 200 and two alarm kinds therefore start at most three searches.
    for (qint64 kind : kinds) {
        if (kind == kLocalOrdinaryKind) {
            auto *table = new KvLocalRecordFileInfoTable(this);
            if (table->searchRecByDay(id, from, to, this))
                ++started;
            // Puts the deletion off until control is back in the event loop.
            table->deleteLater();
        } else if (kind == kLocalManualKind) {
            if (KvLocalManualRecordFileInfoTable *manual = Model_ServiceLocator::getManualRecordFile()) {
                manual->GetManualRecordbyChid(id, from, to, this);
                ++started;
            }
        } else {
            alarmKinds << quint64(kind);
        }
    }
    if (KvLocalAlarmRecordFileInfoTable *alarms = Model_ServiceLocator::getAlarmRecordFile())
        if (alarms->searchRecByDay(alarmKinds, id, from, to, this))
            ++started;
    // Adds to the count of the channels searched before this one. Two channels with three searches
    // each give 6, and onLocalDay waits for the sixth answer.
    m_sent += started;
    return started > 0;
}

void Widget_Event_Playback::onDayItem(Search *record, const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    // Text that is empty or cannot be parsed marks the end of this channel's search, and so does
    // an empty object below. Valid JSON that is not an object is passed over without counting.
    if (text.isEmpty() || (doc.isNull() && !doc.isObject())) {
        dayAnswered();
        return;
    }
    if (!doc.isObject())
        return;
    const QJsonObject o = doc.object();
    if (o.isEmpty()) {
        dayAnswered();
        return;
    }
    // A refusal is noted for the final message but does not count as the end of the search. A
    // channel is listed once, however often the answer comes.
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("no authority")) {
        m_noAuthorityFlag = true;
        if (record->channelKey < kNoAuthorityChannels && !m_noAuthority.contains(int(record->channelKey)))
            m_noAuthority << int(record->channelKey);
        return;
    }
    const QString time = o.value(QStringLiteral("time")).toString();
    // In "yyyy-MM-dd hh:mm:ss - yyyy-MM-dd hh:mm:ss" the start takes characters 0 to 18 and the
    // end characters 22 to 40.
    QDateTime start = QDateTime::fromString(time.mid(0, kTimeTextLength), QLatin1String(kvpb::kDateTimeFormat));
    QDateTime end = QDateTime::fromString(time.mid(kEndTextOffset, kTimeTextLength), QLatin1String(kvpb::kDateTimeFormat));
    // A record that does not pass is left out. The date and time texts below are made after this
    // call, so they show the span as it stands then.
    if (!clipToSearch(start, end, m_pDateStart->getDateTime(), m_pDateEnd->getDateTime()))
        return;
    if (!m_device)
        return;
    // Answers for a channel that neither the tree nor the device knows are dropped.
    const QList<kvChannelData *> nodes = channelsOf(m_device, int(record->channelKey));
    if (nodes.isEmpty())
        return;
    recordInfo info;
    // "rsp" names the wrapper's copy of the device's record detail: a key
    // that only the wrapper reads back (a download by file names the record
    // by it), never an address this page uses or frees.
    info.typeText = o.value(QStringLiteral("new str record type")).toString();
    info.sizeBytes = o.value(QStringLiteral("size")).toInt();
    info.index = int(o.value(QStringLiteral("index")).toDouble());
    info.unionFlag = o.value(QStringLiteral("union flag")).toInt();
    info.diskEventId = o.value(QStringLiteral("disk event id")).toInt();
    info.recordId = int(o.value(QStringLiteral("record id")).toDouble());
    info.recordType = qint64(o.value(QStringLiteral("type")).toDouble());
    info.startDateTime = start;
    info.dateText = dayText(start.date());
    info.startTimeText = timeText(start.time());
    info.endTimeText = timeText(end.time());
    info.channel = int(record->channelKey);
    const QJsonArray newTypes = o.value(QStringLiteral("New type")).toArray();
    // Copies at most four entries into newTypes, even if the answer holds more.
    for (int i = 0; i < newTypes.size() && i < kMaxNewTypes; ++i)
        info.newTypes[i] = newTypes[i].toInt();
    // The lock state is taken just from records that carry a type name; dayAnswered uses the same
    // name to decide whether the lock column is shown.
    if (!info.typeText.isEmpty())
        info.lock = o.value(QStringLiteral("lock")).toBool();
    // "rsp" is read from the raw text, since a JSON number held as a double is exact only up to 2
    // to the power of 53. Beyond that, 9007199254740993 would turn into 9007199254740992 and the
    // key would no longer match.
    kveventrec::setExtras(info, qint64(kvrecordbars::exactUnsigned(text, "rsp")), qint64(record->recordType),
                          m_device->deviceId(), m_searches.value(record, nullptr));
    info.extraArray = record->recordTypes;
    info.extraTexts << record->recordTypeNames;
    m_results << info;
}

void Widget_Event_Playback::dayAnswered()
{
    // The first record stands for the list: if it has a type name, the type and lock columns are
    // shown. With no records they are hidden.
    const bool typed = !m_results.isEmpty() && !m_results.first().typeText.isEmpty();
    showTypeAndLockColumns(typed);
    ++m_answered;
    // The map keeps its size while answers arrive, as entries leave it together in
    // clearSearchParam. With four channels the fourth end finishes the search.
    if (m_answered >= m_searches.size())
        StopWaitForDialg();
}

void Widget_Event_Playback::onLocalDay(const QList<KvLocalRecordFileInfo> &rows)
{
    // The page owns these copies until clearLocalInfos deletes them at the next day search or in
    // the destructor.
    for (const KvLocalRecordFileInfo &row : rows)
        m_localInfos << new KvLocalRecordFileInfo(row);
    // Rows are just gathered until the last table has answered. The list is then built in one
    // pass.
    if (++m_answered != m_sent)
        return;
    if (m_device) {
        const QList<kvChannelData *> tree = treeChannelsOf(m_device);
        for (KvLocalRecordFileInfo *entry : qAsConst(m_localInfos)) {
            // A file still being written (or one the repair left without
            // times) is not a finished recording yet.
            if (!entry->hasTimes || !entry->start.isValid() || !entry->end.isValid())
                continue;
            kvChannelData *channel = nullptr;
            // Local rows name their channel by getID, while the list shows getNO, so the channel
            // has to be looked up to get from one to the other.
            for (kvChannelData *c : tree)
                if (c && c->getID() == entry->channelId)
                    channel = c;
            // An entry of a channel the device no longer has in the tree is
            // left out; the rest of the list is still shown.
            if (!channel)
                continue;
            recordInfo info(0, 0, entry->path);
            info.typeText = localRecordTypeLetters(entry->recordType);
            info.sizeBytes = int(QFileInfo(entry->path).size());
            info.recordType = entry->recordType;
            info.startDateTime = entry->start;
            info.dateText = dayText(entry->start.date());
            info.startTimeText = timeText(entry->start.time());
            info.endTimeText = timeText(entry->end.time());
            info.channel = int(channel->getNO());
            info.lock = entry->lock;
            // A local record has neither a searched type nor a search handle, hence 0 and null.
            // Its table id takes the place of the device's key.
            kveventrec::setExtras(info, qint64(entry->id), 0, m_device->deviceId(), nullptr);
            m_results << info;
            // Borrows the entry owned by m_localInfos. The two containers are cleared together, so
            // the map does not outlive what it points to.
            m_localMap.insert(entry->path, entry);
        }
    }
    // The Tolva edition's workstation results carry no type and lock columns.
    showTypeAndLockColumns(!(KvAppSettings::instance() && KvAppSettings::instance()->isTolva));
    StopWaitForDialg();
}

void Widget_Event_Playback::StopWaitForDialg()
{
    if (m_searchKind == DaySearch) {
        if (m_results.isEmpty()) {
            // Refused channels are named when nothing was found at all. Channel numbers start at 0
            // and are shown from 1, so channels 0 and 3 give "CH1,CH4," before the message.
            if (m_noAuthorityFlag && m_remote) {
                QString list;
                for (int ch : qAsConst(m_noAuthority))
                    list += QStringLiteral("CH%1,").arg(ch + 1);
                messageText(list + LoadStringFromID(kMsgNoAuthority));
            } else {
                message(kMsgNoRecord);
            }
            if (!m_remote)
                clearStaleLocalMarks();
        }
        // Channels answer one after another, so the list has to be put in time order. The stable
        // sort leaves records with the same start in the order they arrived.
        std::stable_sort(m_results.begin(), m_results.end(), [](const recordInfo &a, const recordInfo &b) {
            return a.startDateTime < b.startDateTime;
        });
        // A new result starts on page 1. getCurpageList also sets the page count and the paging
        // buttons that the later steps rely on.
        m_curPage = 1;
        m_model->setRecInfo(getCurpageList(1, true), 1);
    } else if (m_remote && m_markedField) {
        for (const QDate &d : qAsConst(m_dayMarks))
            m_markedField->setRecordFlag(d);
    } else if (!m_remote) {
        // Pass 1 and, for the Persian calendar, pass 2 follow the two calls of the device's month
        // search.
        setLocalRecordFlags(1);
        if (KvAppSettings::instance() &&
            KvAppSettings::instance()->function_customize_LanguageCurrent.value() == kPersianLanguage)
            setLocalRecordFlags(2);
    }
    // Comes last among the steps on the results. With the counters at zero, a late local answer is
    // no longer taken in.
    clearSearchParam();
    m_pBtnSearch->setEnabled(true);
    emit EventStopDialog();
}

void Widget_Event_Playback::clearSearchParam()
{
    // A handle can be stopped just through the connection of its own device, so the ids are
    // compared. Searches of another device are not stopped, but their answers are dropped because
    // the record leaves the map.
    for (auto it = m_searches.begin(); it != m_searches.end(); ++it)
        if (it.value() && m_device && m_device->m_conn && m_device->deviceId() == it.key()->deviceId)
            m_device->m_conn->stopRecordSearch(it.value());
    // Answers of these searches may still be queued: their records are kept
    // for a while, so that no new search is made at one of their addresses
    // and takes its answers for its own.
    m_retired.append(m_searches.keys());
    m_searches.clear();
    // Deletes the oldest records first: with 70 retired, six go and the latest 64 stay.
    while (m_retired.size() > kRetiredSearches)
        delete m_retired.takeFirst();
    m_sent = 0;
    m_answered = 0;
}

void Widget_Event_Playback::clearLocalInfos()
{
    // m_localMap points to these same entries and does not own them, so it is emptied along with
    // the list.
    qDeleteAll(m_localInfos);
    m_localInfos.clear();
    m_localMap.clear();
}

void Widget_Event_Playback::customEvent(QEvent *event)
{
    const int type = int(event->type());
    if (type == KvLocalAlarmTable::kMonthFlagsEvent)
        return onLocalFlags(event);
    if (type == kvevent::LocalRecordFiles) {
        auto *e = static_cast<QLocalPbDataEvent *>(event);
        // Local answers carry no search record to check. They are taken just while a local day
        // search is open, which a count above zero shows.
        if (m_searchKind == DaySearch && !m_remote && m_sent > 0)
            onLocalDay(e->payload.value<QList<KvLocalRecordFileInfo>>());
        return;
    }
    if (type != kvevent::RecordSearchByDay && type != kvevent::RecordSearchByMonth)
        return QWidget::customEvent(event);
    auto *e = static_cast<QDevDataEvent *>(event);
    // The map compares the pointer's value without reading what it points to, so a record that has
    // been deleted may still be looked up here.
    auto *record = static_cast<Search *>(e->user);
    // Answers of searches already cleared are dropped.
    if (!record || !m_searches.contains(record))
        return;
    // Null data becomes an empty text, which onDayItem takes as the end of a search.
    const QByteArray text(e->data ? e->data : "");
    if (type == kvevent::RecordSearchByMonth)
        onMonthItem(record, text);
    else
        onDayItem(record, text);
}

// ---- table and paging --------------------------------------------------------------------------

void Widget_Event_Playback::showTypeAndLockColumns(bool shown)
{
    m_pTableView->setColumnHidden(KvEventPlayBackModel::ColType, !shown);
    m_pTableView->setColumnHidden(KvEventPlayBackModel::ColLock, !shown);
    // The lock buttons go with the column, since they make sense just where the lock state is
    // shown.
    m_pBtnLock->setVisible(shown);
    m_pBtnUnlock->setVisible(shown);
}

QList<recordInfo> Widget_Event_Playback::getCurpageList(int page, bool)
{
    const int n = m_results.size();
    // Shows the paging controls once there is something to list. An empty result does not hide
    // them again.
    if (n > 0)
        setControlPageBtn(true);
    m_LineEdit->setText(QString::number(page));
    m_pageCount = kveventpb::pageCount(n);
    m_label->setText(QStringLiteral("/%1").arg(m_pageCount));
    // On page 1 of 3 just next and last are enabled, on page 3 of 3 just first and previous, and
    // with a single page none of the four.
    m_Firstbtn->setEnabled(page > 1);
    m_Prebtn->setEnabled(page > 1);
    m_nextbtn->setEnabled(page < m_pageCount);
    m_lastbtn->setEnabled(page < m_pageCount);
    return pageRows(m_results, page);
}

void Widget_Event_Playback::jumpPage(int page, bool keep)
{
    // The rows are taken from page but the model is given m_curPage, so the caller has to set
    // m_curPage to the same number first.
    const QList<recordInfo> rows = getCurpageList(page, keep);
    // The header's box belongs to the page being left, so it is cleared before the new rows are
    // set.
    m_header->onCheckStateChangeToTable(Qt::Unchecked);
    m_model->setRecInfo(rows, m_curPage);
}

void Widget_Event_Playback::OnPageBtnClick()
{
    if (m_pageCount == 0)
        return;
    QObject *s = sender();
    // Unlike the other three, this branch does not return when its page is already shown:
    // clearTable relies on it to draw page 1 again.
    if (s == m_Firstbtn) {
        m_curPage = 1;
    } else if (s == m_lastbtn) {
        // On the last page there is nothing to do, and returning keeps the rows and their check
        // marks as they are.
        if (m_curPage == m_pageCount)
            return;
        m_curPage = m_pageCount;
    } else if (s == m_Prebtn) {
        if (m_curPage <= 1)
            return;
        --m_curPage;
    } else if (s == m_nextbtn) {
        if (m_curPage >= m_pageCount)
            return;
        ++m_curPage;
    }
    m_LineEdit->setText(QString::number(m_curPage));
    jumpPage(m_curPage, true);
}

void Widget_Event_Playback::onPageFieldEdited(const QString &text)
{
    const QString fixed = normalizedPageText(text, m_pageCount);
    // setText moves the cursor to the end of the field, so it is called just when the typed text
    // had to be corrected.
    if (fixed != text)
        m_LineEdit->setText(fixed);
}

void Widget_Event_Playback::onPageFieldReturn()
{
    const PageJump jump = pageFromField(m_LineEdit->text(), m_pageCount);
    // A message id other than 0 means the field holds no usable page. The text is shown and the
    // current page stays.
    if (jump.messageId)
        return message(jump.messageId);
    m_curPage = jump.page;
    jumpPage(m_curPage, true);
}

void Widget_Event_Playback::setControlPageBtn(bool show)
{
    for (QWidget *w : {static_cast<QWidget *>(m_Firstbtn), static_cast<QWidget *>(m_Prebtn),
                       static_cast<QWidget *>(m_lastbtn), static_cast<QWidget *>(m_nextbtn),
                       static_cast<QWidget *>(m_LineEdit), static_cast<QWidget *>(m_label),
                       static_cast<QWidget *>(m_pBtnBackup)})
        w->setVisible(show);
    // The delete button is for local records, so in device mode its state is left alone here.
    if (!m_remote)
        m_pBtnDelete->setVisible(show);
}

void Widget_Event_Playback::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return QWidget::keyPressEvent(event);
    // Return pressed elsewhere on the page works as it does in the page field, if it reaches this
    // widget.
    onPageFieldReturn();
}

bool Widget_Event_Playback::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_LineEdit && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            onPageFieldReturn();
            // Consumed here, or the line edit would pass the key on to this widget and
            // keyPressEvent would make the jump a second time.
            return true;
        }
    }
    if (watched == m_pTableView->viewport() &&
        (event->type() == QEvent::MouseMove || event->type() == QEvent::Leave || event->type() == QEvent::Show)) {
        // Leave and Show have no mouse position of their own, so the cursor's is mapped into the
        // table.
        const QPoint pos = m_pTableView->viewport()->mapFromGlobal(QCursor::pos());
        if (m_pTableView->indexAt(pos).isValid()) {
            m_hoverReset = false;
        } else {
            QApplication::restoreOverrideCursor();
            // Lets the icons be cleared once after the cursor has left the rows; m_hoverReset is
            // lowered when it is over a row again.
            if (!m_hoverReset) {
                m_hoverReset = true;
                m_model->clearIconState();
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---- record source and device status -----------------------------------------------------------

void Widget_Event_Playback::clearTable()
{
    // Has to be other than 0, or OnPageBtnClick would return at once and the old rows would stay.
    // The results are emptied first, so that page 1 comes out empty.
    m_pageCount = 1;
    m_results.clear();
    // The first-page step shows the empty page and clears the header's box.
    emit m_Firstbtn->clicked();
    // Written after the page step, because getCurpageList puts the count for an empty list into
    // the label.
    m_label->setText(QStringLiteral("/1"));
}

void Widget_Event_Playback::setPlaybackState(bool remote)
{
    // The listed records belong to the source being left, so the table is emptied before the
    // switch.
    clearTable();
    m_PlayBackMode->LoadImagePath(ResFun::GetPngResUrlByName(remote ? QStringLiteral("playback/PB_remote")
                                                                    : QStringLiteral("playback/PB_local"),
                                                             true, QStringLiteral("svg")),
                                  QString(), 4, 2);
    m_PlayBackMode->setToolTip(LoadStringFromID(remote ? kTipRemote : kTipLocal));
    // The backup button is shown and hidden with the paging controls, so its visibility tells
    // whether delete may appear in local mode.
    m_pBtnDelete->setVisible(!remote && m_pBtnBackup->isVisible());
    m_remote = remote;
    m_searchConfig->isLocalPlayback(!remote);
}

void Widget_Event_Playback::openSearchConfig()
{
    const QPoint g = m_pBtnSearchConfig->mapToGlobal(QPoint(0, 0));
    // Places the panel to the right of the button with its bottom 85 pixels below the button's
    // top. With the button at 200, 400 and 40 wide, a panel 300 high goes to x 247 and y 185.
    m_searchConfig->move(g.x() + m_pBtnSearchConfig->width() + kOptionsGap,
                         g.y() + kOptionsRise - m_searchConfig->height());
    m_searchConfig->show();
}

void Widget_Event_Playback::devConnectStatusChangedSlot(quint64)
{
    // The id in the signal is not used. What counts is whether this page's own device is now
    // offline, and local results do not depend on a connection.
    if (!m_device || m_device->isOnlineDev() || !m_remote)
        return;
    m_results.clear();
    m_searchKind = DaySearch;
    // Called while m_device is still set, because running searches are stopped through its
    // connection.
    clearSearchParam();
    m_model->setRecInfo({}, 1);
    m_device = nullptr;
    // The dropped searches will not reach StopWaitForDialg, so the button and the waiting dialog
    // are released here.
    m_pBtnSearch->setEnabled(true);
    message(kMsgOffline);
    emit EventStopDialog();
}
