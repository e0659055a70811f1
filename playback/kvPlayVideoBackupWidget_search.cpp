// The record search of the backup page: the left pane with its date edits,
// the channel boxes of a direct device login, month searches that mark the
// days with recordings and day searches whose answers, clipped to the
// searched span and coloured, become the rows of the backup ruler.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvAppSettings.h"
#include "KvCalendars.h"
#include "KvChannelRightCheck.h"
#include "KvCustomEvent.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvDevParamWrap.h"
#include "KvPlayBackModelDelege.h"
#include "KvTreeView.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvTreeModelProxy.h"
#include "Model_ServiceLocator.h"
#include "Widget_Playback_Option.h"
#include "devBase.h"
#include "kvBackupCalc.h"
#include "kvChannelData.h"
#include "kvDevLoginBoxes.h"
#include "kvDownloadDialogs.h"
#include "kvPlayVideoBackupWidget.h"
#include "kvPlaybackCommon.h"
#include "kvRecordBars.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"
#include "kvVideoTimeControl.h"

#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

constexpr int kSearchPaneWidth = 270;
constexpr int kSearchRowHeight = 35;
constexpr int kSearchIconSize = 20;
constexpr int kTextBegin = 264;
constexpr int kTextEnd = 77;
constexpr int kTextSearch = 475;
constexpr int kTextSearchConfig = 763;
constexpr int kMsgNoChannel = 1115;
constexpr int kMsgOffline = 1720;
constexpr int kMsgNoAuthority = 180;
constexpr int kMsgSomeRefused = 252;
constexpr int kMsgBadSpan = 473;
constexpr int kMsgTooManyBoxes = 282;
constexpr int kMsgRelayMainStream = 1338;
constexpr int kSimpleOptionUiType = 3;
constexpr int kMaxCheckedBoxes = 4;
constexpr int kDaySearch = 1;
constexpr int kMonthSearch = 0;
constexpr int kDirectLogin = 1;
constexpr int kFilterPlaceholder = 475;
constexpr int kBackupTreeKind = 5;
constexpr int kChannelItem = 4;
constexpr int kNoItem = 9;
// A record's time text holds two stamps of 19 characters with three characters between them: begin
// takes positions 0 to 18, end starts at 22. onDayAnswer cuts the text by these two numbers.
constexpr int kTimeTextLength = 19;
constexpr int kEndTextOffset = 22;
constexpr int kMaxNewTypes = 4;
constexpr int kMediaProtocol = 2;
constexpr uint kPersianLanguage = 0x200000;
// All 32 bits set, 2^32 - 1. The value does not fit a signed int, while a double holds it exactly,
// so the JSON request carries it unchanged.
constexpr double kAllRecordTypes = 4294967295.0;
constexpr char kMainStream[] = "main stream";

void searchNotice(int id) { kvdownloaddlg::notice(LoadStringFromID(id)); }

QDateTime startOfDay(const QDate &d) { return QDateTime(d, QTime(0, 0, 0)); }

} // namespace

// Builds the pane from top to bottom and wires it last. The date edits get today's span before
// their signals are connected, so the initial values start no month search. The layout has to
// exist before the channel part is added, because both variants insert themselves at its top.
QWidget *kvPlayVideoBackupWidget::buildSearchPane()
{
    m_bPersianCalendar = KvAppSettings::instance() &&
                         KvAppSettings::instance()->function_customize_LanguageCurrent.value() == kPersianLanguage;
    m_pLeftFrame = new QFrame(this);
    m_pLeftFrame->setObjectName(QStringLiteral("m_pLeftFrame"));
    m_pLeftFrame->setFixedWidth(kSearchPaneWidth);
    m_leftLayout = new QVBoxLayout(m_pLeftFrame);
    m_leftLayout->setSpacing(6);
    m_leftLayout->setContentsMargins(0, 0, 0, 0);
    auto *beginLabel = new QLabel(LoadStringFromID(kTextBegin), m_pLeftFrame);
    auto *endLabel = new QLabel(LoadStringFromID(kTextEnd), m_pLeftFrame);
    m_pDateStart = new KvDateTimeEdit(m_pLeftFrame);
    m_pDateStart->setObjectName(QStringLiteral("m_pDateStart"));
    m_pDateEnd = new KvDateTimeEdit(m_pLeftFrame);
    m_pDateEnd->setObjectName(QStringLiteral("m_pDateEnd"));
    const QDate today = QDate::currentDate();
    m_pDateStart->setDateTime(startOfDay(today));
    m_pDateEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    // One recorder model of a direct login brings its own record type list.
    if (Model_ServiceLocator::kv_nLoginType == kDirectLogin)
        if (DeviceIteminfo *dev = Model_ServiceLocator::getDevForDevLogin())
            m_bSimpleOption = dev->m_paramWrap && dev->m_paramWrap->getDevUIType() == kSimpleOptionUiType;
    // Exactly one option widget is made, and both kinds are used through the same pointer. It has
    // to exist before a search runs, since the month and day requests read their stream type from
    // it.
    if (m_bSimpleOption)
        m_pSearchOption = new Widget_Playback_Optionl(this);
    else
        m_pSearchOption = new Widget_Playback_Option(this);
    m_pSearchOption->setRecordType(5);
    m_pSearchOption->hide();
    // The options row: its label, and a filter button styled as the page's
    // table buttons; the search button below it likewise.
    m_pSearchConfigLab = new QLabel(LoadStringFromID(kTextSearchConfig), m_pLeftFrame);
    m_pSearchConfigLab->setObjectName(QStringLiteral("m_pSearchConfigLab"));
    m_pBtnSearchConfig = new QPushButton(m_pLeftFrame);
    m_pBtnSearchConfig->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnSearchConfig->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("playback/FilterBtn"), true,
                                                                 QStringLiteral("svg"))));
    m_pBtnSearch = new QPushButton(LoadStringFromID(kTextSearch), m_pLeftFrame);
    m_pBtnSearch->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnSearch->setIcon(
        QIcon(ResFun::GetPngResUrlByName(QStringLiteral("playback/SearchBtn"), true, QStringLiteral("svg"))));
    for (QPushButton *b : {m_pBtnSearchConfig, m_pBtnSearch})
        b->setIconSize(QSize(kSearchIconSize, kSearchIconSize));
    for (QWidget *w : {static_cast<QWidget *>(m_pDateStart), static_cast<QWidget *>(m_pDateEnd),
                       static_cast<QWidget *>(m_pBtnSearchConfig), static_cast<QWidget *>(m_pBtnSearch)})
        w->setMinimumHeight(kSearchRowHeight);
    m_leftLayout->addWidget(beginLabel);
    m_leftLayout->addWidget(m_pDateStart);
    m_leftLayout->addWidget(endLabel);
    m_leftLayout->addWidget(m_pDateEnd);
    auto *optionsRow = new QHBoxLayout;
    optionsRow->addWidget(m_pSearchConfigLab, 1);
    optionsRow->addWidget(m_pBtnSearchConfig);
    m_leftLayout->addLayout(optionsRow);
    m_leftLayout->addWidget(m_pBtnSearch);
    m_leftLayout->addStretch(1);
    connect(m_pBtnSearch, &QPushButton::clicked, this, &kvPlayVideoBackupWidget::searchRecFilesByDay);
    // Places the options to the right of the filter button, with their lower edge 85 pixels below
    // the button's top. With the button at (250, 400), 40 wide, and options 300 high, they move to
    // (297, 185) and end at 485.
    connect(m_pBtnSearchConfig, &QPushButton::clicked, this, [this] {
        const QPoint p = m_pLeftFrame->mapToGlobal(m_pBtnSearchConfig->pos());
        m_pSearchOption->move(p.x() + m_pBtnSearchConfig->width() + 7, p.y() - m_pSearchOption->height() + 85);
        m_pSearchOption->show();
    });
    for (KvDateTimeEdit *e : {m_pDateStart, m_pDateEnd})
        connect(e, &KvDateTimeEdit::monthChanged, this, [this, e](QDate month) {
            // Remembers which edit asked before the search starts: searchRecFilesByMonth clears
            // the marks of that edit, and StopWaitForDialg later puts the new marks on the same
            // one.
            m_bMonthFromStart = e == m_pDateStart;
            searchRecFilesByMonth(month);
        });
    // A direct login gets check boxes and no tree, so the filter, tree and proxy pointers stay
    // null in that mode. Slots that use them have to allow for this.
    if (Model_ServiceLocator::kv_nLoginType == kDirectLogin)
        addDevLoginChannels();
    else
        buildChannelTree();
    return m_pLeftFrame;
}

// Sets up the filter edit and the tree over the shared group model. The page's own proxy sits
// between them, so filtering here leaves the source model as it is.
void kvPlayVideoBackupWidget::buildChannelTree()
{
    m_fiterChannel = new kvBaseLineEdit(m_pLeftFrame);
    m_fiterChannel->setObjectName(QStringLiteral("m_fiterChannel"));
    m_fiterChannel->setMinimumHeight(kSearchRowHeight);
    m_fiterChannel->setPlaceholderText(LoadStringFromID(kFilterPlaceholder));
    m_fiterChannel->setClearButtonEnabled(true);
    QAction *find = m_fiterChannel->addAction(
        QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"), true, QStringLiteral("svg"))),
        QLineEdit::TrailingPosition);
    connect(find, &QAction::triggered, this, &kvPlayVideoBackupWidget::FilterOrg);
    connect(m_fiterChannel, &QLineEdit::textChanged, this, &kvPlayVideoBackupWidget::FilterOrg);
    m_pTreeView = new KvTreeView(m_pLeftFrame);
    m_pTreeView->setObjectName(QStringLiteral("m_pTreeView"));
    m_pTreeView->setFocusPolicy(Qt::NoFocus);
    m_pTreeView->setIconSize(QSize(24, 24));
    m_pTreeView->setChannelDragEnabled(true);
    m_pTreeView->setDeviceDragEnabled(true);
    m_pTreeView->setMouseTracking(true);
    m_pTreeView->header()->hide();
    m_pTreeView->header()->setStretchLastSection(true);
    m_pProxyModel = new kvTreeModelProxy(true, this);
    m_pProxyModel->setDynamicSortFilter(true);
    m_pProxyModel->setRexType(kvTreeModelProxy::rexCommonChannels);
    kvTreeModel *model = Model_ServiceLocator::getGroupModel();
    // Without a group model the proxy keeps no source and the tree is simply empty; the repaint
    // connection further down is then left out too.
    if (model)
        m_pProxyModel->setSourceModel(model);
    m_pTreeView->setModel(m_pProxyModel);
    m_pTreeView->setProxyModel(m_pProxyModel);
    auto *delegate = new KvPlayBackModelDelege(kBackupTreeKind, m_pTreeView);
    delegate->setProxyModel(m_pProxyModel);
    m_pTreeView->setItemDelegate(delegate);
    m_pTreeView->expandAll();
    connect(m_pTreeView, &QTreeView::doubleClicked, this, &kvPlayVideoBackupWidget::onTreeViewDoubleClicked);
    // A backup check changes states only (up to four channels of one
    // device): the tree repaints when the model says so.
    if (model)
        connect(model, &kvTreeModel::UpdataBackupView, m_pTreeView->viewport(), qOverload<>(&QWidget::update));
    // Inserting at 0 and 1 pushes the date edits and buttons, already in the layout, below the
    // filter and the tree.
    m_leftLayout->insertWidget(0, m_fiterChannel);
    m_leftLayout->insertWidget(1, m_pTreeView, 1);
}

// The typed text is matched literally and without regard to case, so a dot or an asterisk in a
// channel name needs no escaping. The tree is expanded again afterwards, so that matches under
// collapsed nodes can be seen.
void kvPlayVideoBackupWidget::FilterOrg()
{
    if (!m_pProxyModel)
        return;
    m_pProxyModel->setRegExp(QRegExp(m_fiterChannel->text(), Qt::CaseInsensitive, QRegExp::FixedString));
    m_pProxyModel->update();
    m_pTreeView->expandAll();
}

// Toggles a row between open and closed, except for channels and rows of no known type.
void kvPlayVideoBackupWidget::onTreeViewDoubleClicked(const QModelIndex &index)
{
    if (!index.isValid() || !m_pProxyModel)
        return;
    auto *model = qobject_cast<kvTreeModel *>(m_pProxyModel->sourceModel());
    // The view's index belongs to the proxy and has to be mapped before the source model can read
    // it. If the source is missing or of another class, the type falls back to kNoItem and the
    // click does nothing.
    const int type = model ? model->objectTypeFromIndex(m_pProxyModel->mapToSource(index)) : kNoItem;
    if (type == kChannelItem || type == kNoItem)
        return;
    m_pTreeView->setExpanded(index, !m_pTreeView->isExpanded(index));
}

// ---- channels -------------------------------------------------------------------------------------

void kvPlayVideoBackupWidget::addDevLoginChannels(DeviceIteminfo *device)
{
    m_pLoginDevice = device ? device : Model_ServiceLocator::getDevForDevLogin();
    // With no device the mode flag stays false, so a later call can still build the boxes. Once
    // they are built, a further call adds no second scroll area.
    if (!m_pLoginDevice || m_bDevLoginMode)
        return;
    m_bDevLoginMode = true;
    QScrollArea *scroll =
        kvpb::buildChannelBoxes(m_pLoginDevice, m_channelBoxes, [this](QCheckBox *box) { devChStateChange(box); });
    m_leftLayout->insertWidget(0, scroll, 1);
    m_leftLayout->setSpacing(10);
}

QList<kvChannelData *> kvPlayVideoBackupWidget::getDevLoginCkChannel() const
{
    return kvpb::checkedBoxChannels(m_pLoginDevice, m_channelBoxes);
}

// The box helper gets the limit of four checked boxes and the role to work with; when it answers
// false, the user is told that too many are checked.
void kvPlayVideoBackupWidget::devChStateChange(QCheckBox *box)
{
    if (!kvpb::applyBoxCheck(m_pLoginDevice, m_channelBoxes, box, kMaxCheckedBoxes, kvTree::BackupPlaybackRole))
        searchNotice(kMsgTooManyBoxes);
}

// Picks the channels in a fixed order: an installed source first, then the boxes of a direct
// login, then the channels checked for backup in the tree. The list is empty when there is no tree
// model, and callers test its entries for null.
QList<kvChannelData *> kvPlayVideoBackupWidget::searchChannels() const
{
    if (m_channelSource)
        return m_channelSource();
    if (m_bDevLoginMode)
        return getDevLoginCkChannel();
    QList<kvChannelData *> out;
    if (kvTreeModel *model = Model_ServiceLocator::getGroupModel())
        model->getBackupChList(out);
    return out;
}

// ---- month searches -------------------------------------------------------------------------------

void kvPlayVideoBackupWidget::searchRecFilesByMonth(QDate month)
{
    // The results and counters of the previous month search are dropped first. The search kind is
    // set here because StopWaitForDialg uses it to decide whether to mark an edit or fill the
    // ruler.
    m_monthRecordDays.clear();
    m_nSearchKind = kMonthSearch;
    m_nSearchCount = 0;
    m_nAnswerCount = 0;
    (m_bMonthFromStart ? m_pDateStart : m_pDateEnd)->clearAllRecordFlag();
    const QList<kvChannelData *> channels = searchChannels();
    // One request covers all the channels and goes out on the connection of the first one's
    // device, so the channels given here have to belong to the same device.
    if (channels.isEmpty() || !channels.first())
        return;
    DeviceIteminfo *device = channels.first()->getDevice();
    if (!device || !device->m_conn)
        return;
    // A call without an argument passes an invalid date; the month shown by the edit in charge is
    // taken instead.
    if (!month.isValid())
        month = (m_bMonthFromStart ? m_pDateStart : m_pDateEnd)->getDateTime().date();
    // Channel numbers travel as one text separated by blanks: channels 1, 3 and 4 become "1 3 4".
    QStringList numbers;
    for (kvChannelData *c : channels)
        if (c)
            numbers << QString::number(c->getNO());
    const QString text = numbers.join(QLatin1Char(' '));
    // A Persian month runs across two Gregorian ones, so that calendar needs a second search for
    // the month before: for May 2024 both 2024-05 and 2024-04 are asked. The second is sent only
    // if the first one started.
    searchMonth(device, text, 1, month);
    if (m_bPersianCalendar && m_nSearchCount > 0)
        searchMonth(device, text, 2, month);
}

// Starts one search for a whole month. Kind 1 asks for the given month, any other kind for the one
// before it; January 2024 becomes December 2023.
void kvPlayVideoBackupWidget::searchMonth(DeviceIteminfo *device, const QString &channels, int kind, QDate month)
{
    if (kind != 1)
        month = month.addMonths(-1);
    // The context comes back with each answer. It keeps the month because an answer carries only
    // the number of a day, and the device id so that the session can be stopped later.
    auto *context = new KvBackupSearch;
    context->month = month;
    context->deviceId = device->deviceId();
    const QJsonObject request{{QStringLiteral("channel"), channels},
                              {QStringLiteral("record type"), kAllRecordTypes},
                              {QStringLiteral("stream type"), m_pSearchOption->getStreamType(device->isSupportSubType())},
                              {QStringLiteral("time"), KvDate::toString(month, QStringLiteral("yyyy-MM"))}};
    void *handle = kvpb::startRecordSearch(device->m_conn, false, request, this, context);
    // A search that did not start leaves nothing behind: its context is freed here and it is not
    // counted. Otherwise the session map takes the context over until clearSearchParam deletes it.
    if (!handle) {
        delete context;
        return;
    }
    ++m_nSearchCount;
    m_searchSessions.insert(context, handle);
}

// ---- day searches ---------------------------------------------------------------------------------

void kvPlayVideoBackupWidget::searchRecFilesByDay()
{
    // Checks all channels before anything of the previous search is touched, so a refused start
    // leaves the ruler and the stored results as they were.
    const QList<kvChannelData *> channels = searchChannels();
    if (channels.isEmpty())
        return searchNotice(kMsgNoChannel);
    QList<kvChannelData *> permitted;
    for (kvChannelData *c : channels) {
        if (!c)
            continue;
        DeviceIteminfo *d = c->getDevice();
        // A single offline device ends the whole search, even when the other channels could be
        // searched.
        if (d && !d->isOnlineDev())
            return searchNotice(kMsgOffline);
        // Without a user right object there is nothing to check against, and the channel is let
        // through.
        if (!Model_ServiceLocator::getCurUserRight() || kvChannelAllowed(KvCurUserRight::ChannelRight::Playback, c))
            permitted << c;
    }
    if (permitted.isEmpty())
        return searchNotice(kMsgNoAuthority);
    if (permitted.size() < channels.size())
        searchNotice(kMsgSomeRefused);
    m_dayResults.clear();
    m_nSearchKind = kDaySearch;
    m_recordDates.clear();
    // Stops sessions still running and sets the counters to zero before new ones start. Otherwise
    // late answers of the old search would be added to the new rows and counted as its end marks.
    clearSearchParam();
    // The button stays disabled while answers are awaited. StopWaitForDialg enables it again, or
    // the end of this method does when no search was started.
    m_pBtnSearch->setEnabled(false);
    bool sent = false;
    // The call stands left of the || on purpose: the other way round, the first success would keep
    // the remaining channels from being searched. The row is the index among the permitted
    // channels, so if A is refused, B gets row 0 and C row 1.
    for (int i = 0; i < permitted.size(); ++i)
        sent = search(permitted[i], i) || sent;
    if (sent)
        emit BackupStartDialog();
    else
        m_pBtnSearch->setEnabled(true);
}

// Starts the day search of one channel for the given ruler row. False means that no session was
// added, so no answer is to be expected for it.
bool kvPlayVideoBackupWidget::search(kvChannelData *channel, int row)
{
    DeviceIteminfo *dev = channel->getDevice();
    if (!dev)
        return false;
    // Refusals noted by an earlier search are forgotten, or StopWaitForDialg would hold back the
    // new rows because of them.
    m_noAuthorityChannels.reset();
    m_bNoAuthority = false;
    if (!dev->m_conn)
        return false;
    const KvAppSettings *settings = KvAppSettings::instance();
    const bool mirad = settings && settings->isMirad;
    const QString stream =
        m_pSearchOption->getStreamType(mirad && Model_ServiceLocator::kv_nLoginType == kDirectLogin &&
                                       dev->isSupportSubType());
    // The relay does not carry a recorder's main stream.
    if (mirad && dev->m_relayMode && stream == QLatin1String(kMainStream)) {
        searchNotice(kMsgRelayMainStream);
        return false;
    }
    const uint recordType = m_pSearchOption->getRecordType(dev->isIPCDevice());
    const QJsonArray recordTypes = m_pSearchOption->getRecordTypeEx().toArray();
    const QJsonArray recordTypeNames = m_pSearchOption->getRecordStringArrType().toArray();
    // The times go to text and back, so the bounds used for clipping the answers are the very ones
    // written in the request, with no finer part that the text does not carry.
    const QString fmt = QLatin1String(kvpb::kDateTimeFormat);
    const QString beginText = KvDateTime::toString(m_pDateStart->getDateTime(), fmt);
    const QString endText = KvDateTime::toString(m_pDateEnd->getDateTime(), fmt);
    const QDateTime begin = QDateTime::fromString(beginText, fmt);
    const QDateTime end = QDateTime::fromString(endText, fmt);
    // The begin has to be strictly earlier: a span whose two ends are equal is refused as well.
    if (!begin.isValid() || !end.isValid() || !(begin < end)) {
        searchNotice(kMsgBadSpan);
        return false;
    }
    m_searchBegin = begin;
    m_searchEnd = end;
    // 0 for the main stream and 1 for any other; the ruler rows take this number as their stream
    // type.
    m_nSubStream = stream != QLatin1String(kMainStream) ? 1 : 0;
    // The chosen types are copied into the context, so changing the options while the search runs
    // does not alter how its answers are stored.
    auto *context = new KvBackupSearch;
    context->row = row;
    context->channelNo = channel->getNO();
    context->deviceId = dev->deviceId();
    context->recordType = recordType;
    context->recordTypes = recordTypes;
    // The names are kept as compact JSON text, such as ["a","b"], and the text stays empty when
    // none are chosen.
    if (!recordTypeNames.isEmpty())
        context->recordTypeNames =
            QString::fromUtf8(QJsonDocument(recordTypeNames).toJson(QJsonDocument::Compact));
    QJsonObject request = kvpb::dayRecordRequest(channel->getNO(), recordType, stream, beginText, endText, recordTypes);
    if (dev->m_paramWrap && dev->m_paramWrap->isNewRecordSearch())
        request.insert(QStringLiteral("detail info"), true);
    // The type names go out only if there are some and the device does not use the media protocol;
    // the numeric type is in the request either way.
    if (dev->httpProtocol() != kMediaProtocol && !recordTypeNames.isEmpty()) {
        request.insert(QStringLiteral("fusion type"), 1);
        request.insert(QStringLiteral("record type arr"), recordTypeNames);
    }
    void *handle = kvpb::startRecordSearch(dev->m_conn, true, request, this, context);
    if (!handle) {
        delete context;
        return false;
    }
    m_searchSessions.insert(context, handle);
    return true;
}

// ---- answers --------------------------------------------------------------------------------------

void kvPlayVideoBackupWidget::customEvent(QEvent *event)
{
    // Answers of both searches arrive here as events, one record, day or end mark at a time. Other
    // event types go on to the base class.
    const int type = int(event->type());
    if (type != kvevent::RecordSearchByDay && type != kvevent::RecordSearchByMonth)
        return QWidget::customEvent(event);
    auto *e = static_cast<QDevDataEvent *>(event);
    // The pointer is only compared with the keys of the map before it is followed, because
    // clearSearchParam may have deleted the context while this event was still waiting in the
    // queue.
    auto *context = static_cast<KvBackupSearch *>(e->user);
    // Answers of searches already stopped are dropped; the context is gone.
    if (!context || !m_searchSessions.contains(context))
        return;
    // Missing data becomes an empty text, which both handlers count as the end of a search.
    const QByteArray text(e->data ? e->data : "");
    if (type == kvevent::RecordSearchByMonth)
        onMonthAnswer(context, text);
    else
        onDayAnswer(context, text);
}

// Collects the days with recordings; they are marked only when the searches have ended.
void kvPlayVideoBackupWidget::onMonthAnswer(KvBackupSearch *context, const QByteArray &text)
{
    const QJsonObject o = QJsonDocument::fromJson(text).object();
    if (o.isEmpty()) {
        // Text that is empty, unreadable or not an object also ends up here. With two searches for
        // a Persian calendar the first end mark only counts and the second finishes.
        // StopWaitForDialg deletes the context, so it must not be used after that call.
        if (++m_nAnswerCount >= m_nSearchCount)
            StopWaitForDialg();
        return;
    }
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("no authority"))
        return searchNotice(kMsgNoAuthority);
    // A missing day reads as 0 and gives an invalid date, as does day 31 in a month of 30 days;
    // such answers are skipped.
    const QDate day(context->month.year(), context->month.month(), o.value(QStringLiteral("day")).toInt());
    if (day.isValid())
        m_monthRecordDays << day;
}

// Turns one answer into a record of its row. The rows gather in m_dayResults and reach the ruler
// together once the last search has ended.
void kvPlayVideoBackupWidget::onDayAnswer(KvBackupSearch *context, const QByteArray &text)
{
    const QJsonDocument doc = QJsonDocument::fromJson(text);
    if (text.isEmpty() || doc.isNull()) {
        // The end is reached when as many end marks have come as there are sessions: with three
        // sessions, at the third. The sessions are all released in that call, the context
        // included, so the method has to return right after it.
        if (++m_nAnswerCount >= m_searchSessions.size())
            StopWaitForDialg();
        return;
    }
    const QJsonObject o = doc.object();
    if (!doc.isObject())
        return;
    if (o.isEmpty()) { // the wrapper's end mark
        if (++m_nAnswerCount >= m_searchSessions.size())
            StopWaitForDialg();
        return;
    }
    // One refusal is enough to set the flag, while the set of channel numbers gathers those to be
    // named in the notice.
    if (o.value(QStringLiteral("status")).toString() == QLatin1String("no authority")) {
        m_bNoAuthority = true;
        kvrecordbars::markChannel(m_noAuthorityChannels, qint64(context->channelNo));
        return;
    }
    // The row's channel: the checked one of that number, or, once it was
    // unchecked while its search ran, the device's own channel of it.
    kvChannelData *channel = nullptr;
    // The device is compared too, because two devices can each have a channel of the same number.
    // The first match is kept.
    for (kvChannelData *c : searchChannels())
        if (!channel && c && c->getNO() == context->channelNo && c->getDevice()
            && c->getDevice()->deviceId() == context->deviceId)
            channel = c;
    // A direct login has its one device at hand; otherwise the id stored in the context finds it,
    // even after its channels were unchecked.
    DeviceIteminfo *device = m_pLoginDevice ? m_pLoginDevice : kvTreeEnv::instance()->deviceById(context->deviceId);
    if (!channel && device) {
        QList<kvChannelData *> found;
        if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
            tree->getChsForDev(device->deviceId(), found, int(context->channelNo), kvTreeModel::DeviceGroupChs);
        if (!found.isEmpty())
            channel = found.first();
    }
    // Last resort, for instance when there is no group model: the device's own channel list is
    // looked through by number. A record whose channel is still not found is dropped.
    if (!channel && device)
        for (kvChannelData *c : qAsConst(device->m_channels))
            if (!channel && c && c->getNO() == context->channelNo)
                channel = c;
    if (!channel)
        return;
    const QString time = o.value(QStringLiteral("time")).toString();
    const QString fmt = QLatin1String(kvpb::kDateTimeFormat);
    QDateTime begin = QDateTime::fromString(time.mid(0, kTimeTextLength), fmt);
    QDateTime end = QDateTime::fromString(time.mid(kEndTextOffset, kTimeTextLength), fmt);
    // Read as a double because a size above 2147483647 does not fit the int of a JSON value.
    quint32 size = quint32(o.value(QStringLiteral("size")).toDouble());
    // Records with unreadable times or rejected by the clipping are left out before anything is
    // stored, so they create no row and mark no day.
    if (!begin.isValid() || !end.isValid() || !kvbackup::clipRecordToSpan(begin, end, size, m_searchBegin, m_searchEnd))
        return;
    _FileDownLoad_info_t record;
    record.begin = begin;
    record.end = end;
    record.size = size;
    record.type = quint32(o.value(QStringLiteral("type")).toDouble());
    const QJsonArray newTypes = o.value(QStringLiteral("New type")).toArray();
    quint32 types[kMaxNewTypes] = {0, 0, 0, 0};
    // At most four extended types are taken; further ones in the answer are ignored.
    for (int i = 0; i < newTypes.size() && i < kMaxNewTypes; ++i)
        record.newType[i] = newTypes[i].toInt();
    for (int i = 0; i < kMaxNewTypes; ++i)
        types[i] = quint32(record.newType[i]);
    const QJsonValue names = o.value(QStringLiteral("record type arr"));
    // The type names decide the colour when the answer has them as an array; only without them do
    // the numeric types count.
    const QColor colour =
        names.isArray()
            ? getRecordFileFillColorString(QString::fromUtf8(QJsonDocument(names.toArray()).toJson(QJsonDocument::Compact)))
            : getRecordFileFillColor(record.type, types);
    record.color = colour.rgba();
    // "rsp" is the wrapper's key of its copy of the record: nothing here
    // reads or frees it.
    auto row = m_dayResults.find(context->row);
    // The first record of a row creates it and sets its channel, index and union flag; later ones
    // only append their file.
    if (row != m_dayResults.end()) {
        row->files << record;
    } else {
        _KvDownloadInfo info;
        info.channel = channel;
        info.index = qint32(o.value(QStringLiteral("index")).toDouble());
        info.unionFlag = o.value(QStringLiteral("union flag")).toInt(0);
        info.streamType = m_nSubStream;
        info.recordType = qint32(context->recordType);
        info.newType = context->recordTypes;
        info.recordTypeArr = context->recordTypeNames;
        // The row spans the whole search, not just its first record.
        info.begin = m_searchBegin;
        info.end = m_searchEnd;
        info.files << record;
        m_dayResults.insert(context->row, info);
    }
    // Both ends are marked, so a record from 23:30 on May 1 to 00:30 on May 2 marks two days. The
    // map keeps each date once and in order, which makes its first key the earliest day.
    m_recordDates.insert(begin.date(), true);
    m_recordDates.insert(end.date(), true);
}

// Ends the wait with whatever has arrived so far; answers that come later find no context and are
// dropped.
void kvPlayVideoBackupWidget::searchTimeOut() { StopWaitForDialg(); }

// The common end of both kinds of search: shows the results, releases the sessions and gives the
// search button back. The results have to be shown first, since the release is followed by the
// signal that ends the wait.
void kvPlayVideoBackupWidget::StopWaitForDialg()
{
    if (m_nSearchKind == kDaySearch) {
        m_Calendar->clearAllRecordFlag();
        m_VideoTimeWidget->ClearTimeInfo();
        // A single refused channel keeps the rows of all channels off the ruler, which has just
        // been emptied, and the notice appears instead. The calendar still marks the days found.
        if (m_bNoAuthority) {
            notifyForNoAuthority();
        } else {
            for (auto it = m_dayResults.cbegin(); it != m_dayResults.cend(); ++it)
                m_VideoTimeWidget->AddRecordInfoList(it.key(), it.value());
        }
        setCurRecordDate();
    } else {
        // The days go to the edit that asked for them, whose old marks were cleared when the
        // search began.
        KvDateTimeEdit *edit = m_bMonthFromStart ? m_pDateStart : m_pDateEnd;
        for (const QDate &d : qAsConst(m_monthRecordDays))
            edit->setRecordFlag(d);
    }
    clearSearchParam();
    m_pBtnSearch->setEnabled(true);
    emit BackupEndDialog();
}

// Stops the sessions first and deletes their contexts afterwards, as a running session still hands
// its context out with its answers.
void kvPlayVideoBackupWidget::clearSearchParam()
{
    for (auto it = m_searchSessions.cbegin(); it != m_searchSessions.cend(); ++it) {
        // The device by its id, not by the channels checked now: a channel
        // unchecked while its search runs still has its session stopped.
        DeviceIteminfo *device = m_pLoginDevice;
        if (!device)
            device = kvTreeEnv::instance()->deviceById(it.key()->deviceId);
        // With the device or its connection gone there is nothing to call, but the context is
        // freed below all the same.
        if (device && device->m_conn && it.value())
            device->m_conn->stopRecordSearch(it.value());
    }
    qDeleteAll(m_searchSessions.keys());
    // The keys now point to deleted contexts, so the map is emptied at once; customEvent relies on
    // it to tell living contexts from dead ones.
    m_searchSessions.clear();
    m_nSearchCount = 0;
    m_nAnswerCount = 0;
}

void kvPlayVideoBackupWidget::setCurRecordDate()
{
    // The calendar marks the days of the month it shows: it turns to the
    // first record day before the days are marked.
    const bool turn = !m_recordDates.isEmpty() && m_recordDates.firstKey().isValid();
    // Without any record day the calendar stays on the month it shows.
    if (turn)
        m_Calendar->setSelectDate(m_recordDates.firstKey());
    for (auto it = m_recordDates.cbegin(); it != m_recordDates.cend(); ++it)
        m_Calendar->setRecordFlag(it.key());
    if (turn)
        m_VideoTimeWidget->TimeToPoint(true, true);
}

// False as well when the settings do not exist yet.
static bool miradEdition() { return KvAppSettings::instance() && KvAppSettings::instance()->isMirad; }

QColor kvPlayVideoBackupWidget::getRecordFileFillColor(unsigned long long type, unsigned int *newTypes)
{
    return kvrecordbars::fillColorByType(type, newTypes, miradEdition(), kvrecordbars::ColorTable::Backup);
}

QColor kvPlayVideoBackupWidget::getRecordFileFillColorString(const QString &names)
{
    return kvrecordbars::fillColorByNames(names, miradEdition(), kvrecordbars::ColorTable::Backup);
}

// Puts the refused channels, listed from the number set, in front of the general refusal text.
QString kvPlayVideoBackupWidget::noAuthorityText() const
{
    return kvrecordbars::channelList(m_noAuthorityChannels) + LoadStringFromID(kMsgNoAuthority);
}

void kvPlayVideoBackupWidget::notifyForNoAuthority() { kvdownloaddlg::notice(noAuthorityText()); }
