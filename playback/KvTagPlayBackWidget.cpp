/*
 * Lists the tags of a device beside a player and plays, renames, deletes or cuts out the one
 * chosen. The constructor builds the widgets, and Init then has to supply the model, the device
 * and the first row. A click in the table reaches OperateResult through the delegate's signal; it
 * either searches the tag's span in the player or asks the operator and posts a request. The
 * device's answers come back to AnalyDelTag and AnalyModify, which end the waiting dialog that
 * post started. Playing and downloading share the current row and spanOf.
 */
#include "KvTagPlayBackWidget.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvDialogRunner.h"
#include "KvEventPlayBack.h"
#include "KvTagWidget.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Playback_DownloadRecord_Cut.h"
#include "Widget_Playback_Fisheye.h"
#include "httpObj.h"
#include "kvChannelData.h"
#include "kvPlaybackBackup.h"
#include "kvPlaybackCommon.h"
#include "kvPlaybackWindowRules.h"
#include "kvTreeEnv.h"
#include "kvTreeModel.h"
#include "kvWaitingDialog.h"
#include "tagInfoModel.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>

namespace kvpb_tagpage {

constexpr int kTagTimeoutSec = 20;
constexpr int kWaitSeconds = 60;
constexpr int kTagMessageMs = 3000;
constexpr int kMsgNoFiles = 623;
constexpr int kRenameTitle = 1677;
constexpr int kDeleteQuestion = 1678;
constexpr int kDeleteTitle = 1268;
constexpr int kDownloadTitle = 72;
constexpr int kPlayTip = 190;
constexpr int kPreText = 2584;
constexpr int kPostText = 2585;
constexpr int kDefaultSpanSeconds = 30;
constexpr double kWaitXDivisor = 1.3;
const char *const kTagPathText = "/API/Playback/Tag/Set";

// One entry of the time boxes: the label shown and the seconds stored as the item's data. The span
// is computed from the data, so a label can change without effect on it.
struct SpanChoice {
    const char *text;
    int seconds;
};
const SpanChoice kSpanChoices[] = {{"5s", 5},    {"10s", 10},   {"30s", 30},   {"1Min", 60},
                                   {"2Min", 120}, {"5Min", 300}, {"10Min", 600}};

void fillSpans(KvXPComboBox *box)
{
    box->clear();
    for (const SpanChoice &c : kSpanChoices)
        box->addItem(QLatin1String(c.text), c.seconds);
    // The default has to be one of the table's values. findData returns -1 for a missing one,
    // which would leave the box without a selection and the span with 0 seconds on that side.
    box->setCurrentIndex(box->findData(kDefaultSpanSeconds));
}

} // namespace kvpb_tagpage

KvTagPlayBackWidget::KvTagPlayBackWidget(QWidget *parent) : Widget_DialogBase(parent)
{
    using namespace kvpb_tagpage;
    setObjectName(QStringLiteral("KvTagPlayBackWidget"));
    setWindowTitle(QStringLiteral("Form"));
    resize(1106, 644);
    auto *outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout_2"));
    auto *grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    m_table = new QTableView(this);
    m_table->setObjectName(QStringLiteral("tableView"));
    grid->addWidget(m_table, 0, 0, 1, 2);
    auto *preLabel = new QLabel(this);
    preLabel->setObjectName(QStringLiteral("label"));
    m_pre = new KvXPComboBox(this);
    m_pre->setObjectName(QStringLiteral("Precombox"));
    m_pre->setMinimumHeight(35);
    grid->addWidget(preLabel, 1, 0);
    grid->addWidget(m_pre, 1, 1);
    auto *postLabel = new QLabel(this);
    postLabel->setObjectName(QStringLiteral("label_2"));
    m_post = new KvXPComboBox(this);
    m_post->setObjectName(QStringLiteral("Postcombox"));
    m_post->setMinimumHeight(35);
    grid->addWidget(postLabel, 2, 0);
    grid->addWidget(m_post, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->setObjectName(QStringLiteral("horizontalLayout"));
    m_play = new KvClientSvgPushBtn(this);
    m_play->setObjectName(QStringLiteral("m_PlayRecordbtn"));
    m_play->setFixedSize(25, 25);
    m_play->setIconSize(QSize(20, 20));
    m_play->setToolTip(LoadStringFromID(kPlayTip));
    buttons->addWidget(m_play);
    grid->addLayout(buttons, 3, 0, 1, 2);
    m_player = new Widget_Playback_Fisheye(this, Widget_Playback_Fisheye::TagPane);
    m_player->setObjectName(QStringLiteral("widget"));
    outer->addLayout(grid, 3);
    outer->addWidget(m_player, 7);
    m_player->setType(Widget_Playback_Fisheye::FacePlayback);
    m_player->RemoveTagBtn();
    preLabel->setText(LoadStringFromID(kPreText));
    postLabel->setText(LoadStringFromID(kPostText));
    fillSpans(m_pre);
    fillSpans(m_post);
    // Forwarded signal to signal until disConnectSuccessSig cuts this connection.
    connect(m_player, &Widget_Playback_Fisheye::getRecSuccess, this, &KvTagPlayBackWidget::sendRecSuccess);
    connect(m_play, &QPushButton::clicked, this, &KvTagPlayBackWidget::resetPlayVideo);
    connect(m_player, &Widget_Playback_Fisheye::sendDownloadSig, this, &KvTagPlayBackWidget::downLoadVideo);
}

void KvTagPlayBackWidget::Init(tagInfoModel *model, DeviceIteminfo *device, int row)
{
    using namespace kvpb_tagpage;
    // A new tag list starts again with 30 seconds before and after, whatever was chosen earlier.
    fillSpans(m_pre);
    fillSpans(m_post);
    m_play->LoadImagePath(ResFun::GetPngResUrlByName(QStringLiteral("playback/TagPlay"), true, QStringLiteral("svg")),
                          QString(), 4, 2);
    m_model = model;
    m_device = device;
    m_delegate = new KvTagdelegate(this);
    m_table->setModel(model);
    m_table->setItemDelegate(m_delegate);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setMouseTracking(true);
    m_table->setMouseTracking(true);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(false);
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_table->horizontalHeader()->setStretchLastSection(true);
    // Mouse events of an item view arrive at its viewport, so the filter sits there and not on the
    // table.
    m_table->viewport()->installEventFilter(this);
    // Selecting the given row lets the play button start with that tag.
    if (model)
        m_table->setCurrentIndex(model->index(row, 0));
    m_curRow = row;
    if (device) {
        // The unique connections keep a second Init with the same device from handling one answer
        // twice.
        connect(device, &DeviceIteminfo::sendDelTagPlayBack, this, &KvTagPlayBackWidget::AnalyDelTag,
                Qt::UniqueConnection);
        connect(device, &DeviceIteminfo::sendModifyTagName, this, &KvTagPlayBackWidget::AnalyModify,
                Qt::UniqueConnection);
    }
    connect(m_delegate, &KvTagdelegate::SendOperatesig, this, &KvTagPlayBackWidget::OperateResult);
}

void KvTagPlayBackWidget::SetSearchCondition(kvChannelData *channel, const QDateTime &begin, const QDateTime &end)
{
    // The player gets the same two times for its tag display and for the search, so both cover one
    // span.
    m_player->setTagCurTime(begin, end);
    m_player->searchRecFile(channel, 0, begin, end, Widget_Playback_Fisheye::kMainStreamChoice);
    m_player->SetDisableLayout();
}

void KvTagPlayBackWidget::disConnectSuccessSig()
{
    disconnect(m_player, &Widget_Playback_Fisheye::getRecSuccess, this, &KvTagPlayBackWidget::sendRecSuccess);
}

bool KvTagPlayBackWidget::spanOf(const tagDevInfo_ &tag, QDateTime &begin, QDateTime &end) const
{
    // With 30s before and 1Min after, a tag at 10:00:00 gives 09:59:30 to 10:01:00. If date and
    // time do not form a valid moment, false is returned and begin and end are left as they were.
    const QDateTime moment = kvpbwin::tagMoment(tag.tagDate, tag.tagTime);
    if (!moment.isValid())
        return false;
    begin = moment.addSecs(-m_pre->currentData().toInt());
    end = moment.addSecs(m_post->currentData().toInt());
    return true;
}

kvChannelData *KvTagPlayBackWidget::channelOf(const tagDevInfo_ &tag) const
{
    DeviceIteminfo *d = kvTreeEnv::instance()->deviceById(tag.deviceId);
    if (!d)
        return nullptr;
    // An account login keeps the channels in the device tree; only a direct
    // device login lists them on the device.
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel()) {
        QList<kvChannelData *> found;
        // Asks for this one channel number on the device, so the first entry found is taken.
        tree->getChsForDev(d->deviceId(), found, tag.chNum, kvTreeModel::DeviceGroupChs);
        if (!found.isEmpty())
            return found.first();
    }
    // Reached without a tree, or when the tree knows no such channel. A null result tells the
    // caller that the tag's channel is not available.
    for (kvChannelData *c : qAsConst(d->m_channels))
        if (c && c->getNO() == quint64(tag.chNum))
            return c;
    return nullptr;
}

void KvTagPlayBackWidget::playTag(const tagDevInfo_ &tag, kvChannelData *channel)
{
    // downLoadVideo uses m_curRow as a model row, so tagIndex has to be the row the tag has in the
    // model.
    m_curRow = tag.tagIndex;
    // The player is reset before the span is checked, so a tag with an unreadable time does not
    // leave the previous tag's recording in place.
    m_player->ResetAllRocord();
    QDateTime begin;
    QDateTime end;
    if (spanOf(tag, begin, end))
        SetSearchCondition(channel, begin, end);
}

void KvTagPlayBackWidget::post(const tagDevInfo_ &tag, const QString &name, int messageType)
{
    using namespace kvpb_tagpage;
    if (!m_device || !m_device->m_httpObj)
        return;
    // A request that did not go out gets no answer to end a busy dialog.
    if (!m_device->m_httpObj->postAPI(QLatin1String(kTagPathText),
                                      kvpbwin::tagEditRequest(tag.channelName, tag.labelId, tag.recordId, name),
                                      messageType, kTagTimeoutSec))
        return;
    // Started after the request went out, and ended by the answer. At 1106 by 644 the offset is
    // 850 across (1106 / 1.3, cut to a whole number) and 322 down.
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog()) {
        const QPoint at = mapToGlobal(pos()) + QPoint(int(width() / kWaitXDivisor), height() / 2);
        wait->startWaitForDialg(at.x(), at.y(), kWaitSeconds);
    }
}

void KvTagPlayBackWidget::OperateResult(int row, int column)
{
    using namespace kvpb_tagpage;
    if (!m_model || row < 0 || row >= m_model->rowCount())
        return;
    // A copy is taken because the dialogs below run an event loop, during which the model's rows
    // may change.
    const tagDevInfo_ tag = m_model->getCurRowInfo(row);
    kvChannelData *channel = channelOf(tag);
    if (!channel)
        return;
    // This widget may be destroyed while a dialog runs. The pointer is then null, and the code
    // returns before it touches a member.
    QPointer<KvTagPlayBackWidget> self(this);
    if (column == kColPlay) {
        playTag(tag, channel);
    } else if (column == kColRename) {
        auto *editor = new KvTagWidget;
        // The tag's date is stored month first; it is parsed with that fixed format and shown in
        // the display format.
        const QDate date = QDate::fromString(tag.tagDate, QStringLiteral("MM/dd/yyyy"));
        editor->SetInitChnNameTime(tag.channelName,
                                   QStringLiteral("%1 %2").arg(KvDate::display(date, KvDate::DisplayDateFormat(0)),
                                                               tag.tagTime),
                                   tag.tagName);
        Dialog_Base dialog(editor, LoadStringFromID(kRenameTitle), this);
        dialog.raise();
        dialog.activateWindow();
        // The new name is read from the editor after the dialog has ended, so the editor needs a
        // guard of its own.
        QPointer<KvTagWidget> guard(editor);
        if (kvwidgets::runDialog(&dialog) != ResultConfirmed || !self || !guard)
            return;
        m_newName = guard->getTagName();
        m_curRow = tag.tagIndex;
        // Sent before the request, so that a receiver already has the name and row when the device
        // answers.
        emit sendModify(m_newName, m_curRow);
        post(tag, m_newName, kRenameMessageType);
    } else if (column == kColDelete) {
        auto *box = new Widget_ConfirmBox(LoadStringFromID(kDeleteQuestion), nullptr, false, QString(),
                                          Widget_ConfirmBox::kNoCountDown);
        Dialog_Base dialog(box, LoadStringFromID(kDeleteTitle), this);
        if (kvwidgets::runDialog(&dialog) != ResultConfirmed || !self)
            return;
        m_curRow = tag.tagIndex;
        emit sendModify(tag.tagName, m_curRow);
        // A delete uses the same request as a rename, with an empty name. The message type sets
        // the two answers apart.
        post(tag, QString(), kDeleteMessageType);
    }
}

void KvTagPlayBackWidget::AnalyDelTag(int, QJsonObject, int)
{
    // The result code is not looked at: an answer of either outcome resets the player and ends the
    // busy dialog.
    m_player->ResetAllRocord();
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->stopWaitForDialg();
}

void KvTagPlayBackWidget::AnalyModify(int index, QJsonObject obj, int res) { AnalyDelTag(index, obj, res); }

void KvTagPlayBackWidget::resetPlayVideo()
{
    if (!m_model || m_model->rowCount() == 0) {
        m_player->ResetAllRocord();
        return;
    }
    const QModelIndex current = m_table->currentIndex();
    // Goes the same way as a click in the play column. Without a current row the first one is
    // played, which exists because an empty model has returned above.
    OperateResult(current.isValid() ? current.row() : 0, kColPlay);
}

void KvTagPlayBackWidget::downLoadVideo()
{
    using namespace kvpb_tagpage;
    QList<_recfile_info_t> *files = m_player->getAllRecFiles();
    if (!files || files->isEmpty())
        Msg()->setMsg(LoadStringFromID(kMsgNoFiles), kTagMessageMs);
    if (!m_model || m_curRow < 0 || m_curRow >= m_model->rowCount())
        return;
    // The row last played or edited counts here, not the table's present selection.
    const tagDevInfo_ tag = m_model->getCurRowInfo(m_curRow);
    kvChannelData *channel = channelOf(tag);
    QDateTime begin;
    QDateTime end;
    // The span is computed anew from the boxes, so a time chosen after playing changes what is
    // cut.
    if (!spanOf(tag, begin, end))
        return;
    KvDownload_Cut cut;
    const QString format = QLatin1String(kvpb::kDateTimeFormat);
    cut.begin = kvplaybackbackup::pack(Model_ServiceLocator::getDateTime(KvDateTime::toString(begin, format)));
    cut.end = kvplaybackbackup::pack(Model_ServiceLocator::getDateTime(KvDateTime::toString(end, format)));
    cut.channel = channel;
    // The player may return no list at all, in which case the cut keeps its empty file list.
    if (files)
        cut.files = kvplaybackbackup::toBackupRecords(*files);
    cut.streamType = m_player->StringToInt();
    auto *window = new Widget_Playback_DownloadRecord_Cut(begin.time(), end.time());
    window->SetCutInfo(cut, 0);
    // The window has no parent and no dialog holds it yet, so this early return and the next one
    // have to delete it.
    if (window->cuts().isEmpty()) {
        delete window;
        return;
    }
    if (window->InitDownloadWnd(true) <= 0) {
        delete window;
        Msg()->setMsg(LoadStringFromID(kMsgNoFiles), kTagMessageMs);
        return;
    }
    // The window may be gone once the dialog has run, so its file map and encryption choice are
    // read through the guard.
    QPointer<Widget_Playback_DownloadRecord_Cut> guard(window);
    Dialog_Base dialog(window, LoadStringFromID(kDownloadTitle), this);
    if (kvwidgets::runDialog(&dialog) == ResultAccepted && guard)
        emit SendBackupByTimeSig(guard->m_mapDownloadFile, guard->isNeedEncry());
}

bool KvTagPlayBackWidget::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (watched == m_table->viewport() && m_model &&
        (type == QEvent::MouseMove || type == QEvent::Leave || type == QEvent::Show)) {
        // Taken from the cursor and not from the event, because Leave and Show carry no mouse
        // position.
        const QPoint at = m_table->viewport()->mapFromGlobal(QCursor::pos());
        if (m_table->indexAt(at).isValid()) {
            m_outsideRows = false;
        } else {
            // Qt ignores this call when no override cursor is set, so it may run on each move
            // outside the rows.
            QApplication::restoreOverrideCursor();
            // Clears the icons once on leaving the rows, not again for each further move. Entering
            // a row arms it again.
            if (!m_outsideRows) {
                m_outsideRows = true;
                m_model->clearIconState();
            }
        }
    }
    return Widget_DialogBase::eventFilter(watched, event);
}
