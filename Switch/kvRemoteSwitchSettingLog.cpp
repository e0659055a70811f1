/*
 * Searches the switch's event log, shows it page by page and exports it as an .xlsx table. Search
 * checks the time range and emits a signal; getSwitchLogObj supplies the request body, and the
 * reply goes to AnalysisSwitchLog, which filters it by sub type and port into m_records. showPage
 * cuts one page out of m_records for the model, while the export walks the full list. Wire names
 * and displayed texts are translated through the two type tables, and setPortSubInfo fits the port
 * list and port names to the switch model.
 */
#include "kvRemoteSwitchSettingLog.h"

#include "CXmlLanguage.h"
#include "KvClientSvgPushBtn.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvFileDialog.h"
#include "KvWorkbook.h"
#include "KvXPComboBox.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "ResFun.h"
#include "kvBaseLineEdit.h"
#include "kvSwitchPageLook.h"
#include "kvSwitchPortTables.h"

#include <QDebug>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTableView>

#include <initializer_list>
#include <iterator>
#include <utility>

using namespace kvswitchports;

namespace {
constexpr int kLogAllText = 14;
constexpr int kLogPageFieldWidth = 100;
constexpr int kLogRangeMinWidth = 210;
constexpr int kLogPagerSize = 16;
constexpr int kLogPagerFrames = 4;
constexpr int kLogPagerDirection = 2;
// A layout is identified by its total number of ports: 4 + 1 is 5, 8 + 1 is 9 and 16 + 2 is 18.
// getethName relies on this when it compares a port with the layout.
constexpr int kLogLayoutSmall = 5;
constexpr int kLogLayoutMiddle = 9;
constexpr int kLogLayoutLarge = 18;
constexpr int kLogFirstUplinkLarge = 17;
constexpr int kLogIdFound = 1642;
constexpr int kLogIdRangeWrong = 473;
constexpr int kLogIdExported = 1855;
// Used for the request and for parsing stored records, so Conversionformat has to produce this
// same order.
const char *const kLogDatePattern = "MM/dd/yyyy";
const char *const kLogTimePattern = "hh:mm:ss";
const char *const kLogAll = "All";
// Must match the wire name in the sub type table, because SetSubType looks for this entry to treat
// it specially.
const char *const kLogAdvanced = "Advanced Config";
constexpr int kLogAdvancedText = 2564;

// Ties a type name used by the switch to the text ids shown for it in the filter lists and in the
// table.
struct LogType {
    const char *wire;
    int filterText; // 0: shown in the table only
    int tableText;
    int mainIndex;  // the main type list that offers it (1 System, 2 Operate, 3 Account, 4 Alarm)
};

// Main types in list order (index 0 is "All").
const LogType kLogMainTypes[] = {
    {"All", kLogAllText, 0, 0}, {"System", 1647, 1647, 0}, {"Operate", 1983, 1983, 0},
    {"Account", 1984, 1984, 0}, {"Alarm", 1, 2551, 0}};

// Sub types in the order of the lists.
const LogType kLogSubTypes[] = {
    {"SystemStartup", 2041, 2041, 1},   {"Reboot", 2043, 2043, 1},        {"Update", 2045, 2045, 1},
    {"BaceSystem Settings", 1986, 1986, 2}, {"User Settings", 1987, 1987, 2}, {"Search Log", 679, 679, 2},
    {"Load Default", 1988, 1988, 2},    {"Network Settings", 1989, 1989, 2}, {"port attributes", 1990, 1990, 2},
    {"Search Dev", 1991, 1991, 2},      {"Login", 2160, 2160, 3},         {"Logout", 2161, 2161, 3},
    {"POE power on", 1992, 1992, 4},    {"POE power off", 1993, 1993, 4}, {"Port net link", 1994, 1994, 4},
    {"Port net off", 1995, 1995, 4},    {"POEPowerMax", 1996, 1996, 4},   {"POEPowerRecovery", 1997, 1997, 4},
    {"Advanced Config", kLogAdvancedText, kLogAdvancedText, 2},
    {"Shutdown", 0, 2042, 0},           {"Reset", 0, 2449, 0},            {"ChangeTime", 0, 2046, 0},
    {"ModifyUser", 0, 2164, 0},         {"DateTime Settings", 0, 2563, 0}};

// One id per column, in the order of the cases in data(). The export headers differ in the first
// id alone, so a new column has to be added to both arrays.
const int kLogHeaderIds[] = {106, 1985, 1638, 1639, 708, 736};
const int kLogExportHeaderIds[] = {154, 1985, 1638, 1639, 708, 736};

// Holds the one writer shared by all log pages. It is created empty on first use, and the export
// then falls back to KvWorkbook.
kvRemoteSwitchSettingLog::WorkbookWriter &workbookWriter()
{
    static kvRemoteSwitchSettingLog::WorkbookWriter writer;
    return writer;
}
} // namespace

// Replaces the export writer for every log page; an empty function brings the default back.
void kvRemoteSwitchSettingLog::setWorkbookWriter(WorkbookWriter writer) { workbookWriter() = std::move(writer); }

// ---- model ----

KvSwitchSettingLogModel::KvSwitchSettingLogModel(QObject *parent)
    : QAbstractTableModel(parent)
{
    for (int id : kLogHeaderIds)
        m_headers << LoadStringFromID(id);
    for (const LogType &t : kLogMainTypes) {
        // The "All" entry has table text 0 because it is a filter choice, not a type to translate.
        if (t.tableText)
            m_typeTexts.insert(QLatin1String(t.wire), LoadStringFromID(t.tableText));
    }
    for (const LogType &t : kLogSubTypes)
        m_typeTexts.insert(QLatin1String(t.wire), LoadStringFromID(t.tableText));
}

int KvSwitchSettingLogModel::rowCount(const QModelIndex &) const { return m_records.size(); }
int KvSwitchSettingLogModel::columnCount(const QModelIndex &) const { return m_headers.size(); }

// Replaces the rows inside a model reset, so an attached view drops its old indexes and reads
// everything again.
void KvSwitchSettingLogModel::SetLoginfo(QList<_KvSwitchInfoLog> records)
{
    beginResetModel();
    m_records = records;
    endResetModel();
}

// Names a port by the current layout: port 9 is G1 in the 9-port layout but Eth9 in the 18-port
// one, where 17 is G1 and 18 is G2.
QString KvSwitchSettingLogModel::getethName(int port) const
{
    if ((m_portLayout == kLogLayoutSmall || m_portLayout == kLogLayoutMiddle) && port == m_portLayout)
        return QStringLiteral("G1");
    if (m_portLayout == kLogLayoutLarge && port == kLogFirstUplinkLarge)
        return QStringLiteral("G1");
    if (m_portLayout == kLogLayoutLarge && port == kLogLayoutLarge)
        return QStringLiteral("G2");
    return QStringLiteral("Eth%1").arg(port);
}

QString KvSwitchSettingLogModel::dateTimeText(const _KvSwitchInfoLog &r) const
{
    const QDate date = QDate::fromString(r.date, QLatin1String(kLogDatePattern));
    return QStringLiteral("%1 %2").arg(KvDate::display(date, KvDate::DisplayDateFormat(0)), r.time);
}

// An unknown type is shown under its wire name, so a record with a new type still says something.
QString KvSwitchSettingLogModel::typeText(const QString &wire) const
{
    const QString text = m_typeTexts.value(wire);
    return text.isEmpty() ? wire : text;
}

QVariant KvSwitchSettingLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_records.size())
        return QVariant();
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignCenter);
    if (role != Qt::DisplayRole)
        return QVariant();
    const _KvSwitchInfoLog &r = m_records.at(index.row());
    switch (index.column()) {
    case 0:
        // Numbers the rows of the current page, as the model holds one page at a time; the count
        // starts at 1 on each page.
        return index.row() + 1;
    case 1:
        return dateTimeText(r);
    case 2:
        return typeText(r.mainType);
    case 3:
        return typeText(r.subType);
    case 4:
        // Port -1 marks a record without a port and leaves the cell blank.
        return r.port == -1 ? QString() : getethName(r.port);
    case 5:
        return r.address;
    default:
        return QVariant();
    }
}

QVariant KvSwitchSettingLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headers.value(section);
    return QVariant();
}

// ---- page ----

kvRemoteSwitchSettingLog::kvRemoteSwitchSettingLog(QWidget *parent)
    : QWidget(parent)
{
    // Created before init, which attaches it to the table view.
    m_model = new KvSwitchSettingLogModel(this);
    buildForm();
    init();
    CreateConnect();
}

kvRemoteSwitchSettingLog::~kvRemoteSwitchSettingLog() = default;

void kvRemoteSwitchSettingLog::buildForm()
{
    setObjectName(QStringLiteral("kvRemoteSwitchSettingLog"));
    auto *grid = new QGridLayout(this);
    auto caption = [this](int id) {
        auto *l = new QLabel(LoadStringFromID(id), this);
        return l;
    };
    m_pComMainType = namedChild<KvXPComboBox>(this, "m_pComMainType");
    m_pDateTimeEditStart = namedChild<KvDateTimeEdit>(this, "m_pDateTimeEditStart");
    m_pDateTimeEditEnd = namedChild<KvDateTimeEdit>(this, "m_pDateTimeEditEnd");
    m_pDateTimeEditStart->setMinimumWidth(kLogRangeMinWidth);
    m_pDateTimeEditEnd->setMinimumWidth(kLogRangeMinWidth);
    m_pBtnSearch = namedChild<QPushButton>(this, "m_pBtnSearch");
    m_pBtnSearch->setText(LoadStringFromID(475));
    m_comSubType = namedChild<KvXPComboBox>(this, "m_comSubType");
    m_comPortType = namedChild<KvXPComboBox>(this, "m_comPortType");
    line_path = namedChild<kvBaseLineEdit>(this, "line_path");
    line_path->setReadOnly(true);
    btnexport = namedChild<QPushButton>(this, "btnexport");
    btnexport->setText(LoadStringFromID(1156));
    m_pTableViewLog = namedChild<QTableView>(this, "m_pTableViewLog");
    grid->addWidget(caption(1638), 0, 0);
    grid->addWidget(m_pComMainType, 0, 1);
    grid->addWidget(caption(753), 1, 0);
    grid->addWidget(m_pDateTimeEditStart, 1, 1);
    grid->addWidget(caption(755), 1, 2);
    grid->addWidget(m_pDateTimeEditEnd, 1, 3);
    grid->addWidget(m_pBtnSearch, 1, 4);
    grid->addWidget(caption(756), 2, 0);
    grid->addWidget(m_comSubType, 2, 1);
    grid->addWidget(caption(1753), 2, 2);
    grid->addWidget(m_comPortType, 2, 3);
    grid->addWidget(caption(1982), 3, 0);
    grid->addWidget(line_path, 3, 1, 1, 3);
    grid->addWidget(btnexport, 3, 4);
    grid->addWidget(m_pTableViewLog, 4, 0, 1, 5);
    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    m_pBtnFirst = namedChild<KvClientSvgPushBtn>(this, "m_pBtnFirst");
    m_pBtnPrev = namedChild<KvClientSvgPushBtn>(this, "m_pBtnPrev");
    m_pEditPage = namedChild<kvBaseLineEdit>(this, "m_pEditPage");
    m_pEditPage->setFixedWidth(kLogPageFieldWidth);
    m_pLabPage = namedChild<QLabel>(this, "m_pLabPage");
    m_pLabPage->setText(QStringLiteral("/0"));
    m_pBtnNext = namedChild<KvClientSvgPushBtn>(this, "m_pBtnNext");
    m_pBtnLast = namedChild<KvClientSvgPushBtn>(this, "m_pBtnLast");
    // The order of this list is the order of the pager bar from left to right.
    for (QWidget *w : std::initializer_list<QWidget *>{m_pBtnFirst, m_pBtnPrev, m_pEditPage, m_pLabPage, m_pBtnNext,
                                                       m_pBtnLast})
        bar->addWidget(w);
    grid->addLayout(bar, 5, 0, 1, 5);
}

void kvRemoteSwitchSettingLog::init()
{
    const std::pair<KvClientSvgPushBtn *, std::pair<const char *, int>> pagers[] = {
        {m_pBtnFirst, {"faceID/first", 2714}},
        {m_pBtnPrev, {"faceID/prev", 958}},
        {m_pBtnNext, {"faceID/next", 959}},
        {m_pBtnLast, {"faceID/last", 2715}}};
    for (const auto &p : pagers) {
        p.first->setFixedSize(kLogPagerSize, kLogPagerSize);
        p.first->LoadImagePath(ResFun::GetPngResUrlByName(QLatin1String(p.second.first), true), QString(),
                               kLogPagerFrames, kLogPagerDirection);
        p.first->setToolTip(LoadStringFromID(p.second.second));
    }
    // The default range covers the whole current day, from 00:00:00 to 23:59:59.
    const QDate today = QDate::currentDate();
    m_pDateTimeEditStart->setDateTime(QDateTime(today, QTime(0, 0, 0)));
    m_pDateTimeEditEnd->setDateTime(QDateTime(today, QTime(23, 59, 59)));
    // Both buttons give up the object names from buildForm for a shared one, so a lookup or style
    // rule must use the new name.
    m_pBtnSearch->setObjectName(QStringLiteral("tablebtn"));
    btnexport->setObjectName(QStringLiteral("tablebtn"));
    for (const LogType &t : kLogMainTypes)
        m_pComMainType->addItem(LoadStringFromID(t.filterText));
    m_pTableViewLog->verticalHeader()->setVisible(false);
    auto *header = new QHeaderView(Qt::Horizontal, m_pTableViewLog);
    header->setStretchLastSection(true);
    header->setSectionResizeMode(QHeaderView::ResizeToContents);
    m_pTableViewLog->setHorizontalHeader(header);
    m_pTableViewLog->setFocusPolicy(Qt::NoFocus);
    m_pTableViewLog->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTableViewLog->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableViewLog->setAlternatingRowColors(true);
    m_pTableViewLog->setShowGrid(false);
    m_pTableViewLog->setMouseTracking(true);
    m_pTableViewLog->setItemDelegate(new QStyledItemDelegate(m_pTableViewLog));
    m_pTableViewLog->setModel(m_model);
    m_comPortType->addItem(LoadStringFromID(kLogAllText));
    m_comSubType->addItem(LoadStringFromID(kLogAllText));
    setLanguageMap();
    SetSubType(0);
    // Lets eventFilter see Return and Enter in the page field.
    m_pEditPage->installEventFilter(this);
}

void kvRemoteSwitchSettingLog::CreateConnect()
{
    connect(m_pBtnSearch, &QPushButton::clicked, this, &kvRemoteSwitchSettingLog::onSearchClicked);
    connect(btnexport, &QPushButton::clicked, this, &kvRemoteSwitchSettingLog::exportSwitchLog);
    // activated fires for a choice by the operator, not for a change made in code, so code that
    // changes the main type has to call SetSubType itself.
    connect(m_pComMainType, QOverload<int>::of(&QComboBox::activated), this, &kvRemoteSwitchSettingLog::SetSubType);
    for (KvClientSvgPushBtn *b : {m_pBtnFirst, m_pBtnLast, m_pBtnPrev, m_pBtnNext})
        connect(b, &QPushButton::clicked, this, &kvRemoteSwitchSettingLog::OnPageBtnClick);
}

// Maps each displayed filter text back to its wire name, because the lists hold texts without
// data. If two entries had the same text, the later one would win. Sub types with filter text 0
// are in no list and are left out.
void kvRemoteSwitchSettingLog::setLanguageMap()
{
    for (const LogType &t : kLogMainTypes)
        m_typeMap.insert(LoadStringFromID(t.filterText), QLatin1String(t.wire));
    for (const LogType &t : kLogSubTypes) {
        if (t.filterText)
            m_typeMap.insert(LoadStringFromID(t.filterText), QLatin1String(t.wire));
    }
}

// Selects the port layout by type code and refills the port list. An unknown code gets the 9-port
// layout and a list with just the "all" entry.
void kvRemoteSwitchSettingLog::setPortSubInfo(quint64 typeCode)
{
    struct Layout {
        quint64 code;
        int layout;
        int ethernet;
        int uplinks;
    };
    const Layout layouts[] = {{0x4B76070001331802ULL, kLogLayoutLarge, 16, 2},
                              {0x4B760700012F0901ULL, kLogLayoutMiddle, 8, 1},
                              {0x4B760700012F0501ULL, kLogLayoutSmall, 4, 1}};
    m_comPortType->clear();
    m_comPortType->addItem(LoadStringFromID(kLogAllText));
    m_portLayout = kLogLayoutMiddle;
    for (const Layout &l : layouts) {
        if (l.code != typeCode)
            continue;
        // The Ethernet ports go in first and the uplinks after them, so the list index equals the
        // port number: in the 18-port layout index 16 is Eth16 and index 17 is G1. The port filter
        // in AnalysisSwitchLog depends on this.
        m_portLayout = l.layout;
        for (int i = 1; i <= l.ethernet; ++i)
            m_comPortType->addItem(QStringLiteral("Eth%1").arg(i));
        for (int i = 1; i <= l.uplinks; ++i)
            m_comPortType->addItem(QStringLiteral("G%1").arg(i));
    }
    m_model->setPortLayout(m_portLayout);
    // Refilled because one sub type depends on the layout. A list without a selection reports -1,
    // which is treated as 0.
    SetSubType(m_pComMainType->currentIndex() < 0 ? 0 : m_pComMainType->currentIndex());
}

// Refills the sub type list for a main type and puts the choice back to "all". Index 3, for
// instance, offers Login and Logout, while index 0 offers the entries of every main type.
void kvRemoteSwitchSettingLog::SetSubType(int mainIndex)
{
    m_comSubType->clear();
    m_comSubType->addItem(LoadStringFromID(kLogAllText));
    for (const LogType &t : kLogSubTypes) {
        // Such types appear in records but cannot be chosen as a filter.
        if (!t.filterText)
            continue;
        if (QLatin1String(t.wire) == QLatin1String(kLogAdvanced)) {
            // This entry is offered just for the 18-port layout, under "All" or the main type at
            // index 2.
            if (m_portLayout == kLogLayoutLarge && (mainIndex == 0 || mainIndex == 2))
                m_comSubType->addItem(LoadStringFromID(t.filterText));
        } else if (mainIndex == 0 || mainIndex == t.mainIndex) {
            m_comSubType->addItem(LoadStringFromID(t.filterText));
        }
    }
}

void kvRemoteSwitchSettingLog::onSearchClicked()
{
    // An end before the start gives a negative difference and stops the search; equal times are
    // accepted.
    if (m_pDateTimeEditStart->getDateTime().secsTo(m_pDateTimeEditEnd->getDateTime()) < 0) {
        kvswitchlook::notice(kLogIdRangeWrong, false);
        return;
    }
    emit SearchSwitchLogReq();
}

// Builds the request from the time range and the main type. Sub type and port are not sent, as
// AnalysisSwitchLog applies them to the reply. An unknown main type text gives an empty object,
// which callers can test for.
QJsonObject kvRemoteSwitchSettingLog::getSwitchLogObj() const
{
    const auto found = m_typeMap.constFind(m_pComMainType->currentText());
    if (found == m_typeMap.constEnd())
        return QJsonObject();
    const QDateTime start = m_pDateTimeEditStart->getDateTime();
    const QDateTime end = m_pDateTimeEditEnd->getDateTime();
    const QString datePattern = QLatin1String(kLogDatePattern);
    const QString timePattern = QLatin1String(kLogTimePattern);
    QJsonObject data{{QStringLiteral("start_date"), KvDate::toString(start.date(), datePattern)},
                     {QStringLiteral("end_date"), KvDate::toString(end.date(), datePattern)},
                     {QStringLiteral("start_time"), KvTime::toString(start.time(), timePattern)},
                     {QStringLiteral("end_time"), KvTime::toString(end.time(), timePattern)},
                     {QStringLiteral("main_type"), found.value()}};
    return QJsonObject{{QStringLiteral("data"), data}};
}

// Turns year:month:day into month/day/year, the order dateTimeText parses. Text with fewer than
// three parts, or with one of the first three empty, comes back unchanged.
QString kvRemoteSwitchSettingLog::Conversionformat(QString date)
{
    const QStringList parts = date.split(QLatin1Char(':'));
    if (parts.size() >= 3 && !parts.at(0).isEmpty() && !parts.at(1).isEmpty() && !parts.at(2).isEmpty())
        return QStringLiteral("%1/%2/%3").arg(parts.at(1), parts.at(2), parts.at(0));
    return date;
}

// Turns a log reply into the filtered record list and shows its first page. The sub type and port
// are read from the lists at this moment, so changing them later has no effect until another reply
// arrives.
void kvRemoteSwitchSettingLog::AnalysisSwitchLog(QJsonObject reply)
{
    m_records.clear();
    qDebug() << "AnalysisSwitchLog" << reply;
    const QJsonObject data = reply.value(QStringLiteral("data")).toObject();
    if (!data.isEmpty())
        kvswitchlook::notice(kLogIdFound, true);
    const QJsonArray entries = data.value(QStringLiteral("log")).toArray();
    const auto sub = m_typeMap.constFind(m_comSubType->currentText());
    if (sub == m_typeMap.constEnd())
        return;
    const int portIndex = m_comPortType->currentIndex();
    QList<_KvSwitchInfoLog> kept;
    for (const QJsonValue &v : entries) {
        const QJsonObject e = v.toObject();
        _KvSwitchInfoLog r;
        r.address = e.value(QStringLiteral("ip")).toString();
        const QJsonValue port = e.value(QStringLiteral("port"));
        // A missing or null port becomes -1, which keeps it apart from a real port 0.
        r.port = port.isUndefined() || port.isNull() ? -1 : port.toInt();
        r.subType = e.value(QStringLiteral("sub_type")).toString();
        r.mainType = e.value(QStringLiteral("main_type")).toString();
        r.date = Conversionformat(e.value(QStringLiteral("start_date")).toString());
        r.time = e.value(QStringLiteral("start_time")).toString();
        const bool subOk = sub.value() == QLatin1String(kLogAll) || sub.value() == r.subType;
        // Index 0 accepts every record. With a port chosen, records without a port drop out, since
        // -1 matches no index.
        const bool portOk = portIndex <= 0 || portIndex == r.port;
        // Prepending reverses the reply, so its last entry is shown first.
        if (subOk && portOk)
            kept.prepend(r);
    }
    m_records = kept;
    // Sets the page count and resets the page field before the first page is shown.
    updatePageCountRsp(m_records.size());
    showPage(1);
}

// Rounds the page count up, so one record more than a full page adds a second page. No records
// still count as one page, and the label then reads /1.
void kvRemoteSwitchSettingLog::updatePageCountRsp(int count)
{
    m_pageCount = count / kRowsPerPage + (count % kRowsPerPage ? 1 : 0);
    if (m_pageCount == 0)
        m_pageCount = 1;
    m_pLabPage->setText(QStringLiteral("/%1").arg(m_pageCount));
    m_currentPage = 1;
    m_pEditPage->setText(QStringLiteral("1"));
}

// Shows a page counted from 1. The end is cut to the list size for a short last page, and a page
// beyond the list shows an empty table.
void kvRemoteSwitchSettingLog::showPage(int page)
{
    m_currentPage = page;
    const int from = (page - 1) * kRowsPerPage;
    const int to = qMin(page * kRowsPerPage, m_records.size());
    m_model->SetLoginfo(from < to ? m_records.mid(from, to - from) : QList<_KvSwitchInfoLog>());
}

void kvRemoteSwitchSettingLog::OnPageBtnClick()
{
    if (m_records.isEmpty())
        return;
    // One slot serves the four pager buttons and tells them apart by sender, so it has to be
    // reached through their clicked signals, as eventFilter does too.
    QObject *from = sender();
    int page = m_currentPage;
    // Has no early return for page 1, so the page field is rewritten even when nothing moves.
    if (from == m_pBtnFirst) {
        page = 1;
    } else if (from == m_pBtnLast) {
        if (m_currentPage == m_pageCount)
            return;
        page = m_pageCount;
    } else if (from == m_pBtnPrev) {
        if (m_currentPage < 2)
            return;
        page = m_currentPage - 1;
    } else if (from == m_pBtnNext) {
        if (m_currentPage >= m_pageCount)
            return;
        page = m_currentPage + 1;
    }
    m_pEditPage->setText(QString::number(page));
    showPage(page);
}

// Handles Return and Enter in the page field by going to the typed page. Numbers outside the range
// are sent through the First and Last buttons.
bool kvRemoteSwitchSettingLog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_pEditPage && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int page = m_pEditPage->text().toInt();
            // Text that is not a number converts to 0 and therefore leads to the first page as
            // well.
            if (page <= 0) {
                m_pEditPage->setText(QStringLiteral("0"));
                emit m_pBtnFirst->clicked();
            } else if (page >= m_pageCount) {
                // Written before the signal because the Last handler returns early when that page
                // is already shown, which would leave the typed number standing.
                m_pEditPage->setText(QString::number(m_pageCount));
                emit m_pBtnLast->clicked();
            } else {
                showPage(page);
            }
        }
    }
    // The key is not consumed, so the edit field still receives it.
    return QWidget::eventFilter(watched, event);
}

// Exports every filtered record, not just the visible page, to a file chosen by the operator.
// Without records no dialog opens.
void kvRemoteSwitchSettingLog::exportSwitchLog()
{
    if (m_records.isEmpty())
        return;
    KvFileDialog dialog;
    dialog.m_fileMode = QFileDialog::AnyFile;
    dialog.m_acceptMode = QFileDialog::AcceptSave;
    dialog.m_strDir = Model_ServiceLocator::s_bcurPath;
    dialog.m_strFilter = QStringLiteral(".xlsx");
    dialog.showDialog();
    // No file name means the dialog was cancelled.
    if (dialog.m_strFile.isEmpty())
        return;
    // Remembers the folder in the shared path for the next dialog, even if the writing below
    // fails.
    Model_ServiceLocator::s_bcurPath = QFileInfo(dialog.m_strFile).path();
    const QString path = kvswitchlook::savePath(dialog.m_strFile, QStringLiteral(".xlsx"));
    QStringList headers;
    for (int id : kLogExportHeaderIds)
        headers << LoadStringFromID(id);
    QList<QVariantList> rows;
    for (int i = 0; i < m_records.size(); ++i) {
        const _KvSwitchInfoLog &r = m_records.at(i);
        // The cells follow the header order and use the model's own text functions, so the file
        // matches the table. Unlike there, the number runs on across pages.
        rows << QVariantList{QString::number(i + 1), m_model->dateTimeText(r), m_model->typeText(r.mainType),
                             m_model->typeText(r.subType), r.port == -1 ? QString() : m_model->getethName(r.port),
                             r.address};
    }
    const WorkbookWriter &writer = workbookWriter();
    // A writer that was set replaces the default. If writing fails, the path field keeps its old
    // text and no success notice appears.
    if (!(writer ? writer(path, headers, rows) : KvWorkbook::saveTableSafely(path, headers, rows)))
        return;
    line_path->setText(path);
    kvswitchlook::notice(kLogIdExported, true);
}
