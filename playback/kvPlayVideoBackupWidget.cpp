#include "kvPlayVideoBackupWidget.h"

#include "CXmlLanguage.h"
#include "kvpopupwidget.h"
#include "Dialog_Base.h"
#include "KvClientSvgPushBtn.h"
#include "KvCalendars.h"
#include "KvDateTimeEdit.h"
#include "KvDialogRunner.h"
#include "KvEventPlayBack.h"
#include "Model_MsgHelper.h"
#include "ResFun.h"
#include "Widget_DialogBase.h"
#include "kvPBBackupRecordModel.h"
#include "kvPlaybackBackup.h"
#include "kvinputpsdwidget.h"
#include "KvChannelRightCheck.h"
#include "Model_ServiceLocator.h"
#include "kvChannelData.h"
#include "kvCutBackupRecordWidget.h"
#include "kvDownloadDialogs.h"
#include "kvVideoTimeControl.h"

#include <QPushButton>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QSpacerItem>
#include <QTableView>
#include <QVBoxLayout>

#include <initializer_list>

namespace {

constexpr int kTitlePrompt = 107;
constexpr int kAskProtect = 2399;
constexpr int kTitlePassword = 2401;
constexpr int kAskStartAll = 2865;
constexpr int kAskStopAll = 2866;
constexpr int kAskDeleteUnfinished = 2867;
constexpr int kAskDeleteFinished = 2868;
constexpr int kAskDeleteRow = 2869;
constexpr int kMinPassword = 6;
constexpr int kMaxPassword = 32;
constexpr int kFirstColumnWidth = 80;
constexpr int kColumnWidth = 200;
constexpr int kHeaderHeight = 30;
constexpr int kMsgSpanNotAscending = 473;
constexpr int kBackupNoDownloadRight = 2426;
constexpr int kTitleBackup = 72;
constexpr int kTextBackup = 757;
constexpr int kTextStoragePath = 2864;
constexpr int kButtonTextMargin = 12;
constexpr int kRightEdgeMargin = 4;
constexpr int kTextStartTime = 264;
constexpr int kTextEndTime = 77;
constexpr int kRowHeight = 35;
constexpr int kDownloadEditWidth = 180;

void backupNotice(int id)
{
    kvdownloaddlg::notice(LoadStringFromID(id));
}

std::function<void()> &storageSettingsOpener()
{
    static std::function<void()> opener;
    return opener;
}

} // namespace

kvPlayVideoBackupWidget::kvPlayVideoBackupWidget(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("BackupWidget"));
    Init();
}

kvPlayVideoBackupWidget::~kvPlayVideoBackupWidget() { clearSearchParam(); }

void kvPlayVideoBackupWidget::Init()
{
    m_pBackupModel = new kvPBBackupRecordModel(this);
    m_pBackupDelegate = new kvPBBackUpRecordDelegate(this);
    m_backuptable = new QTableView(this);
    m_backuptable->setObjectName(QStringLiteral("m_backuptable"));
    m_backuptable->setFocusPolicy(Qt::NoFocus);
    m_backuptable->horizontalHeader()->setFixedHeight(kHeaderHeight);
    m_backuptable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_backuptable->setSelectionMode(QAbstractItemView::SingleSelection);
    m_backuptable->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_backuptable->verticalHeader()->hide();
    m_backuptable->setShowGrid(true);
    m_backuptable->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_backuptable->setModel(m_pBackupModel);
    m_backuptable->setItemDelegate(m_pBackupDelegate);
    m_backuptable->setColumnWidth(0, kFirstColumnWidth);
    for (int c = 1; c <= 5; ++c)
        m_backuptable->setColumnWidth(c, kColumnWidth);
    m_backuptable->horizontalHeader()->setStretchLastSection(true);

    struct ButtonRow {
        KvClientSvgPushBtn **button;
        const char *name;
        const char *image;
        int tip;
        void (kvPlayVideoBackupWidget::*slot)();
    } const rows[] = {
        {&m_startbtn, "m_startbtn", "playback/Play", 2860, &kvPlayVideoBackupWidget::StartAllRecord},
        {&m_stopbtn, "m_stopbtn", "playback/Stop", 2861, &kvPlayVideoBackupWidget::StopAllRecord},
        {&m_undeletebtn, "m_undeletebtn", "playback/ClearUnComplete", 2862,
         &kvPlayVideoBackupWidget::DeleteUnCompleteRecord},
        {&m_deletebtn, "m_deletebtn", "playback/ClearComplete", 2863, &kvPlayVideoBackupWidget::DeleteCompleteRecord},
    };
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (const ButtonRow &r : rows) {
        auto *b = new KvClientSvgPushBtn(this);
        b->setObjectName(QLatin1String(r.name));
        b->setMinimumHeight(kRowHeight);
        b->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(r.image), true, QStringLiteral("svg")), QString(), 4,
                         2);
        b->setToolTip(LoadStringFromID(r.tip));
        connect(b, &QPushButton::clicked, this, r.slot);
        buttons->addWidget(b);
        *r.button = b;
    }
    m_VideoTimeWidget = new kvVideoTimeControl(this);
    // Hidden with their labels: the ruler writes them and a backup reads them.
    m_startTimeLab = new QLabel(LoadStringFromID(kTextStartTime), this);
    m_startTimeLab->setObjectName(QStringLiteral("m_startTimeLab"));
    m_endtimeLab = new QLabel(LoadStringFromID(kTextEndTime), this);
    m_endtimeLab->setObjectName(QStringLiteral("m_endtimeLab"));
    m_pStartDownloadTime = new KvDateTimeEdit(this);
    m_pEndDownloadTime = new KvDateTimeEdit(this);
    for (KvDateTimeEdit *edit : {m_pStartDownloadTime, m_pEndDownloadTime}) {
        edit->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        edit->setMinimumSize(kDownloadEditWidth, kRowHeight);
    }
    for (QWidget *w : std::initializer_list<QWidget *>{m_startTimeLab, m_pStartDownloadTime, m_endtimeLab,
                                                       m_pEndDownloadTime})
        w->hide();
    m_backuprecordbtn = new QPushButton(LoadStringFromID(kTextBackup), this);
    m_backuprecordbtn->setObjectName(QStringLiteral("tablebtn"));
    m_backuprecordbtn->setMinimumHeight(kRowHeight);
    // Room for its text beside the rounded corners, and off the window's edge.
    m_backuprecordbtn->setMinimumWidth(m_backuprecordbtn->fontMetrics().horizontalAdvance(m_backuprecordbtn->text()) +
                                       2 * kButtonTextMargin);
    // The backup row under the ruler, its buttons at the right end.
    auto *backupRow = new QHBoxLayout;
    backupRow->setContentsMargins(0, 0, kRightEdgeMargin, 0);
    backupRow->addWidget(m_startTimeLab);
    backupRow->addWidget(m_pStartDownloadTime);
    backupRow->addWidget(m_endtimeLab);
    backupRow->addWidget(m_pEndDownloadTime);
    backupRow->addItem(new QSpacerItem(13, 32, QSizePolicy::Expanding, QSizePolicy::Minimum));
    backupRow->addWidget(m_backuprecordbtn);
    auto *ruler = new QVBoxLayout;
    ruler->addWidget(m_VideoTimeWidget, 1);
    ruler->addLayout(backupRow);
    connect(m_VideoTimeWidget, &kvVideoTimeControl::SendIntervalSing, this,
            [this](const QDateTime &begin, const QDateTime &end) {
                const QSignalBlocker blockStart(m_pStartDownloadTime);
                const QSignalBlocker blockEnd(m_pEndDownloadTime);
                m_pStartDownloadTime->setDateTime(begin);
                m_pEndDownloadTime->setDateTime(end);
            });
    connect(m_pStartDownloadTime, &KvDateTimeEdit::dateChangeEvent, this,
            [this](const QDateTime &t) { m_VideoTimeWidget->setBeginDateTime(t, true, false); });
    connect(m_pEndDownloadTime, &KvDateTimeEdit::dateChangeEvent, this,
            [this](const QDateTime &t) { m_VideoTimeWidget->setEndDateTime(t, true, false); });
    connect(m_backuprecordbtn, &QPushButton::clicked, this, &kvPlayVideoBackupWidget::DownloadSelectRecord);
    // The storage settings are reached through other pages: the path button stays hidden.
    m_backuppathbtn = new QPushButton(LoadStringFromID(kTextStoragePath), this);
    m_backuppathbtn->setObjectName(QStringLiteral("tablebtn"));
    m_backuppathbtn->setMinimumHeight(kRowHeight);
    m_backuppathbtn->hide();
    backupRow->addWidget(m_backuppathbtn);
    connect(m_backuppathbtn, &QPushButton::clicked, this, &kvPlayVideoBackupWidget::OpenSystemConfig);

    // Hidden like the download edits: it keeps the days with recordings.
    m_Calendar = new KvCalendar(this);
    m_Calendar->hide();
    connect(m_Calendar, &KvCalendar::dateChanged, m_VideoTimeWidget, &kvVideoTimeControl::setCurSelectdate);
    connect(m_Calendar, &KvCalendar::monthChanged, this, [this](QDate) { setCurRecordDate(); });

    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(0);
    grid->setColumnStretch(1, 1);
    // The search pane collapses into a side bar.
    auto *dock = new KvDockSideBar(this);
    dock->setWidget(buildSearchPane());
    grid->addWidget(dock, 0, 0);
    auto *layout = new QVBoxLayout;
    layout->addLayout(ruler, 1);
    layout->addWidget(m_backuptable, 2);
    layout->addLayout(buttons);
    grid->addLayout(layout, 0, 1);
    connect(m_pBackupDelegate, &kvPBBackUpRecordDelegate::SendStopOrDeleteRecordSig, this,
            &kvPlayVideoBackupWidget::StopSingleRecord);
}

bool kvPlayVideoBackupWidget::confirm(int textId)
{
    auto *box = new Widget_ConfirmBox(LoadStringFromID(textId));
    Dialog_Base dialog(box, LoadStringFromID(kTitlePrompt), this, true, 0);
    return kvwidgets::runDialog(&dialog) == ResultConfirmed;
}

QString kvPlayVideoBackupWidget::getPassWord(bool protect)
{
    if (!protect || !confirm(kAskProtect))
        return QString();
    auto *input = new kvinputpsdwidget;
    input->SetInputLength(kMinPassword, kMaxPassword);
    Dialog_Base dialog(input, LoadStringFromID(kTitlePassword), this, true, 0);
    if (kvwidgets::runDialog(&dialog) == ResultAccepted)
        return input->m_strPassword;
    return QString();
}

void kvPlayVideoBackupWidget::addRemoteBackupByFile(kvChannelData *channel, QMap<QString, _recfile_info_t> files,
                                                    void *session, bool encrypt)
{
    const QString password = getPassWord(encrypt);
    QMap<QString, KvBackupRecordFile> records;
    for (auto it = files.cbegin(); it != files.cend(); ++it)
        records.insert(it.key(), kvplaybackbackup::toBackupRecord(it.value()));
    m_pBackupModel->addRecordByFile(channel, records, session, password);
}

void kvPlayVideoBackupWidget::addRemoteBackupByTime(QMap<QString, KvDownload_Cut> cuts, bool encrypt)
{
    const QString password = getPassWord(encrypt);
    // The task model takes the cuts of one channel at a time.
    QMap<kvChannelData *, QMap<QString, KvDownload_Cut>> byChannel;
    for (auto it = cuts.cbegin(); it != cuts.cend(); ++it)
        byChannel[it->channel].insert(it.key(), it.value());
    for (auto it = byChannel.cbegin(); it != byChannel.cend(); ++it)
        m_pBackupModel->addRecordByTime(it.key(), it.value(), password);
}

void kvPlayVideoBackupWidget::addEventBackup(QMultiMap<kvChannelData *, KvBackupEventRecord> records, bool remote, bool encrypt)
{
    const QString password = getPassWord(encrypt);
    m_pBackupModel->addRecordEvent(records, password, remote);
}

void kvPlayVideoBackupWidget::addLocalBackupByFile(kvChannelData *channel, QMap<QString, KvLocalRecordFileInfo *> files)
{
    m_pBackupModel->addLocalByFile(channel, files);
}

void kvPlayVideoBackupWidget::addFaceRecordBackup(DeviceIteminfo *device, QList<_KvFaceRecordTimeInfo> spans,
                                                  bool encrypt)
{
    const QString password = getPassWord(encrypt);
    m_pBackupModel->addFaceBackup(device, spans, password);
}

void kvPlayVideoBackupWidget::setSearchSpan(const QDateTime &begin, const QDateTime &end)
{
    m_searchBegin = begin;
    m_searchEnd = end;
}

void kvPlayVideoBackupWidget::DownloadSelectRecord()
{
    const QDateTime begin = m_pStartDownloadTime->getDateTime();
    const QDateTime end = m_pEndDownloadTime->getDateTime();
    if (!(begin < end))
        return backupNotice(kMsgSpanNotAscending);
    const QList<_KvDownloadInfo> rows = m_VideoTimeWidget->getAllRecordList();
    auto *content = new kvCutBackupRecordWidget(m_searchBegin, m_searchEnd, begin, end, rows);
    Dialog_Base dialog(content, LoadStringFromID(kTitleBackup), this, true, 0);
    if (kvwidgets::runDialog(&dialog) != ResultAccepted)
        return;
    // Built at once: it also gives back the folder the dialog chose.
    const QMap<QString, _KvDownloadInfo> pieces = content->getFileDownInfo();
    if (Model_ServiceLocator::getCurUserRight()) {
        for (const _KvDownloadInfo &row : rows) {
            if (!kvChannelAllowed(KvCurUserRight::ChannelRight::Download, row.channel)) {
                kvdownloaddlg::notice(
                    LoadStringFromID(kBackupNoDownloadRight).arg(row.channel ? row.channel->itemName() : QString()));
                return;
            }
        }
    }
    const QString password = getPassWord(content->isNeedEncry());
    m_pBackupModel->addRecordByBackup(pieces, password);
}

void kvPlayVideoBackupWidget::setStorageSettingsOpener(std::function<void()> opener)
{
    storageSettingsOpener() = std::move(opener);
}

void kvPlayVideoBackupWidget::OpenSystemConfig()
{
    if (storageSettingsOpener())
        storageSettingsOpener()();
}

void kvPlayVideoBackupWidget::StartAllRecord()
{
    if (confirm(kAskStartAll))
        m_pBackupModel->StartRecord();
}

void kvPlayVideoBackupWidget::StopAllRecord()
{
    if (confirm(kAskStopAll))
        m_pBackupModel->StopRecord();
}

void kvPlayVideoBackupWidget::DeleteUnCompleteRecord()
{
    if (confirm(kAskDeleteUnfinished))
        m_pBackupModel->DeleteRecord(false);
}

void kvPlayVideoBackupWidget::DeleteCompleteRecord()
{
    if (confirm(kAskDeleteFinished))
        m_pBackupModel->DeleteRecord(true);
}

void kvPlayVideoBackupWidget::StopSingleRecord(int row, bool remove)
{
    if (!remove)
        m_pBackupModel->StopSingleRecord(row);
    else if (confirm(kAskDeleteRow))
        m_pBackupModel->DeleteSingleRecord(row);
}
