/*
 * Builds the page and carries its requests to one device and the answers back into the table and
 * the calendars. A tag request is posted through the device's HTTP object and the call returns at
 * once; the device's signal later brings the reply to AnalyseTagInfo, which routes it by message
 * type. Rename and delete therefore store the row's index in m_pendingIndex before posting. Month
 * searches run beside this, each with its own heap block telling the analysers what was asked and
 * for which field. connectDevice has to run before a tag request is posted, or its reply reaches
 * nobody.
 */
#include "widget_tag_playback.h"

#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "DeviceIteminfo.h"
#include "KvChannelRightCheck.h"
#include "KvCalendars.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvDevParamWrap.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModel.h"
#include "KvEventPlayBack.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "httpObj.h"
#include "kvBaseLineEdit.h"
#include "kvChannelData.h"
#include "KvTreeView.h"
#include "kvChannelTreePane.h"
#include "kvTreeModel.h"
#include "kvpopupwidget.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int kTagMsgMs = 3000;
// The tree delegate's kind whose check boxes are the tag check states.
constexpr int kTagCheckMode = 2;
constexpr int kTagPaneWidth = 270;
// In seconds, and passed with every request of this page, tag and month requests alike.
constexpr int kTagTimeoutSec = 20;
constexpr int kTagMediaProtocol = 2;
// Used in both directions: requests write their dates in this form and OperateRes parses a tag's
// date with it. askTagName parses the same text with its own literal, so a change has to be made
// in both places.
const char kTagDateFormat[] = "MM/dd/yyyy";
const char kTagTimeFormat[] = "hh:mm:ss";

// Identifiers handed to LoadStringFromID, for labels as well as messages. They are keys into the
// string resources, so the numbers cannot be renumbered here alone.
enum TagTexts {
    kTagNoDevice = 1115,
    kTagUnsupported = 1685,
    kTagNoChannel = 605,
    kTagBadSpan = 473,
    kTagNoTagChannel = 2831,
    kTagNoRight = 180,
    kTagSomeRight = 252,
    kTagOffline = 1720,
    kTagStart = 264,
    kTagEnd = 77,
    kTagKeyword = 1718,
    kTagSearch = 475,
    kTagDeleteQuestion = 1678,
    kTagDeleteTitle = 1268,
};

// The delegate sends these as a plain int through SendOperatesig. OperateRes does nothing for a
// value other than these three.
enum TagOperation { kTagPlay = 5, kTagRename = 6, kTagDelete = 7 };

// What a month request hands back with its answer: the month asked and
// which call of the month search it was. Owned by the request; the HTTP
// client frees it when the request ends without an answer.
struct TagMonthParam {
    // In a second call this is already the month before the shown one. monthDays takes year and
    // month from here, so the marks land in the month that was asked.
    QDate month;
    int callIndex = 1;
    QObject *field = nullptr; // the date field whose calendar gets the marks
};

// Teaches the HTTP client how to free a month block, which it otherwise knows only as an integer.
// The cast has to name the type that searchTagCalendarRecbyMonth allocates.
void registerMonthParamDeleter()
{
    // The static initialiser runs once per process, so several pages register the deleter a single
    // time.
    static const bool registered = [] {
        httpObj::setParamBlockDeleter(widget_tag_playback::kMonthType,
                                      [](long long p) { delete reinterpret_cast<TagMonthParam *>(p); });
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

// ---- helpers -----------------------------------------------------------------------------------

int widget_tag_playback::tagChannelNumber(const QString &channelText, const QJsonValue &chNum)
{
    // A present chNum wins and is already zero-based. A value that is not a JSON number, such as
    // the string "3", becomes 0 through toInt rather than falling back to the text.
    if (!chNum.isUndefined() && !chNum.isNull())
        return chNum.toInt();
    QString digits = channelText;
    // The longer prefix goes first: removing "CH" from "IP_CH12" would leave "IP_12", which no
    // longer matches "IP_CH" and does not parse as a number.
    digits.remove(QStringLiteral("IP_CH"));
    digits.remove(QStringLiteral("CH"));
    bool ok = false;
    const int n = digits.toInt(&ok);
    // The text counts from 1 and the result from 0. The test for n >= 1 keeps "CH0" from becoming
    // -1; it gives 0, as unreadable text does.
    return ok && n >= 1 ? n - 1 : 0;
}

bool widget_tag_playback::replyCounts(const QJsonObject &reply, int status)
{
    // A reply without "result" yields an empty string here and so fails like an explicit error.
    return status == 0 && reply.value(QStringLiteral("result")).toString() == QLatin1String("success");
}

QList<QDate> widget_tag_playback::monthDays(const QJsonObject &reply, const QDate &month)
{
    QList<QDate> out;
    // A missing "data" or "is_has_rec" turns into an empty array, which gives no days instead of
    // an error.
    const QJsonArray days = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("is_has_rec")).toArray();
    for (int i = 0; i < days.size(); ++i) {
        // Element i stands for day i + 1. If the array has 31 entries and the month is a 30-day
        // one, i = 30 gives an invalid date, which the check below drops.
        const QDate d(month.year(), month.month(), i + 1);
        if (days.at(i).toInt() == 1 && d.isValid())
            out << d;
    }
    return out;
}

QPair<QDateTime, QDateTime> widget_tag_playback::playSpan(const QDateTime &tag)
{
    // Each end is cut separately at the tag's own day. A tag at 00:05:00 would start at 23:55:00
    // the day before, so it plays from 00:00:00 to 00:15:00; one at 23:55:00 plays from 23:45:00
    // to 23:59:59.
    QDateTime from = tag.addSecs(-kPlayMarginSeconds);
    if (from.date() != tag.date())
        from = QDateTime(tag.date(), QTime(0, 0, 0));
    QDateTime to = tag.addSecs(kPlayMarginSeconds);
    if (to.date() != tag.date())
        to = QDateTime(tag.date(), QTime(23, 59, 59));
    return {from, to};
}

// ---- form --------------------------------------------------------------------------------------

widget_tag_playback::widget_tag_playback(QWidget *parent) : QWidget(parent)
{
    // Done before anything can post a month request, so the client knows the deleter by the time a
    // block is handed to it.
    registerMonthParamDeleter();
    m_persianMonths = KvDate::isPersianMode();
    auto *outer = new QHBoxLayout(this);
    outer->setSpacing(2);
    outer->setContentsMargins(0, 0, 0, 0);
    auto *left = new QFrame(this);
    left->setObjectName(QStringLiteral("m_pLeftTagFrame"));
    left->setFixedWidth(270);
    auto *pane = new QVBoxLayout(left);
    m_TagFilter = new kvBaseLineEdit(left);
    m_TagFilter->setObjectName(QStringLiteral("m_TagFilter"));
    m_TagFilter->setPlaceholderText(LoadStringFromID(kTagSearch));
    m_TagFilter->setMinimumHeight(35);
    m_TagFilter->setMaximumWidth(kTagPaneWidth);
    m_TagFilter->setClearButtonEnabled(true);
    QAction *find = m_TagFilter->addAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"))),
                                           QLineEdit::TrailingPosition);
    pane->addWidget(m_TagFilter);
    // The last argument receives the proxy between tree and model. Filtering and row toggling both
    // need it together with the view.
    m_pTagTreeView = kvpb::makeChannelTree(left, this, kTagCheckMode, &m_pTagProxy);
    m_pTagTreeView->setObjectName(QStringLiteral("m_pTagTreeView"));
    m_pTagTreeView->setMaximumWidth(kTagPaneWidth);
    m_pTagTreeView->header()->setStretchLastSection(true);
    pane->addWidget(m_pTagTreeView, 1);
    pane->addWidget(new QLabel(LoadStringFromID(kTagStart), left));
    m_pDateStart = new KvDateTimeEdit(left);
    m_pDateStart->setMinimumHeight(35);
    pane->addWidget(m_pDateStart);
    pane->addWidget(new QLabel(LoadStringFromID(kTagEnd), left));
    m_pDateEnd = new KvDateTimeEdit(left);
    m_pDateEnd->setMinimumHeight(35);
    pane->addWidget(m_pDateEnd);
    auto *keywordRow = new QHBoxLayout;
    keywordRow->addWidget(new QLabel(LoadStringFromID(kTagKeyword), left));
    m_pLinekeyword = new kvBaseLineEdit(left);
    m_pLinekeyword->setObjectName(QStringLiteral("m_pLinekeyword"));
    m_pLinekeyword->setMinimumHeight(35);
    keywordRow->addWidget(m_pLinekeyword, 1);
    pane->addLayout(keywordRow);
    m_pBtnSearchTag = new QPushButton(LoadStringFromID(kTagSearch), left);
    m_pBtnSearchTag->setObjectName(QStringLiteral("tablebtn"));
    m_pBtnSearchTag->setIcon(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("playback/SearchBtn"), true,
                                                              QStringLiteral("svg"))));
    m_pBtnSearchTag->setMinimumHeight(35);
    pane->addWidget(m_pBtnSearchTag);
    // The search pane collapses into a side bar.
    auto *dock = new KvDockSideBar(this);
    dock->setWidget(left);
    outer->addWidget(dock);
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tagTableView"));
    m_model = new tagInfoModel(this);
    m_table->setModel(m_model);
    m_delegate = new KvTagdelegate(m_table);
    m_table->setItemDelegate(m_delegate);
    m_table->verticalHeader()->hide();
    m_table->setFocusPolicy(Qt::NoFocus);
    // Every operation acts on one tag.
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(false);
    // Without tracking, move events arrive only while a button is held, and eventFilter could not
    // notice the pointer leaving the rows.
    m_table->setMouseTracking(true);
    m_table->horizontalHeader()->setMouseTracking(true);
    m_table->resizeColumnsToContents();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->viewport()->installEventFilter(this);
    outer->addWidget(m_table, 1);

    const QDate today = QDate::currentDate();
    // The span starts as the whole of today. The fields are filled before monthChanged is
    // connected below, so setting them here does not send month requests.
    m_pDateStart->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_pDateEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    connect(m_pBtnSearchTag, &QPushButton::clicked, this, &widget_tag_playback::searchRecFilesByDay);
    connect(find, &QAction::triggered, this, &widget_tag_playback::FilterTagOrg);
    connect(m_TagFilter, &QLineEdit::textChanged, this, &widget_tag_playback::FilterTagOrg);
    connect(m_pTagTreeView, &QTreeView::doubleClicked, this, &widget_tag_playback::onTagDoubleClicked);
    // A tag check only changes states (one device at a time): the tree
    // repaints when the model says so.
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        connect(tree, &kvTreeModel::UpdataTagPlayView, m_pTagTreeView->viewport(), qOverload<>(&QWidget::update));
    connect(m_delegate, &KvTagdelegate::SendOperatesig, this, &widget_tag_playback::OperateRes);
    // The lambda captures the field by value, so each calendar passes itself on and its marks come
    // back to it. Call index 1 means the month the user sees.
    for (KvDateTimeEdit *field : {m_pDateStart, m_pDateEnd})
        connect(field, &KvDateTimeEdit::monthChanged, this,
                [this, field](QDate date) { searchTagCalendarRecbyMonth(date, field, 1); });
    if (KvEquipmentModel *devices = Model_ServiceLocator::getDevicesModel())
        connect(devices, &KvEquipmentModel::devConnectStatusChange, this,
                &widget_tag_playback::devConnectStatusChangedSlot);
}

// The dialog pointer is static and shared by all pages, so destroying a page closes the running
// dialog whichever page opened it.
widget_tag_playback::~widget_tag_playback() { closePlaybackDialog(); }

void widget_tag_playback::FilterTagOrg() { kvpb::filterChannelTree(m_pTagProxy, m_pTagTreeView, m_TagFilter->text()); }

void widget_tag_playback::onTagDoubleClicked(const QModelIndex &index)
{
    kvpb::toggleTreeRow(m_pTagProxy, m_pTagTreeView, index);
}

void widget_tag_playback::message(int id) const
{
    // Without a message helper the text is dropped silently; callers do not learn of it.
    if (Model_MsgHelper *m = Msg())
        m->setMsg(LoadStringFromID(id), kTagMsgMs);
}

QList<kvChannelData *> widget_tag_playback::checkedChannels() const
{
    // A given source replaces the tree entirely: an empty list from it stays empty and does not
    // fall back to the check boxes.
    if (m_channelSource)
        return m_channelSource();
    QList<kvChannelData *> out;
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
        tree->getTagCList(out);
    return out;
}

// With the tree as source, the device is the tree's own choice, so it can exist while no channel
// is checked. With a given source, it is the device of the first channel that has one, and an
// empty list yields null.
DeviceIteminfo *widget_tag_playback::selectedDevice(const QList<kvChannelData *> &channels) const
{
    if (!m_channelSource)
        if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel())
            return tree->getSelTagDev();
    for (kvChannelData *c : channels)
        if (c && c->getDevice())
            return c->getDevice();
    return nullptr;
}

// Makes the device the one whose tag replies this page hears; null detaches the page. The month
// signals are not touched here, since their answers still have to free their blocks.
void widget_tag_playback::connectDevice(DeviceIteminfo *device)
{
    // A device destroyed in the meantime reads as null through the QPointer, and Qt has dropped
    // its connections itself.
    if (m_device && m_device != device) {
        disconnect(m_device, &DeviceIteminfo::sendSearchTagPlayBack, this, &widget_tag_playback::AnalyseTagInfo);
        disconnect(m_device, &DeviceIteminfo::sendDelTagPlayBack, this, &widget_tag_playback::AnalyseTagInfo);
        disconnect(m_device, &DeviceIteminfo::sendModifyTagName, this, &widget_tag_playback::AnalyseTagInfo);
    }
    m_device = device;
    if (!device)
        return;
    // Every search comes through here, often with the same device. Without the unique flag a
    // second search would connect twice, and one delete reply would then call delTag twice.
    connect(device, &DeviceIteminfo::sendSearchTagPlayBack, this, &widget_tag_playback::AnalyseTagInfo,
            Qt::UniqueConnection);
    connect(device, &DeviceIteminfo::sendDelTagPlayBack, this, &widget_tag_playback::AnalyseTagInfo,
            Qt::UniqueConnection);
    connect(device, &DeviceIteminfo::sendModifyTagName, this, &widget_tag_playback::AnalyseTagInfo,
            Qt::UniqueConnection);
}

// ---- search ------------------------------------------------------------------------------------

void widget_tag_playback::searchRecFilesByDay()
{
    // The checks below run from the device to the channels to the rights, and the first one that
    // fails gives its message and ends the search with the table unchanged.
    const QList<kvChannelData *> checked = checkedChannels();
    DeviceIteminfo *device = selectedDevice(checked);
    if (!device)
        return message(kTagNoDevice);
    if (Model_ServiceLocator::kv_nLoginType == 1 || device->m_realProtocol == kTagMediaProtocol ||
        !device->m_supportRecordTag)
        return message(kTagUnsupported);
    if (checked.isEmpty())
        return message(kTagNoChannel);
    const QDateTime start = m_pDateStart->getDateTime();
    const QDateTime end = m_pDateEnd->getDateTime();
    // The end has to lie at least one millisecond after the start, so equal times are refused too.
    if (start.msecsTo(end) < 1)
        return message(kTagBadSpan);
    QList<kvChannelData *> tagged;
    // Support is asked per channel. Without a parameter wrapper no channel counts as supporting
    // tags, which ends in the message below.
    for (kvChannelData *c : checked)
        if (c && device->m_paramWrap && device->m_paramWrap->isSupportRecordTag(c->getNO()))
            tagged << c;
    if (tagged.isEmpty())
        return message(kTagNoTagChannel);
    QJsonArray names;
    // The playback right is looked at only when getCurUserRight() is non-zero; otherwise every
    // tagged channel goes into the request.
    for (kvChannelData *c : tagged)
        if (!Model_ServiceLocator::getCurUserRight() || kvChannelAllowed(KvCurUserRight::ChannelRight::Playback, c))
            names << device->getBoardChName(int(c->getNO()));
    if (names.isEmpty())
        return message(kTagNoRight);
    // A partial right does not stop the search: with three tagged channels and two allowed, the
    // message appears and the two are searched.
    if (names.size() < tagged.size())
        message(kTagSomeRight);
    // Comes before the post so that the reply finds its slot connected and m_device already names
    // the device the tags belong to.
    connectDevice(device);
    if (!device->m_httpObj)
        return;
    const QJsonObject data{{QStringLiteral("start_date"), KvDate::toString(start.date(), QLatin1String(kTagDateFormat))},
                           {QStringLiteral("end_date"), KvDate::toString(end.date(), QLatin1String(kTagDateFormat))},
                           {QStringLiteral("start_time"), KvTime::toString(start.time(), QLatin1String(kTagTimeFormat))},
                           {QStringLiteral("end_time"), KvTime::toString(end.time(), QLatin1String(kTagTimeFormat))},
                           {QStringLiteral("channel"), names},
                           {QStringLiteral("Keyword"), m_pLinekeyword->text()}};
    device->m_httpObj->postAPI(QStringLiteral("/API/Playback/Tag/Get"),
                               QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}},
                               kSearchType, kTagTimeoutSec, -1);
    // Emitted only once a request is out. AnalyseTagInfo answers it with tagStopDialog, so the
    // early returns above must not emit it.
    emit tagStartDialog();
}

// The shared end of search, rename and delete. The table changes only on a reply that counts; a
// failed one leaves the rows as they were.
void widget_tag_playback::AnalyseTagInfo(int messageType, QJsonObject reply, int status)
{
    if (replyCounts(reply, status)) {
        if (messageType == kSearchType) {
            // A search replaces the list rather than adding to it, so a successful answer without
            // tags empties the table.
            m_tags.clear();
            const QJsonArray all = reply.value(QStringLiteral("data")).toObject().value(QStringLiteral("all_tag_info")).toArray();
            for (int i = 0; i < all.size(); ++i) {
                const QJsonObject t = all.at(i).toObject().value(QStringLiteral("tag_info")).toObject();
                tagDevInfo_ tag;
                tag.tagName = t.value(QStringLiteral("Tag_name")).toString();
                tag.channelName = t.value(QStringLiteral("channel")).toString();
                tag.tagDate = t.value(QStringLiteral("Tag_date")).toString();
                tag.tagTime = t.value(QStringLiteral("Tag_time")).toString();
                tag.labelId = t.value(QStringLiteral("label_id")).toInt();
                tag.recordId = t.value(QStringLiteral("record_id")).toInt();
                tag.chNum = tagChannelNumber(tag.channelName, t.value(QStringLiteral("chNum")));
                // Later operations find the tag's channel through this id and chNum, so it has to
                // be the device that was searched.
                tag.deviceId = m_device ? m_device->deviceId() : 0;
                // The position in the reply, counted from 0. Rename and delete hand this value
                // back to the model through m_pendingIndex.
                tag.tagIndex = i;
                m_tags << tag;
            }
            m_model->setTagInfo(m_tags);
        } else if (messageType == kRenameType) {
            m_model->ModifyTag(m_pendingIndex, m_newName);
        } else if (messageType == kDeleteType) {
            m_model->delTag(m_pendingIndex);
        }
    }
    // Outside the success test, so that a failed request also ends what tagStartDialog began.
    emit tagStopDialog();
}

// ---- month marks -------------------------------------------------------------------------------

void widget_tag_playback::searchTagCalendarRecbyMonth(QDate date, QObject *field, int callIndex)
{
    auto *edit = qobject_cast<KvDateTimeEdit *>(field);
    if (!edit)
        return;
    // Only the first call clears the marks. The second adds an earlier month to the same calendar
    // and would otherwise wipe what the first brought. Clearing comes before the device check, so
    // without a device the calendar ends up unmarked.
    if (callIndex == 1)
        edit->clearAllRecordFlag();
    const QList<kvChannelData *> checked = checkedChannels();
    DeviceIteminfo *device = selectedDevice(checked);
    if (!device || !device->m_httpObj)
        return;
    QJsonArray names;
    for (kvChannelData *c : checked)
        if (c)
            names << device->getBoardChName(int(c->getNO()));
    // For a shown date of 04/15/2024 the second call asks with 03/15/2024. addMonths shortens the
    // day where needed, so 03/31 becomes the last day of February.
    if (callIndex != 1)
        date = date.addMonths(-1);
    // The field decides which analyser is connected. The unique flag keeps repeated month changes
    // from stacking connections.
    if (edit == m_pDateStart)
        connect(device, &DeviceIteminfo::sendGetTagRecordByMonth, this, &widget_tag_playback::AnalyseTagMonthStartDate,
                Qt::UniqueConnection);
    else
        connect(device, &DeviceIteminfo::sendGetTagRecordByMonth, this, &widget_tag_playback::AnalyseTagMonthEndDate,
                Qt::UniqueConnection);
    auto *param = new TagMonthParam{date, callIndex, edit};
    // The set holds only the address. It is entered before posting because monthAnalysis ignores
    // an answer whose block is not listed.
    m_monthParams.insert(param);
    const QJsonObject data{{QStringLiteral("start_date"), KvDate::toString(date, QLatin1String(kTagDateFormat))},
                           {QStringLiteral("channel"), names},
                           {QStringLiteral("search_type"), QStringLiteral("RecordTag")}};
    // The pointer travels as an integer and comes back as the last argument of the analysers. From
    // here the block is freed either by monthAnalysis or by the client's registered deleter.
    device->m_httpObj->postAPIwithParam(
        QStringLiteral("/API/Playback/SearchMonth/Get"),
        QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}}, kMonthType,
        reinterpret_cast<long long>(param), kTagTimeoutSec, -1);
}

void widget_tag_playback::AnalyseTagMonthStartDate(int, QJsonObject reply, int status, qlonglong param)
{
    monthAnalysis(reply, status, param, m_pDateStart);
}

void widget_tag_playback::AnalyseTagMonthEndDate(int, QJsonObject reply, int status, qlonglong param)
{
    monthAnalysis(reply, status, param, m_pDateEnd);
}

void widget_tag_playback::monthAnalysis(const QJsonObject &reply, int status, qlonglong param, KvDateTimeEdit *field)
{
    // Both analysers see every month answer of the device: the one of the
    // field that asked takes the parameter block and frees it, whatever the
    // answer. (The connections stay, so that no asked month goes unfreed.)
    auto *raw = reinterpret_cast<TagMonthParam *>(param);
    // The order matters: membership is tested by address alone, and raw->field is read only after
    // that test has passed. Otherwise the second analyser could read a block the first has just
    // freed.
    if (!raw || !m_monthParams.contains(raw) || raw->field != field)
        return;
    m_monthParams.remove(raw);
    // Takes ownership before the reply is judged, so every return below frees the block.
    std::unique_ptr<TagMonthParam> block(raw);
    if (!replyCounts(reply, status))
        return;
    // Asks for the month before only while the calendar still stands on the date that was asked.
    // The new block carries call index 2, so its answer does not start a third request.
    if (m_persianMonths && block->callIndex == 1 && block->month == field->GetCalendar()->GetCurrentDate())
        searchTagCalendarRecbyMonth(block->month, field, 2);
    for (const QDate &d : monthDays(reply, block->month))
        field->setRecordFlag(d);
}

// ---- operations --------------------------------------------------------------------------------

kvChannelData *widget_tag_playback::channelOf(const tagDevInfo_ &tag) const
{
    QList<kvChannelData *> nodes;
    kvTreeModel *tree = Model_ServiceLocator::getGroupModel();
    if (tree)
        tree->getChsForDev(tag.deviceId, nodes, tag.chNum, kvTreeModel::DeviceGroupChs);
    if (nodes.isEmpty() && m_device && m_device->deviceId() == tag.deviceId)
        m_device->getChsForDev(nodes, tag.chNum);
    return nodes.value(0, nullptr);
}

void widget_tag_playback::OperateRes(int row, int operation)
{
    // The row comes from the delegate as a bare number, so it is checked against the model as it
    // is now.
    if (row < 0 || row >= m_model->rowCount())
        return;
    // A copy, because the dialogs below can let a search reply or a disconnect change the model
    // before the tag is used again.
    const tagDevInfo_ tag = m_model->getCurRowInfo(row);
    kvChannelData *channel = channelOf(tag);
    DeviceIteminfo *device = channel ? channel->getDevice() : nullptr;
    if (!device)
        return;
    if (!device->isOnlineDev())
        return message(kTagOffline);
    // The fields both changes share; each branch copies them and adds its own "operate" value, 1
    // to delete and 2 to rename.
    const QJsonObject base{{QStringLiteral("channel"), QJsonArray{tag.channelName}},
                           {QStringLiteral("label_id"), tag.labelId},
                           {QStringLiteral("record_id"), tag.recordId}};
    if (operation == kTagDelete) {
        Dialog_Base ask(new Widget_ConfirmBox(LoadStringFromID(kTagDeleteQuestion)), LoadStringFromID(kTagDeleteTitle),
                        this, true, 0);
        if (kvwidgets::runDialog(&ask) != ResultConfirmed)
            return;
        m_pendingIndex = tag.tagIndex;
        // Tested after the dialog, since m_device may have become null while it was open:
        // devConnectStatusChangedSlot clears it when the device goes offline.
        if (!m_device || !m_device->m_httpObj)
            return;
        QJsonObject data = base;
        data.insert(QStringLiteral("operate"), 1);
        m_device->m_httpObj->postAPI(QStringLiteral("/API/Playback/Tag/Set"),
                                     QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}},
                                     kDeleteType, kTagTimeoutSec, -1);
        emit tagStartDialog();
    } else if (operation == kTagRename) {
        QString name;
        // Cancelling returns before m_newName and m_pendingIndex are touched.
        if (m_renameAsker ? !m_renameAsker(tag, &name) : !askTagName(this, tag, &name))
            return;
        // Kept until the reply arrives, because the table takes the new name only after the device
        // has accepted it.
        m_newName = name;
        m_pendingIndex = tag.tagIndex;
        if (!m_device || !m_device->m_httpObj)
            return;
        QJsonObject data = base;
        data.insert(QStringLiteral("Tag_name"), name);
        data.insert(QStringLiteral("operate"), 2);
        m_device->m_httpObj->postAPI(QStringLiteral("/API/Playback/Tag/Set"),
                                     QJsonObject{{QStringLiteral("version"), QStringLiteral("1.0")}, {QStringLiteral("data"), data}},
                                     kRenameType, kTagTimeoutSec, -1);
        emit tagStartDialog();
    } else if (operation == kTagPlay) {
        // The tag's moment is put together from the two texts of the search reply, for example
        // "01/31/2024" and "14:05:09".
        const QDateTime t(QDate::fromString(tag.tagDate, QLatin1String(kTagDateFormat)),
                          QTime::fromString(tag.tagTime, QLatin1String(kTagTimeFormat)));
        // This span serves the signal only. playTag gets the bare moment and works out its own
        // span, as that differs between editions.
        const QPair<QDateTime, QDateTime> span = playSpan(t);
        emit playTagSig(channel, t, span.first, span.second);
        playTag(channel, device, row, t);
    }
}

void widget_tag_playback::devConnectStatusChangedSlot(quint64)
{
    // The signal's id is ignored. The page asks its own device instead, so a change on another
    // device, or this one coming online, does nothing.
    if (!m_device || m_device->isOnlineDev())
        return;
    m_tags.clear();
    m_model->setTagInfo({});
    // Cuts off replies still on their way, which would otherwise refill the table or change rows
    // that are gone.
    connectDevice(nullptr);
    message(kTagOffline);
    // Since the pending reply is no longer heard, the waiting state has to be ended here.
    emit tagStopDialog();
}

bool widget_tag_playback::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table->viewport() && (event->type() == QEvent::Leave || event->type() == QEvent::MouseMove)) {
        // Taken from the cursor because a Leave event carries no position.
        const QPoint pos = m_table->viewport()->mapFromGlobal(QCursor::pos());
        if (m_table->indexAt(pos).isValid()) {
            m_hoverReset = false;
        } else {
            // Override cursors form a stack and each restore removes one, so the loop runs until
            // none is left. This covers the whole application, not only cursors set by the table.
            while (QApplication::overrideCursor())
                QApplication::restoreOverrideCursor();
            // Resets the icons once per departure from the rows; further moves over the empty area
            // skip it until a valid row is entered again.
            if (!m_hoverReset) {
                m_hoverReset = true;
                m_model->clearIconState();
            }
        }
    }
    // The event is only observed, so the table still gets it.
    return QWidget::eventFilter(watched, event);
}

void widget_tag_playback::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    static const int kWidths[] = {30, 200, 100, 150, 150, 100, 100};
    constexpr int kFixedSum = 630;
    constexpr int kFixedCount = int(sizeof(kWidths) / sizeof(kWidths[0]));
    const int columns = m_table->model() ? m_table->model()->columnCount() : 0;
    // Runs on every resize, so a column width dragged by the user is set back. A model with seven
    // columns or fewer uses only the listed widths.
    for (int c = 0; c < columns; ++c)
        m_table->setColumnWidth(c, c < kFixedCount ? kWidths[c] : (m_table->width() - kFixedSum) / qMax(1, columns - 4));
}
