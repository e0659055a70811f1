/*
 * Turns the times of a snapshot into a recording search and plays what is found, in two widgets,
 * and asks for format, margins and folder in a dialog. Each widget creates its player in its init
 * step, which therefore runs before the player is laid out and connected. A play request resets
 * the player, works out a span and starts a search, and the answer comes back through the queued
 * getRecSuccess signal. The face widget passes that answer on and starts its first search while
 * being built; the repeat visitor widget waits for a row and locks its table until the answer. The
 * dialog ends through doneRequest, after which its getters read the controls.
 */
#include "KvSnapshotPlaybackPopups.h"

#include "CXmlLanguage.h"
#include "KvAppSettings.h"
#include "DeviceIteminfo.h"
#include "KvClientSvgPushBtn.h"
#include "KvRecordExportForm.h"
#include "KvDate.h"
#include "KvRepeatVisitorsTableModel.h"
#include "KvXPComboBox.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "Widget_Playback_Fisheye.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"

#include "KvDialogsSupport.h"

#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

constexpr int kPopupTextBefore = 2584;
constexpr int kPopupTextAfter = 2585;
constexpr int kPlaybackWindow = 0;
constexpr int kStreamChoice = 1;
constexpr int kRepeatStartBackSec = 10;
constexpr int kRepeatMarginSec = 600;
constexpr int kTagMarginSec = 30;
constexpr int kRepeatPlaybackType = 1;
constexpr int kRepeatChannelKind = 2;
const QString kWallClockFormat = QStringLiteral("yyyy-MM-dd HH:mm:ss");

// The seconds are stored as item data, which the callers later read with currentData().toInt().
// The initial value has to be among the items: otherwise findData gives -1, nothing is selected
// and the margin reads as 0.
void fillSeconds(KvXPComboBox *box, const QList<QPair<QString, int>> &items, int initial)
{
    for (const auto &item : items)
        box->addItem(item.first, item.second);
    box->setCurrentIndex(box->findData(initial));
}

const QList<QPair<QString, int>> &popupSeconds()
{
    static const QList<QPair<QString, int>> items{{"5s", 5},     {"10s", 10},    {"30s", 30},   {"1Min", 60},
                                                  {"2Min", 120}, {"5Min", 300}, {"10Min", 600}};
    return items;
}

QDateTime dayStart(const QDateTime &t) { return QDateTime(t.date(), QTime(0, 0, 0), t.timeSpec()); }
// The day ends at 23:59:59 because the spans built from it are in whole seconds.
QDateTime dayEnd(const QDateTime &t) { return QDateTime(t.date(), QTime(23, 59, 59), t.timeSpec()); }

// The same wall-clock reading as a local date-time, in whole seconds.
QDateTime wallClock(const QDateTime &t)
{
    // The text carries no fraction, so 12:00:05.700 comes back as 12:00:05. Two times within the
    // same second therefore compare equal in plan().
    return KvDate::locale().toDateTime(KvDateTime::toString(t, kWallClockFormat), kWallClockFormat);
}

// The last column of a table stretches over the room the other columns
// leave, but never below `need`: where they leave less, it keeps `need` and
// the table scrolls sideways.
class LastColumnFloor : public QObject {
public:
    // The table is the parent, so the object lives as long as the table and the creator need not
    // keep a pointer to it.
    LastColumnFloor(QTableView *table, int need) : QObject(table), m_table(table), m_need(need)
    {
        // The viewport is watched rather than the table, because its width is what the columns
        // share, and it also changes when a scroll bar appears. The direct call covers the size
        // the table has before the first resize.
        table->viewport()->installEventFilter(this);
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Resize)
            apply();
        return QObject::eventFilter(watched, event);
    }

private:
    void apply()
    {
        QHeaderView *header = m_table->horizontalHeader();
        const int last = header->count() - 1;
        if (last < 0)
            return;
        int others = 0;
        for (int c = 0; c < last; ++c)
            others += header->sectionSize(c);
        // With 210 taken by the other columns and a need of 80, a viewport of 300 leaves 90 and
        // the column stretches. A viewport of 270 leaves 60, so stretching goes off and the column
        // is set to 80.
        const bool room = m_table->viewport()->width() - others >= m_need;
        // Setting a value only where it differs lets this settle: a changed width can show or hide
        // a scroll bar, which resizes the viewport and calls this method again.
        if (header->stretchLastSection() != room)
            header->setStretchLastSection(room);
        // This comes after stretching is switched off, since a stretching last section takes its
        // width from the free room and not from a set size.
        if (!room && header->sectionSize(last) != m_need)
            header->resizeSection(last, m_need);
    }

    QTableView *m_table;
    const int m_need;
};

// One chooser serves all export dialogs of the process. While it is empty, btnOkClicked() asks
// with the ordinary directory dialog.
std::function<QString(QWidget *)> &folderChooser()
{
    static std::function<QString(QWidget *)> chooser;
    return chooser;
}

} // namespace

// ---- the face search page's hit -------------------------------------------------------------

KvFacePlaybackPopWidget::KvFacePlaybackPopWidget(kvChannelData *channel, QDateTime begin, QDateTime end,
                                                 QWidget *parent)
    : QWidget(parent), m_channel(channel), m_begin(std::move(begin)), m_end(std::move(end))
{
    resize(623, 398);
    auto *row = new QHBoxLayout(this);
    auto *left = new QGridLayout;
    m_table = new QTableWidget(this);
    m_table->setObjectName(QStringLiteral("tableWidget"));
    left->addWidget(m_table, 0, 0, 1, 2);
    m_prelab = new QLabel(this);
    m_prelab->setObjectName(QStringLiteral("m_prelab"));
    m_precombox = new KvXPComboBox(this);
    m_precombox->setObjectName(QStringLiteral("m_precombox"));
    m_nextlab = new QLabel(this);
    m_nextlab->setObjectName(QStringLiteral("m_nextlab"));
    m_nextcombox = new KvXPComboBox(this);
    m_nextcombox->setObjectName(QStringLiteral("m_nextcombox"));
    left->addWidget(m_prelab, 1, 0);
    left->addWidget(m_precombox, 1, 1);
    left->addWidget(m_nextlab, 2, 0);
    left->addWidget(m_nextcombox, 2, 1);
    auto *play = new QHBoxLayout;
    m_playbtn = new KvClientSvgPushBtn(this);
    m_playbtn->setObjectName(QStringLiteral("m_playbtn"));
    play->addStretch(1);
    play->addWidget(m_playbtn);
    play->addStretch(1);
    left->addLayout(play, 3, 0, 1, 2);
    row->addLayout(left, 1);
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("widget"));
    auto *areaGrid = new QGridLayout(area);
    areaGrid->setContentsMargins(0, 0, 0, 0);
    row->addWidget(area, 2);
    // Init() creates m_playback and fills the two boxes, so it has to come before the player is
    // placed and connected and before PlayVideo() reads the margins.
    Init();
    areaGrid->addWidget(m_playback);
    connect(m_playbtn, &QPushButton::clicked, this, &KvFacePlaybackPopWidget::PlayVideo, Qt::UniqueConnection);
    // Queued delivery waits for the event loop, so a listener that connects to sendRecSuccess
    // right after construction still gets the answer to the search started below. The handle is
    // kept for disConnectSuccessSig().
    m_success = connect(m_playback, &Widget_Playback_Fisheye::getRecSuccess, this,
                        &KvFacePlaybackPopWidget::sendRecSuccess, Qt::QueuedConnection);
    PlayVideo();
}

void KvFacePlaybackPopWidget::Init()
{
    m_playback = new Widget_Playback_Fisheye(this, Widget_Playback_Fisheye::FacePlayback);
    m_prelab->setText(LoadStringFromID(kPopupTextBefore));
    m_nextlab->setText(LoadStringFromID(kPopupTextAfter));
    for (KvXPComboBox *box : {m_precombox, m_nextcombox}) {
        // Both margins start at 30 s, which the first search, started at the end of the
        // constructor, uses.
        fillSeconds(box, popupSeconds(), 30);
        box->setMinimumHeight(35);
    }
    m_playbtn->setFixedSize(25, 25);
    m_playbtn->setIconSize(QSize(20, 20));
    // The theme draws this button as a four-state picture strip.
    m_playbtn->LoadImagePath(ResFun::GetSvgResUrlByName(QStringLiteral("playback/TagPlay")), QString(), 4, 2);

    m_table->setColumnCount(4);
    m_table->setHorizontalHeaderLabels({LoadStringFromID(106), LoadStringFromID(751), LoadStringFromID(264),
                                        LoadStringFromID(77)});
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_table->verticalHeader()->hide();
    m_table->setShowGrid(false);
    m_table->setFocusPolicy(Qt::NoFocus);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setAlternatingRowColors(true);
    m_table->setRowCount(1);
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    // Without a channel the name cell stays empty and the row is still shown.
    const QStringList cells{QStringLiteral("1"), m_channel ? m_channel->itemName() : QString(),
                            KvDateTime::display(m_begin, format), KvDateTime::display(m_end, format)};
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells.at(c));
        item->setTextAlignment(Qt::AlignCenter);
        m_table->setItem(0, c, item);
    }
    // A column whose text would be cut at its width gets the room that text
    // needs; the two times may wrap between date and time (rows follow their
    // contents), so a time column needs its longer half.
    m_table->setWordWrap(true);
    const QFontMetrics metrics(m_table->font());
    constexpr int kCellPadding = 12;
    auto needed = [&](int c) {
        int room = m_table->horizontalHeader()->sectionSizeHint(c);
        const QStringList parts = c >= 2 ? cells.at(c).split(QLatin1Char(' ')) : QStringList{cells.at(c)};
        // The widest part decides, and the header's own hint is the lower limit. A part 74 wide
        // asks for 86 with the padding, so a column with a preset of 60 becomes 86; a part 30 wide
        // asks for 42 and the column stays at 60 if its title fits.
        for (const QString &part : parts)
            room = std::max(room, metrics.horizontalAdvance(part) + kCellPadding);
        return room;
    };
    const int widths[] = {60, 60, 90};
    for (int c = 0; c < 3; ++c)
        m_table->setColumnWidth(c, std::max(widths[c], needed(c)));
    // The player beside the table keeps its own minimum width, so the table
    // may be narrower than its columns: there it scrolls sideways and its last
    // column keeps the room its text needs instead of being squeezed.
    new LastColumnFloor(m_table, needed(3));
    // Row heights follow from how the text wraps, so they are worked out after the column widths
    // are final.
    m_table->resizeRowsToContents();
}

void KvFacePlaybackPopWidget::searchSpan(const QDateTime &begin, const QDateTime &end, int before, int after,
                                         QDateTime &from, QDateTime &to)
{
    // A hit from 10:00:00 to 10:00:05 with 30 s on both sides is searched from 09:59:30 to
    // 10:00:35. One that begins at 00:00:10 is searched from 23:59:40 of the day before.
    from = begin.addSecs(-before);
    to = end.addSecs(after);
}

// The margins are read from the boxes at the time of the call. Changing a box alone starts
// nothing; the new value counts from the next press of the play button.
void KvFacePlaybackPopWidget::PlayVideo()
{
    QDateTime from;
    QDateTime to;
    searchSpan(m_begin, m_end, m_precombox->currentData().toInt(), m_nextcombox->currentData().toInt(), from, to);
    SetSearchCondition(from, to);
}

void KvFacePlaybackPopWidget::SetSearchCondition(const QDateTime &from, const QDateTime &to)
{
    // The reset comes before the search, so it acts on what the player held until now and not on
    // the new request. SetDisableLayout() follows at once here, whereas openFisheyeVideo() calls
    // it only after a successful answer.
    m_playback->ResetAllRocord();
    m_playback->searchRecFile(m_channel, kPlaybackWindow, from, to, kStreamChoice);
    m_playback->SetDisableLayout();
}

// Cuts the one link from the player's answer to sendRecSuccess. The player itself keeps working,
// but later searches are no longer reported, as nothing in this class connects it again.
void KvFacePlaybackPopWidget::disConnectSuccessSig() { disconnect(m_success); }

// ---- the repeat visitor's snapshots ---------------------------------------------------------

KvRepeatVisitorsPlaybackWidget::KvRepeatVisitorsPlaybackWidget(DeviceIteminfo *device, QWidget *parent)
    : QWidget(parent), m_device(device)
{
    resize(1087, 738);
    setFixedHeight(768);
    auto *row = new QHBoxLayout(this);
    m_pSnapInfoTable = new QTableView(this);
    m_pSnapInfoTable->setObjectName(QStringLiteral("m_pSnapInfoTable"));
    m_pSnapInfoTable->setFixedWidth(500);
    row->addWidget(m_pSnapInfoTable);
    auto *area = new QWidget(this);
    area->setObjectName(QStringLiteral("widget"));
    // Together with the table's fixed 500 this asks for at least 1410 before margins and spacing,
    // more than the 1087 set above, which is why the constructor ends by growing the form.
    area->setMinimumWidth(910);
    auto *areaBox = new QVBoxLayout(area);
    areaBox->setContentsMargins(0, 0, 0, 0);
    row->addWidget(area);
    // The player and the delegate used by the next lines are created in here.
    InitWidget();
    areaBox->addWidget(m_playback);
    connect(m_delegate, &KvRepeatVisitorsTableDelegate::playVideo, this, &KvRepeatVisitorsPlaybackWidget::PlayVideo);
    // The slot unlocks the table that PlayVideo() locks. Being queued, it runs after PlayVideo()
    // has returned, even if the player answers during the search call.
    connect(m_playback, &Widget_Playback_Fisheye::getRecSuccess, this,
            &KvRepeatVisitorsPlaybackWidget::openFisheyeVideo, Qt::QueuedConnection);
    // The table beside the player needs more than the form's width: the
    // dialog takes the form's size, so the form grows to what its rows need.
    resize(size().expandedTo(minimumSizeHint()));
}

void KvRepeatVisitorsPlaybackWidget::InitWidget()
{
    m_playback = new Widget_Playback_Fisheye(this, Widget_Playback_Fisheye::Item);
    // The model comes from the service locator and is not owned here: setModel() takes no
    // ownership, and the play methods check the pointer for null. The delegate is not owned by the
    // view through setItemDelegate() either, so the table is made its parent.
    m_model = Model_ServiceLocator::getKvRepeatVisitorsTableModel();
    m_delegate = new KvRepeatVisitorsTableDelegate(m_pSnapInfoTable);
    m_pSnapInfoTable->setModel(m_model);
    m_pSnapInfoTable->setItemDelegate(m_delegate);
    m_pSnapInfoTable->setFocusPolicy(Qt::NoFocus);
    m_pSnapInfoTable->horizontalHeader()->setFixedHeight(30);
    m_pSnapInfoTable->horizontalHeader()->setStretchLastSection(true);
    m_pSnapInfoTable->verticalHeader()->hide();
    m_pSnapInfoTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pSnapInfoTable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pSnapInfoTable->setSelectionMode(QAbstractItemView::SingleSelection);
    // The header has no sections to size until it has a model, so the widths are set after
    // setModel().
    const int widths[] = {20, 100, 160, 160, 40};
    for (int c = 0; c < 5; ++c)
        m_pSnapInfoTable->setColumnWidth(c, widths[c]);
    // The number column keeps the room its title needs where 20 would cut
    // it. A long channel name breaks into lines, rows follow.
    m_pSnapInfoTable->setColumnWidth(0, qMax(widths[0], m_pSnapInfoTable->horizontalHeader()->sectionSizeHint(0)));
    m_pSnapInfoTable->setWordWrap(true);
    m_pSnapInfoTable->verticalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

// Works on wall-clock times and keeps the margins inside the day of the snapshot. A start of
// 10:00:05 and an end of 10:00:20 give S 09:59:55 and T 10:00:20, a search from 09:49:55 to
// 10:10:20 and a tag from S to T.
KvRepeatVisitorsPlaybackWidget::Plan KvRepeatVisitorsPlaybackWidget::plan(const QDateTime &start, const QDateTime &end)
{
    Plan p;
    p.start = wallClock(KvTimeConversion::reduceSecs(start, kRepeatStartBackSec));
    p.end = wallClock(end);
    const QDateTime from = p.start.addSecs(-kRepeatMarginSec);
    // The dates are compared, so the limit applies only when the margin crosses midnight: an S of
    // 00:02:50 less 600 s is 23:52:50 of the day before, and the search starts at 00:00:00
    // instead. The end is held to 23:59:59 in the same way.
    p.searchFrom = from.date() < p.start.date() ? dayStart(p.start) : from;
    const QDateTime to = p.end.addSecs(kRepeatMarginSec);
    p.searchTo = to.date() > p.end.date() ? dayEnd(p.end) : to;
    // S is already moved back here, so a snapshot that starts and ends at 10:00:00 has a tag from
    // 09:59:50 to 10:00:00. The other branch serves an invalid end, or an end equal to S: the tag
    // then reaches 30 s to both sides of S, again within its day.
    if (p.start != p.end && p.end.isValid()) {
        p.tagFrom = p.start;
        p.tagTo = p.end;
    } else {
        const QDateTime a = p.start.addSecs(-kTagMarginSec);
        const QDateTime b = p.start.addSecs(kTagMarginSec);
        p.tagFrom = a.date() < p.start.date() ? dayStart(p.start) : a;
        p.tagTo = b.date() > p.start.date() ? dayEnd(p.start) : b;
    }
    return p;
}

// Finds the row with the given id, selects it and plays it. An invalid or unknown id falls back to
// row 0, so the first snapshot is played.
void KvRepeatVisitorsPlaybackWidget::PlayVideoByUUId(const QVariant &uuid)
{
    int row = 0;
    if (uuid.isValid() && m_model) {
        const auto &rows = m_model->rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows.at(i)->uuid == uuid) {
                row = i;
                break;
            }
        }
    }
    // In an empty model row 0 has no valid index. Nothing is selected then, and PlayVideo()
    // returns at its range check.
    const QModelIndex index = m_model ? m_model->index(row, 0) : QModelIndex();
    if (index.isValid())
        m_pSnapInfoTable->setCurrentIndex(index);
    PlayVideo(row);
}

void KvRepeatVisitorsPlaybackWidget::PlayVideo(int row)
{
    if (!m_model || row < 0 || row >= m_model->rows().size())
        return;
    const KvRepeatVisitorsBaseObj *record = m_model->rows().at(row);
    // The table stays locked while the search runs, so that no second row can be requested from
    // it. It is unlocked in openFisheyeVideo() or in the early return below; a further return
    // added after this line has to unlock it too.
    m_pSnapInfoTable->setEnabled(false);
    m_playback->ResetAllRocord();
    const Plan p = plan(record->startTime, record->endTime);
    int channelNo = 0;
    // The channel number is read from the model's JSON records, matched by id and not by row, so
    // the two lists need not have the same order. Without a match it stays 0.
    for (const QJsonObject &o : m_model->records()) {
        if (o.value(QStringLiteral("UUId")).toVariant() == record->uuid) {
            channelNo = o.value(QStringLiteral("Chn")).toInt();
            break;
        }
    }
    QList<kvChannelData *> nodes;
    // A missing tree or device leaves the list empty and so ends in the same early return as a
    // channel that is not found.
    if (kvTreeModel *tree = Model_ServiceLocator::getGroupModel(); tree && m_device)
        tree->getChsForDev(m_device->deviceId(), nodes, channelNo, kRepeatChannelKind);
    if (nodes.isEmpty()) {
        // No search is started on this path, so no answer will arrive to unlock the table.
        m_pSnapInfoTable->setEnabled(true);
        return;
    }
    m_playback->setType(kRepeatPlaybackType);
    // The type and the tag span are handed over before the search starts, so they are in place
    // when the answer arrives. The tag span marks the snapshot itself, while the search below
    // covers the wider span around it.
    m_playback->setTagCurTime(p.tagFrom, p.tagTo);
    m_playback->searchRecFile(nodes.first(), kPlaybackWindow, p.searchFrom, p.searchTo, kStreamChoice);
}

void KvRepeatVisitorsPlaybackWidget::openFisheyeVideo(bool found)
{
    // The table is unlocked before the result is looked at, so that another row can be chosen
    // after a failed search as well.
    m_pSnapInfoTable->setEnabled(true);
    if (!found)
        return;
    m_playback->SetDisableLayout();
    // QTime() is a null time, which is not the same value as midnight, QTime(0, 0, 0).
    m_playback->setCurPlayTime(QTime());
}

// ---- export question ------------------------------------------------------------------------

void kvExportFaceRecord::setFolderChooser(std::function<QString(QWidget *)> chooser)
{
    // The setting applies to dialogs that already exist too, since it is looked up on each press
    // of OK. An empty function brings the directory dialog back.
    folderChooser() = std::move(chooser);
}

kvExportFaceRecord::kvExportFaceRecord(QWidget *parent) : Widget_DialogBase(parent)
{
    resize(380, 220);
    setMinimumSize(380, 220);
    auto *grid = new QGridLayout(this);
    m_RFradio = new QRadioButton(QStringLiteral("RF"), this);
    m_AVIradio = new QRadioButton(QStringLiteral("AVI"), this);
    m_MP4radio = new QRadioButton(QStringLiteral("MP4"), this);
    // The helper fills rows 0 and 1 and returns the widgets it made; the dialog adds its buttons
    // in row 2 across the same four columns. The radio buttons have to exist first, as they are
    // passed in.
    const kvrecordform::Rows rows =
        kvrecordform::addFormatAndMargins(this, grid, {m_RFradio, m_AVIradio, m_MP4radio});
    m_labelRecordType = rows.formatLabel;
    m_labPreplay = rows.beforeLabel;
    m_PreCombox = rows.before;
    m_labPostPlay = rows.afterLabel;
    m_PostCombox = rows.after;
    auto *buttons = new QHBoxLayout;
    m_btnOk = new QPushButton(this);
    m_btnCancel = new QPushButton(this);
    buttons->addStretch(1);
    for (QPushButton *b : {m_btnOk, m_btnCancel}) {
        b->setFixedSize(75, 25);
        b->setObjectName(QStringLiteral("tablebtn"));
        buttons->addWidget(b);
    }
    buttons->addStretch(1);
    grid->addLayout(buttons, 2, 0, 1, 4);
    init();
    connect(m_btnOk, &QPushButton::clicked, this, &kvExportFaceRecord::btnOkClicked);
    connect(m_btnCancel, &QPushButton::clicked, this, &kvExportFaceRecord::btnCancelClicked);
}

void kvExportFaceRecord::init()
{
    m_btnOk->setText(LoadStringFromID(715));
    m_btnCancel->setText(LoadStringFromID(28));
    // The three radio buttons share the dialog as parent and are therefore exclusive: choosing MP4
    // clears this check. AVI is hidden, which leaves RF and MP4 to choose from.
    m_RFradio->setChecked(true);
    m_AVIradio->hide();
    // The edition without the private format hides its choice, as the
    // download dialogs do; the check stays with it.
    if (const KvAppSettings *settings = KvAppSettings::instance(); settings && settings->hidePrivateFormatEdition)
        m_RFradio->hide();
}

// Only MP4 has a value of its own, 2; the other choices give 0. That includes the edition with RF
// hidden, as long as MP4 is not chosen.
int kvExportFaceRecord::getBackupType() const { return m_MP4radio->isChecked() ? 2 : 0; }
// Both margins are read live from the boxes, which the shared form presets to 10 s, not to the 30
// s of the face pop-up.
int kvExportFaceRecord::getPreTime() const { return m_PreCombox->currentData().toInt(); }
int kvExportFaceRecord::getPostTime() const { return m_PostCombox->currentData().toInt(); }

void kvExportFaceRecord::btnOkClicked()
{
    // An empty path means that the folder question was cancelled, and this cancels the whole
    // dialog. The path is stored before the signal goes out, so a receiver of doneRequest can
    // already read folder().
    m_folder = folderChooser() ? folderChooser()(this)
                               : QFileDialog::getExistingDirectory(kvdialogs::chooserParent(this), QString(), QString(),
                                                                   QFileDialog::ShowDirsOnly);
    emit doneRequest(m_folder.isEmpty() ? ResultCancelled : ResultAccepted, nullptr);
}

void kvExportFaceRecord::btnCancelClicked() { emit doneRequest(ResultCancelled, nullptr); }
