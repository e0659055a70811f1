// The switch settings pages of their own: the log page (filters, paging,
// export read back by openpyxl), the network page's DHCP row and save, the
// information page's port table, the user page's password rules and the
// system page's firmware file.
#include "SwitchSettingsAids.h"
#include "KvTestSupport.h"
#include "SwitchWindowAids.h"
#include "KvAlarmConfigBtn.h"
#include "KvClientSvgPushBtn.h"
#include "KvDateTimeEdit.h"
#include "KvNetworkRuleCases.h"
#include "KvToolTipClear.h"
#include "KvWorkbook.h"
#include "KvXPComboBox.h"
#include "kvBaseLineEdit.h"
#include "kvRemoteSwitchSettingInfo.h"
#include "kvRemoteSwitchSettingLog.h"
#include "kvRemoteSwitchSettingNetWork.h"
#include "kvRemoteSwitchSettingSysMain.h"
#include "kvRemoteSwitchSettingUser.h"
#include "kvRemoteConfigModel.h"
#include "kvRemoteSwitchSettingButton.h"
#include "kvSwitchBtn.h"

#include <QCheckBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QProcess>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QToolTip>

#include <sys/stat.h>

namespace {

using namespace switchtest;

// The number n makes an entry recognisable by its address, 192.0.2.n, and sets the minute, which
// wraps at 60: entry 75 gets 07:15:00. Without a port the key is left out, which is not the same
// as port 0.
QJsonObject logEntry(int n, const char *sub, QJsonValue port = QJsonValue(QJsonValue::Undefined))
{
    QJsonObject e{{"main_type", "Operate"}, {"sub_type", sub}, {"start_date", "2026:12:18"},
                  {"start_time", QStringLiteral("07:%1:00").arg(n % 60, 2, 10, QLatin1Char('0'))},
                  {"ip", QStringLiteral("192.0.2.%1").arg(n)}};
    if (!port.isUndefined())
        e.insert("port", port);
    return e;
}

QJsonObject logReply(const QJsonArray &entries)
{
    return replyOfType(158, 200, QJsonObject{{"data", QJsonObject{{"log", entries}}}});
}

// Entries run from 1 to count with ports 1, 2, 0, 1 and so on. Entry 31 therefore has port 31 % 3
// = 1, which the export test relies on.
QJsonArray loginEntries(int count)
{
    QJsonArray a;
    for (int i = 1; i <= count; ++i)
        a.append(logEntry(i, "Login", i % 3));
    return a;
}

// Filling a field with setText() doesn't submit it; this key press does, as the operator's would.
void pressReturn(QWidget *w) { QTest::keyClick(w, Qt::Key_Return); }

// Adds nothing to its base. It gives the tests here a suite of their own and a common parent for
// the parameterised fixtures below.
class SwitchPages : public SwitchWindowTest {};

// lastPageRows is the number of rows left after going to the last page: 31 records make two pages,
// and the second has 1 row.
struct LogCountRow {
    int records;
    int pages;
    int lastPageRows;
};

class LogPaging : public SwitchPages, public ::testing::WithParamInterface<LogCountRow> {};

TEST_P(LogPaging, thirty_rows_make_a_page)
{
    kvRemoteSwitchSettingLog page;
    page.AnalysisSwitchLog(logReply(loginEntries(GetParam().records)));
    EXPECT_EQ(page.pageCount(), GetParam().pages);
    EXPECT_EQ(page.m_pLabPage->text(), QStringLiteral("/%1").arg(GetParam().pages));
    EXPECT_EQ(page.m_pEditPage->text(), "1");
    // Emitting the button's signal runs what is connected to it without a shown page or a mouse.
    emit page.m_pBtnLast->clicked();
    EXPECT_EQ(page.model()->rowCount(), GetParam().lastPageRows);
    // The number column starts again on each page: of 31 records, the one on page 2 is shown as 1.
    // The export, in contrast, counts on to 31.
    if (GetParam().lastPageRows)
        EXPECT_EQ(page.model()->index(0, 0).data().toInt(), 1);
}

// A full page, one record more than a page, and none at all. With no records the page still counts
// one, so the field reads 1 and the label /1.
INSTANTIATE_TEST_SUITE_P(Counts, LogPaging,
                         ::testing::Values(LogCountRow{30, 1, 30}, LogCountRow{31, 2, 1}, LogCountRow{0, 1, 0}));

TEST_F(SwitchPages, the_log_shows_the_newest_entry_first_and_filters_sub_type_and_port)
{
    kvRemoteSwitchSettingLog page;
    // The port names and the entries of the port filter depend on the model, so it is set before
    // the reply is read. On this one port 17 is shown as G1.
    page.setPortSubInfo(kModel18);
    const QJsonArray entries{logEntry(1, "Login", 3), logEntry(2, "Logout", 3), logEntry(3, "Login"),
                             logEntry(4, "Login", 17)};
    page.AnalysisSwitchLog(logReply(entries));
    ASSERT_EQ(page.keptRecords().size(), 4);
    // The reply is kept in reverse: entry 4, sent last, comes first, and entry 3, which has no
    // port, is second with an empty port cell.
    EXPECT_EQ(page.keptRecords().first().address, "192.0.2.4");
    EXPECT_EQ(page.model()->index(0, 4).data().toString(), "G1");
    EXPECT_EQ(page.model()->index(1, 4).data().toString(), "");
    // The switch sends the date as 2026:12:18; the page keeps it month first and with slashes.
    EXPECT_EQ(page.keptRecords().at(1).date, "12/18/2026");
    EXPECT_EQ(notice(), LoadStringFromID(1642));

    // The filters work while a reply is read, so the same reply is handed in again. Of the four
    // entries, 2 fails on its sub type, 3 has no port and 4 has port 17, which leaves entry 1.
    page.m_comSubType->setCurrentText(LoadStringFromID(2160));
    page.m_comPortType->setCurrentIndex(3);
    page.AnalysisSwitchLog(logReply(entries));
    ASSERT_EQ(page.keptRecords().size(), 1);
    EXPECT_EQ(page.keptRecords().first().address, "192.0.2.1");
    page.resize(700, 520); // its place in the window
    savePagePicture(&page, QStringLiteral("log_filtered"));
}

TEST_F(SwitchPages, return_in_the_page_field_goes_to_the_first_last_or_typed_page)
{
    kvRemoteSwitchSettingLog page;
    // 75 records fill two pages of 30 and one of 15.
    page.AnalysisSwitchLog(logReply(loginEntries(75)));
    ASSERT_EQ(page.pageCount(), 3);
    struct Step {
        const char *typed;
        int page;
        const char *field;
    };
    // The steps run one after the other on the same page. "abc" is typed while page 2 is shown and
    // must lead to page 1, not stay. Numbers below the range go to the first page, those above it
    // to the last, and the field is rewritten to the page reached.
    for (const Step s : {Step{"2", 2, "2"}, Step{"abc", 1, "1"}, Step{"0", 1, "1"}, Step{"-2", 1, "1"},
                         Step{"9", 3, "3"}}) {
        page.m_pEditPage->setText(QLatin1String(s.typed));
        pressReturn(page.m_pEditPage);
        EXPECT_EQ(page.currentPage(), s.page) << s.typed;
        EXPECT_EQ(page.m_pEditPage->text(), QLatin1String(s.field)) << s.typed;
    }
    // A page that has had no reply yet puts 0 into the field, unlike one that has read a reply
    // without records, where it reads 1.
    kvRemoteSwitchSettingLog empty;
    empty.m_pEditPage->setText(QStringLiteral("abc"));
    pressReturn(empty.m_pEditPage);
    EXPECT_EQ(empty.m_pEditPage->text(), "0");
}

TEST_F(SwitchPages, the_search_body_carries_the_range_and_main_type_and_a_reversed_range_is_refused)
{
    kvRemoteSwitchSettingLog page;
    page.m_pComMainType->setCurrentIndex(4);
    page.m_pDateTimeEditStart->setDateTime(QDateTime(QDate(2026, 3, 7), QTime(8, 5, 9)));
    page.m_pDateTimeEditEnd->setDateTime(QDateTime(QDate(2026, 3, 8), QTime(23, 0, 0)));
    // The whole object is compared, so a key too many fails as well. The dates go out month first,
    // and the main type goes as the switch's own word, not as the translated text of the box.
    const QJsonObject data = page.getSwitchLogObj().value("data").toObject();
    EXPECT_EQ(data, (QJsonObject{{"start_date", "03/07/2026"}, {"end_date", "03/08/2026"}, {"start_time", "08:05:09"},
                                 {"end_time", "23:00:00"}, {"main_type", "Alarm"}}));
    QSignalSpy asked(&page, &kvRemoteSwitchSettingLog::SearchSwitchLogReq);
    page.onSearchClicked();
    EXPECT_EQ(asked.size(), 1);
    // The end is now a day before the start. The count has to stay at 1: the notice comes instead
    // of the request, not in addition to it.
    page.m_pDateTimeEditEnd->setDateTime(QDateTime(QDate(2026, 3, 6), QTime(0, 0, 0)));
    page.onSearchClicked();
    EXPECT_EQ(asked.size(), 1);
    EXPECT_EQ(notice(), LoadStringFromID(473));
}

TEST_F(SwitchPages, advanced_config_is_offered_only_on_the_sixteen_port_switch)
{
    kvRemoteSwitchSettingLog page;
    const QString advanced = LoadStringFromID(2564);
    // Before a model is set, the entry must be missing too, so it is added for the model and not
    // removed for the others.
    EXPECT_EQ(page.m_comSubType->findText(advanced), -1);
    page.setPortSubInfo(kModel18);
    EXPECT_GE(page.m_comSubType->findText(advanced), 0);
    // 18 ports and one more entry at the front, which makes the index in the box equal to the port
    // number.
    EXPECT_EQ(page.m_comPortType->count(), 19);
    // Another main type refills the box of sub types. The entry of the model must not be carried
    // over into a list it doesn't belong to.
    page.SetSubType(3);
    EXPECT_EQ(page.m_comSubType->findText(advanced), -1);
    EXPECT_EQ(page.m_comSubType->count(), 3);
}

TEST_F(SwitchPages, the_export_holds_every_kept_record_as_openpyxl_reads_it)
{
    QTemporaryDir dir;
    kvRemoteSwitchSettingLog page;
    page.setPortSubInfo(kModel9);
    // One record more than a page holds, so an export of the shown page alone would be caught by
    // the row count.
    page.AnalysisSwitchLog(logReply(loginEntries(31)));
    // The name is chosen with another suffix; the page replaces it, and report.xlsx is what has to
    // exist afterwards.
    const QString chosen = dir.filePath(QStringLiteral("report.csv"));
    // Stands in for the modal dialog, which would wait for an operator. The path is captured by
    // value, so the runner doesn't depend on a local of this test.
    KvFileDialog::setDialogRunner([chosen](KvMacFileDialog *d) {
        d->selectFile(chosen);
        return int(QDialog::Accepted);
    });
    // Takes the place of the page's own writer and gets the headers and rows as the page collected
    // them, so this test checks the content apart from the way the file is put in place.
    kvRemoteSwitchSettingLog::setWorkbookWriter(
        [](const QString &path, const QStringList &headers, const QList<QVariantList> &rows) {
            KvWorkbook book;
            book.addSheet(QStringLiteral("Sheet1"));
            for (int c = 0; c < headers.size(); ++c)
                book.write(1, c + 1, headers.at(c));
            for (int r = 0; r < rows.size(); ++r) {
                // Cells count from 1 and row 1 holds the headers, so record 0 goes to row 2.
                for (int c = 0; c < rows.at(r).size(); ++c)
                    book.write(r + 2, c + 1, rows.at(r).at(c));
            }
            return book.saveAs(path);
        });
    page.exportSwitchLog();
    // The writer is a static setting of the page class and would otherwise stay for the tests that
    // follow.
    kvRemoteSwitchSettingLog::setWorkbookWriter(nullptr);
    const QString written = dir.filePath(QStringLiteral("report.xlsx"));
    EXPECT_EQ(page.line_path->text(), written);
    QProcess py;
    // The file is read by a program that shares no code with the writer. It prints the cells as
    // JSON, one array per row.
    py.start(kvtest::systemPython(),
             {QStringLiteral("-c"),
              QStringLiteral("import openpyxl,sys,json;ws=openpyxl.load_workbook(sys.argv[1]).active;"
                             "print(json.dumps([[c.value for c in r] for r in ws.iter_rows()]))"),
              written});
    ASSERT_TRUE(py.waitForFinished(kvtest::deadlineMs(kPeerWaitMs)));
    const QJsonArray rows = QJsonDocument::fromJson(py.readAllStandardOutput()).array();
    // One header row and 31 records. What the reader wrote to its error output is shown if the
    // count differs, for instance when it could not open the file.
    ASSERT_EQ(rows.size(), 32) << py.readAllStandardError().toStdString();
    EXPECT_EQ(rows.at(0).toArray().at(0).toString(), LoadStringFromID(154));
    // toString() gives an empty string for a JSON number, so this also shows that the number
    // column is stored as text.
    EXPECT_EQ(rows.at(1).toArray().at(0).toString(), "1");
    EXPECT_EQ(rows.at(31).toArray().at(0).toString(), "31");
    // The first record is the newest, entry 31: its address ends in 31, its port is 31 % 3 = 1 and
    // its sub type is the text for Login.
    EXPECT_EQ(rows.at(1).toArray().at(5).toString(), "192.0.2.31");
    EXPECT_EQ(rows.at(1).toArray().at(4).toString(), "Eth1");
    EXPECT_EQ(rows.at(1).toArray().at(3).toString(), LoadStringFromID(2160));
}

// The export is written beside its target and renamed over it: a file of
// the operator's that has the name it once used ("report.xlsx.part") is
// neither written over nor removed, where it was deleted at every export;
// nothing of the export's own is left beside the workbook, which gets the
// mode of a new file.
TEST_F(SwitchPages, the_export_leaves_a_file_of_the_operators_beside_it_as_it_was)
{
    QTemporaryDir dir;
    kvRemoteSwitchSettingLog page;
    page.setPortSubInfo(kModel9);
    page.AnalysisSwitchLog(logReply(loginEntries(3)));
    const QString written = dir.filePath(QStringLiteral("report.xlsx"));
    const QString own = written + QStringLiteral(".part");
    {
        // The inner block closes the file, so its content is on disk before the export starts.
        QFile f(own);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("the operator's notes");
    }
    KvFileDialog::setDialogRunner([written](KvMacFileDialog *d) {
        d->selectFile(written);
        return int(QDialog::Accepted);
    });
    // No writer is set here, so the page's own one makes the file; the names, the mode and the row
    // count below are its result.
    page.exportSwitchLog();
    EXPECT_EQ(page.line_path->text(), written);
    QFile kept(own);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("the operator's notes"));
    // The exact list of names shows both things at once: the operator's file is still there, and
    // no other file has been added.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"report.xlsx", "report.xlsx.part"}));
    // umask() can't be read without setting it, so the second call puts the old value back at
    // once.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(written).constData(), &st), 0);
    // A new file gets 0666 less the bits of the mask, for example 0644 with a mask of 022. A
    // temporary file renamed into place would keep a narrower mode such as 0600 if nobody widened
    // it.
    EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);
    QProcess py;
    py.start(kvtest::systemPython(),
             {QStringLiteral("-c"),
              QStringLiteral("import openpyxl,sys;print(openpyxl.load_workbook(sys.argv[1]).active.max_row)"), written});
    ASSERT_TRUE(py.waitForFinished(kvtest::deadlineMs(kPeerWaitMs)));
    // The header row and the 3 records.
    EXPECT_EQ(py.readAllStandardOutput().trimmed(), QByteArray("4")) << py.readAllStandardError().toStdString();
}

// One switch as the page sees it: its model, the software version it reports and whether the DHCP
// row is expected.
struct DhcpRow {
    quint64 model;
    const char *version;
    bool shown;
};

class NetworkDhcp : public SwitchPages, public ::testing::WithParamInterface<DhcpRow> {};

TEST_P(NetworkDhcp, the_dhcp_row_follows_model_and_software_date)
{
    kvRemoteSwitchSettingNetWork page;
    // Model and version are filled in before the page gets the device, as the row is decided from
    // them.
    sw.m_devSubType = GetParam().model;
    sw.m_version = QLatin1String(GetParam().version);
    page.setCurDevice(&sw);
    // isVisible() is false for a child of a hidden page, so without this the rows that expect the
    // setting to be shown would fail.
    page.show();
    EXPECT_EQ(page.m_pWidDHCP->isVisible(), GetParam().shown);
    EXPECT_EQ(page.m_pLabDHCP->isVisible(), GetParam().shown);
}

// On kModel9 the row appears from the date 20230625 on: the day before is still without it. A
// version that has no date counts as too old there, while kModel18 has the row even with a date of
// 2020. The hyphenated date fixes how such a version is taken.
INSTANTIATE_TEST_SUITE_P(Versions, NetworkDhcp,
                         ::testing::Values(DhcpRow{kModel9, "V1.0-20230624", false},
                                           DhcpRow{kModel9, "V1.0-20230625", true},
                                           DhcpRow{kModel5, "V1.0-20230101", false},
                                           DhcpRow{kModel9, "V1.0-2023-0101", true},
                                           DhcpRow{kModel9, "V1.0-beta", false},
                                           DhcpRow{kModel18, "V1.0-20200101", true}));

TEST_F(SwitchPages, the_network_page_loads_disables_under_dhcp_and_saves_what_it_shows)
{
    kvRemoteSwitchSettingNetWork page;
    // The third port has a key the page has no field for. The list must come back from the save
    // exactly as it was received, this key included.
    const QJsonArray ports{QJsonObject{{"internal_port", 1}}, QJsonObject{{"internal_port", 2}},
                           QJsonObject{{"internal_port", 3}, {"x", 1}}};
    page.setcurNetworkInfo(replyOfType(159, 200, QJsonObject{{"data", QJsonObject{{"wan", QJsonObject{{"dhcp", true},
                                                                                                        {"ip_address", "10.0.0.9"},
                                                                                                        {"ipv6_prefixlen", 64}}},
                                                                                    {"port", ports}}}}));
    // The field shows how many ports were reported.
    EXPECT_EQ(page.m_pLinePort->text(), "3");
    // Under DHCP the address is shown but can't be edited; switching DHCP off below opens the
    // field again and keeps its text.
    EXPECT_FALSE(page.m_pLineIPv4Address->isEnabled());
    EXPECT_EQ(page.m_pLineIPv4Address->text(), "10.0.0.9");
    page.m_pWidDHCP->setBtnStatus(false);
    EXPECT_TRUE(page.m_pLineIPv4Address->isEnabled());
    // The address the switch had from DHCP, now to be fixed, is checked as
    // typed: it needs its mask.
    page.m_pLineMaskAddress->setText(QStringLiteral("255.0.0.0"));
    // A prefix that is no length is refused, where it went as 0.
    page.m_pLineIpv6Prefix->setText(QStringLiteral("12a"));
    QSignalSpy saves(&page, &kvRemoteSwitchSettingNetWork::SaveNetworkInfo);
    page.onSaveClicked();
    // The address and mask are in order by now, so it is the prefix that holds the save back.
    EXPECT_EQ(saves.size(), 0);
    page.m_pLineIpv6Prefix->setText(QStringLiteral("48"));
    page.onSaveClicked();
    ASSERT_EQ(saves.size(), 1);
    const QJsonObject data = saves.at(0).at(0).toJsonObject().value("data").toObject();
    // The default of -1 is returned for a missing key or a string as well, so this demands the
    // number 48. In the same way the default true below makes a missing dhcp key fail.
    EXPECT_EQ(data.value("wan").toObject().value("ipv6_prefixlen").toInt(-1), 48);
    EXPECT_EQ(data.value("wan").toObject().value("dhcp").toBool(true), false);
    EXPECT_EQ(data.value("port").toArray(), ports);
    savePagePicture(&page, QStringLiteral("network"));
    // At the page's own size no caption is cut.
    for (const char *name : {"m_pLabDHCP", "m_pLabIPv4Address", "m_pLabMaskAddress", "m_pLabGateway", "m_pLabDns1",
                             "m_pLabDns2", "m_pLabPort"}) {
        // The labels are found by object name, so a caption renamed in the page fails here by name
        // instead of being passed over.
        const auto *caption = page.findChild<QLabel *>(QLatin1String(name));
        ASSERT_NE(caption, nullptr) << name;
        EXPECT_GE(caption->width(), caption->sizeHint().width()) << name;
    }
}

// A fixed address, mask and gateway follow the rules every page that sends
// them keeps, tested with the one table of those pages: a row the rules
// refuse is refused at its field with the rule's text and nothing is sent;
// the others go out as typed. A switch may have no gateway; under DHCP, and
// for what the switch reported unchanged, nothing is checked. Before, the
// page sent any address as typed, and a switch given one of the refused rows
// dropped off the network.
TEST_F(SwitchPages, the_network_save_keeps_the_address_rules_of_every_page)
{
    kvRemoteSwitchSettingNetWork page;
    // The focus is checked further down, and a widget in a page that isn't shown can't have it.
    page.show();
    // Reported: a /32 mask the rules refuse, sent back unchanged.
    page.setcurNetworkInfo(replyOfType(159, 200, QJsonObject{{"data", QJsonObject{{"wan", QJsonObject{
                                                                         {"dhcp", false},
                                                                         {"ip_address", "10.1.2.3"},
                                                                         {"subnet_mask", "255.255.255.255"},
                                                                         {"gateway", "10.9.9.9"}}}}}}));
    QSignalSpy saves(&page, &kvRemoteSwitchSettingNetWork::SaveNetworkInfo);
    // The mask would be refused if typed. It goes out because it is what the switch reported and
    // nobody has changed it.
    page.onSaveClicked();
    ASSERT_EQ(saves.size(), 1) << "as reported";
    for (const kvtest::NetworkRuleCase &c : kvtest::networkRuleCases()) {
        SCOPED_TRACE(c.what);
        page.m_pLineIPv4Address->setText(QString::fromLatin1(c.address));
        page.m_pLineMaskAddress->setText(QString::fromLatin1(c.mask));
        page.m_pLineGateway->setText(QString::fromLatin1(c.gateway));
        // A text left from the row before could be taken for this row's refusal, above all where
        // two rows expect the same one.
        kvtest::clearToolTip();
        // The spy collects over the whole table, so each row compares with the count it started
        // from.
        const int before = saves.size();
        page.onSaveClicked();
        if (c.problem == kvaddress::NetworkProblem::None) {
            ASSERT_EQ(saves.size(), before + 1);
            const QJsonObject wan = saves.last().at(0).toJsonObject().value("data").toObject().value("wan").toObject();
            EXPECT_EQ(wan.value("ip_address").toString(), QLatin1String(c.address));
            EXPECT_EQ(wan.value("subnet_mask").toString(), QLatin1String(c.mask));
            EXPECT_EQ(wan.value("gateway").toString(), QLatin1String(c.gateway));
            continue;
        }
        EXPECT_EQ(saves.size(), before) << "nothing sent";
        // The tip may not be up when onSaveClicked() returns, so the text is waited for, at most
        // five seconds.
        EXPECT_TRUE(kvtest::waitUntil(
            [&] { return QToolTip::text() == LoadStringFromID(c.text); }, 5000))
            << QToolTip::text().toStdString();
        // Both problems of the mask belong to the mask field, the address has its own, and
        // whatever remains is a matter of the gateway.
        QWidget *field = c.problem == kvaddress::NetworkProblem::Address ? page.m_pLineIPv4Address
                         : c.problem == kvaddress::NetworkProblem::Mask || c.problem == kvaddress::NetworkProblem::MaskTooNarrow
                             ? page.m_pLineMaskAddress
                             : page.m_pLineGateway;
        EXPECT_TRUE(field->hasFocus()) << "the field of the rule has the focus";
    }
    kvtest::clearToolTip();
    // Without a gateway: the address and mask alone.
    page.m_pLineIPv4Address->setText(QStringLiteral("192.168.1.100"));
    page.m_pLineMaskAddress->setText(QStringLiteral("255.255.255.0"));
    page.m_pLineGateway->clear();
    int before = saves.size();
    page.onSaveClicked();
    EXPECT_EQ(saves.size(), before + 1) << "no gateway";
    // Under DHCP the greyed fields go back unchecked.
    page.m_pLineIPv4Address->setText(QStringLiteral("0.0.0.0"));
    page.m_pWidDHCP->setBtnStatus(true);
    before = saves.size();
    page.onSaveClicked();
    EXPECT_EQ(saves.size(), before + 1) << "DHCP";
}

// The DNS servers and the IPv6 rows go to the switch only as addresses (or
// empty, none) and a prefix length from 0 to 128, as the ONVIF page and the
// recorder's Network page check theirs: before, the page sent them as typed
// and a prefix that is no number as 0. Each is refused at its field with
// what is wrong and nothing is sent; what the switch reported and nobody
// changed goes back as it came, whatever it is.
TEST_F(SwitchPages, the_dns_and_ipv6_rows_go_only_as_addresses_and_a_prefix_length)
{
    // One field changed from the reported state and what becomes of it. The member pointer names
    // the field on a page that doesn't exist yet, because the loop makes a new one for each row.
    struct Row {
        const char *what;
        kvBaseLineEdit *kvRemoteSwitchSettingNetWork::*field;
        const char *key;
        const char *typed;
        int refusal; // 0: sent as typed
    };
    using Page = kvRemoteSwitchSettingNetWork;
    const Row rows[] = {
        {"a DNS server", &Page::m_pLineDns1, "dns1", "192.168.1.53", 0},
        {"no first DNS server", &Page::m_pLineDns1, "dns1", "", 0},
        {"a DNS server of five numbers", &Page::m_pLineDns1, "dns1", "192.168.1.53.1", 3735},
        {"a DNS server over 255", &Page::m_pLineDns1, "dns1", "192.168.1.300", 3735},
        {"a DNS server by name", &Page::m_pLineDns2, "dns2", "dns.example", 3735},
        // Addresses no DNS server can have, where they were sent; 0.0.0.0 is none.
        {"a broadcast DNS server", &Page::m_pLineDns1, "dns1", "255.255.255.255", 4439},
        {"a multicast DNS server", &Page::m_pLineDns1, "dns1", "224.0.0.1", 4439},
        {"the switch itself as DNS server", &Page::m_pLineDns2, "dns2", "127.0.0.1", 4439},
        {"a DNS server of this network", &Page::m_pLineDns1, "dns1", "0.1.2.3", 4439},
        {"a DNS server of none", &Page::m_pLineDns1, "dns1", "0.0.0.0", 0},
        {"a second DNS server", &Page::m_pLineDns2, "dns2", "8.8.4.4", 0},
        {"an IPv6 address", &Page::m_pLineIpv6Address, "ipv6_address", "2001:db8::20", 0},
        {"no IPv6 address", &Page::m_pLineIpv6Address, "ipv6_address", "", 0},
        {"an IPv6 address with a wrong group", &Page::m_pLineIpv6Address, "ipv6_address", "2001:db8::g", 4432},
        {"an IPv4 address as IPv6 address", &Page::m_pLineIpv6Address, "ipv6_address", "192.168.1.20", 4432},
        {"an IPv6 gateway", &Page::m_pLineIpv6Gateway, "ipv6_gateway", "fe80::1", 0},
        {"an IPv6 gateway of two gaps", &Page::m_pLineIpv6Gateway, "ipv6_gateway", "fe80::1::2", 4432},
        {"a prefix of 0", &Page::m_pLineIpv6Prefix, "ipv6_prefixlen", "0", 0},
        {"a prefix of 128", &Page::m_pLineIpv6Prefix, "ipv6_prefixlen", "128", 0},
        {"a prefix of 129", &Page::m_pLineIpv6Prefix, "ipv6_prefixlen", "129", 4433},
        {"a prefix below 0", &Page::m_pLineIpv6Prefix, "ipv6_prefixlen", "-1", 4433},
        {"a prefix of letters", &Page::m_pLineIpv6Prefix, "ipv6_prefixlen", "abc", 4433},
        {"a prefix with letters after it", &Page::m_pLineIpv6Prefix, "ipv6_prefixlen", "64a", 4433},
        {"no prefix", &Page::m_pLineIpv6Prefix, "ipv6_prefixlen", "", 4433},
    };
    // Reported: a second DNS server and an IPv6 gateway that are none.
    const QJsonObject reported{{"dhcp", false},          {"ip_address", "192.168.1.20"}, {"subnet_mask", "255.255.255.0"},
                               {"gateway", "192.168.1.1"}, {"dns1", "192.168.1.1"},      {"dns2", "none"},
                               {"ipv6_address", ""},      {"ipv6_prefixlen", 64},         {"ipv6_gateway", "-"}};
    // A new page per row keeps the rows apart: a value refused in one can't hold back the save in
    // the next, and the spy counts from 0.
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        kvRemoteSwitchSettingNetWork page;
        page.show();
        page.setcurNetworkInfo(replyOfType(159, 200, QJsonObject{{"data", QJsonObject{{"wan", reported}}}}));
        QSignalSpy saves(&page, &kvRemoteSwitchSettingNetWork::SaveNetworkInfo);
        kvBaseLineEdit *field = page.*r.field;
        // Set after the reported values were loaded, so the page sees it as an edit wherever it
        // differs from them.
        field->setText(QLatin1String(r.typed));
        kvtest::clearToolTip();
        page.onSaveClicked();
        if (r.refusal) {
            EXPECT_EQ(saves.size(), 0) << "nothing sent";
            EXPECT_TRUE(kvtest::waitUntil([&] { return QToolTip::text() == LoadStringFromID(r.refusal); }, 5000))
                << QToolTip::text().toStdString();
            // The IPv6 rows are not shown, so only the DNS fields can take the focus.
            EXPECT_EQ(field->hasFocus(), field->isVisible());
            continue;
        }
        ASSERT_EQ(saves.size(), 1);
        const QJsonObject wan = saves.at(0).at(0).toJsonObject().value("data").toObject().value("wan").toObject();
        const QJsonValue sent = wan.value(QLatin1String(r.key));
        // The prefix goes out as a number and the other values as strings. Turning the number into
        // text lets one comparison serve both; "64" sent as a string would pass here, but the
        // network test above demands a number.
        EXPECT_EQ(sent.isDouble() ? QString::number(sent.toInt()) : sent.toString(), QLatin1String(r.typed));
        // The reported values nobody changed went back as they came.
        EXPECT_EQ(wan.value("dns2").toString(), QLatin1String(r.key) == QLatin1String("dns2") ? r.typed : "none");
        // The reported "-" is no address, and would be refused if typed. It has to survive a save
        // that changes another field.
        EXPECT_EQ(wan.value("ipv6_gateway").toString(),
                  QLatin1String(r.key) == QLatin1String("ipv6_gateway") ? r.typed : "-");
    }
    kvtest::clearToolTip();
}

TEST_F(SwitchPages, the_information_page_shows_bandwidth_and_port_type_as_sent)
{
    kvRemoteSwitchSettingInfo page;
    // The second port has no bandwidth, which is shown as 0M. Types 0 and 1 share one caption, 2
    // has its own, and 3, which the page doesn't know, leaves the cell empty.
    const QJsonArray ports{QJsonObject{{"index", 1}, {"port_name", "Eth1"}, {"bandwidth", 1000}, {"port_type", 1}},
                           QJsonObject{{"index", 2}, {"port_name", "Eth2"}, {"port_type", 0}},
                           QJsonObject{{"index", 3}, {"port_name", "SFP"}, {"port_type", 2}},
                           QJsonObject{{"index", 4}, {"port_name", "X"}, {"port_type", 3}}};
    page.setPortInfo(portsReply(ports));
    ASSERT_EQ(page.tableWidget->rowCount(), 4);
    EXPECT_EQ(page.tableWidget->item(0, 2)->text(), "1000M");
    EXPECT_EQ(page.tableWidget->item(1, 2)->text(), "0M");
    EXPECT_EQ(page.tableWidget->item(0, 3)->text(), page.tableWidget->item(1, 3)->text());
    EXPECT_EQ(page.tableWidget->item(2, 3)->text(), LoadStringFromID(3110));
    EXPECT_TRUE(page.tableWidget->item(3, 3)->text().isEmpty());
    // Marks a refresh the operator asked for. The next reply reports its end with a notice and
    // uses the mark up, so the reply further down, which nobody asked for, stays silent.
    page.refreshPending = true;
    page.setDeviceBasInfo(replyOfType(150, 200, QJsonObject{{"data", QJsonObject{{"port_num", 10}, {"device_id", 5},
                                                                                  {"mac", "Aa-bB"}}}}));
    EXPECT_EQ(notice(), LoadStringFromID(209));
    EXPECT_EQ(page.m_pLabPortNum->text(), "10");
    EXPECT_EQ(page.m_pLabMac->text(), "Aa-bB");
    // The page has no need to show the device id to keep it: the number from the reply has to
    // return in the save.
    EXPECT_EQ(page.getSaveInfo().value("data").toObject().value("device_id"), 5);
    page.setDeviceBasInfo(replyOfType(150, 200));
    EXPECT_TRUE(notice().isEmpty());
    savePagePicture(&page, QStringLiteral("information"));
}

// One set of rules, an entry and its outcome. The args are put one by one into the placeholders of
// the expected text, such as 8 and 15 for the allowed length.
struct RuleRow {
    const char *rules;
    const char *password;
    const char *confirm;
    int noticeId; // 0: accepted
    QStringList args;
};

class UserRules : public SwitchPages, public ::testing::WithParamInterface<RuleRow> {};

TEST_P(UserRules, the_new_password_is_checked_before_the_question)
{
    kvRemoteSwitchSettingUser page;
    page.setPassword(QStringLiteral("Admin1234"));
    const QJsonObject rules = QJsonDocument::fromJson(GetParam().rules).object();
    // With an empty set no rules are handed over, and the page uses its own: 7 characters are
    // refused and 8 accepted.
    if (!rules.isEmpty()) // none: the rules before the switch sent any
        page.getPassWordRule(replyOfType(169, 200, QJsonObject{{"data", QJsonObject{{"password", rules}}}}));
    page.m_pLinePassword->setText(QLatin1String(GetParam().password));
    page.m_pLineConfirm->setText(QLatin1String(GetParam().confirm));
    QSignalSpy started(&page, &kvRemoteSwitchSettingUser::UserSettingOperateSig);
    page.onSaveClicked();
    const QString shown = notice();
    if (GetParam().noticeId == 0) {
        // An accepted entry leads to one question for the current password, and the change starts
        // after it has been answered.
        EXPECT_EQ(started.size(), 1);
        EXPECT_EQ(questions, 1);
        return;
    }
    // A refused entry must not reach the switch.
    EXPECT_EQ(started.size(), 0);
    QString want = LoadStringFromID(GetParam().noticeId);
    for (const QString &a : GetParam().args)
        want = want.arg(a);
    // The notice may go on after the text of the rule, so its beginning is compared.
    EXPECT_TRUE(shown.startsWith(want)) << shown.toStdString() << " / " << want.toStdString();
}

// The order of the checks shows in the two rows for admin: with a minimum of 8 its length is
// refused, and with 5 it gets as far as the rule about the user name. In the last row, letters in
// both cases don't make up for the missing digit when two kinds are required.
INSTANTIATE_TEST_SUITE_P(
    Rules, UserRules,
    ::testing::Values(RuleRow{"{}", "abcdefg", "abcdefg", 1733, {"8", "15"}},
                      RuleRow{"{}", "abcdefgh", "abcdefgh", 0, {}},
                      RuleRow{"{}", "abcdefgh", "abcdefgX", 2005, {}},
                      RuleRow{R"({"min_length":8,"max_length":15,"not_same_username":true})", "admin", "admin", 1733,
                              {"8", "15"}},
                      RuleRow{R"({"min_length":5,"max_length":15,"not_same_username":true})", "admin", "admin", 1734, {}},
                      RuleRow{R"({"min_length":8,"deny_password":["Password1"]})", "Password1", "Password1", 1735, {}},
                      RuleRow{R"({"min_length":8,"character_combinations":["alpha","digit"],"character_combinations_num":2})",
                              "abcdefgh", "abcdefgh", 1736, {"2", "2"}},
                      RuleRow{R"({"min_length":8,"character_combinations":["alpha","digit"],"character_combinations_num":2})",
                              "abcd1234", "abcd1234", 0, {}},
                      RuleRow{R"({"min_length":8,"character_combinations":["Alpha","digit"],"character_combinations_num":2})",
                              "abcdEFGH", "abcdEFGH", 1736, {"2", "2"}}));

TEST_F(SwitchPages, a_wrong_current_password_starts_no_change)
{
    kvRemoteSwitchSettingUser page;
    page.setPassword(QStringLiteral("Admin1234"));
    page.m_pLinePassword->setText(QStringLiteral("Other5678"));
    page.m_pLineConfirm->setText(QStringLiteral("Other5678"));
    // The operator types a wrong password, reads the question's own notice,
    // and then closes the question.
    QString shownByQuestion;
    // Replaces the fixture's answer to the question with an operator who fails. The result is a
    // cancel even though OK was pressed, because a wrong entry leaves the question open until it
    // is closed.
    kvwidgets::setDialogRunner([this, &shownByQuestion](Dialog_Base *frame) {
        ++questions;
        auto *verify = qobject_cast<kvVerifyPassWord *>(frame->contentWidget());
        if (verify) {
            verify->m_pLinePassword->setText(QStringLiteral("guess"));
            verify->onOKClicked();
            // Read while the question is still open, since the page puts its own notice in place
            // afterwards.
            shownByQuestion = notice();
        }
        return int(ResultCancelled);
    });
    QSignalSpy started(&page, &kvRemoteSwitchSettingUser::UserSettingOperateSig);
    page.onSaveClicked();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(shownByQuestion, LoadStringFromID(853));
    // The new password passed its own check, so what stops the change here is the unanswered
    // question.
    EXPECT_EQ(started.size(), 0);
    // The question itself said the entry was wrong and was then closed: the
    // page tells that nothing changed, not again that a password was wrong.
    EXPECT_EQ(notice(), LoadStringFromID(4056));
}

TEST_F(SwitchPages, a_password_question_closed_without_an_entry_starts_no_change)
{
    kvRemoteSwitchSettingUser page;
    page.setPassword(QStringLiteral("Admin1234"));
    page.m_pLinePassword->setText(QStringLiteral("Other5678"));
    page.m_pLineConfirm->setText(QStringLiteral("Other5678"));
    // Closes the question without touching its field. The outcome has to be the same notice as
    // after a wrong guess, which shows that it depends on the question being closed.
    kvwidgets::setDialogRunner([this](Dialog_Base *) {
        ++questions;
        return int(ResultCancelled);
    });
    QSignalSpy started(&page, &kvRemoteSwitchSettingUser::UserSettingOperateSig);
    page.onSaveClicked();
    EXPECT_EQ(questions, 1);
    EXPECT_EQ(started.size(), 0);
    EXPECT_EQ(notice(), LoadStringFromID(4056));
}

TEST_F(SwitchPages, the_change_request_carries_the_permissions_the_switch_reported)
{
    kvRemoteSwitchSettingUser page;
    // True and false are mixed, so permissions swapped, reset or filled in with one default would
    // be noticed in the request.
    page.setCurUserInfo(replyOfType(148, 200, QJsonObject{{"data", QJsonObject{
        {"user_info", QJsonObject{{"username", "admin"}}},
        {"permission", QJsonObject{{"log_search", false}, {"parameter", true}, {"remote_reboot", false},
                                   {"remote_upgrade", true}, {"remote_reset", false}}}}}}));
    // The two keys have different sequence numbers, 4 and 5, which makes it visible below which
    // key went into which part: the salt's into the secondary authentication, the public key's
    // into the encrypted password.
    const QJsonObject keys{{"data", QJsonObject{{"Key_lists", QJsonArray{
        QJsonObject{{"type", "base_salt"}, {"key", QString::fromLatin1(QByteArray(32, 'k').toBase64())}, {"seq", 4}, {"iter", 10}},
        QJsonObject{{"type", "base_x_public"}, {"key", "0" + QString::fromLatin1(QByteArray(32, '\x09').toBase64())}, {"seq", 5}}}}}}};
    // Builds the body from the key list without sending anything, so the test needs no switch.
    const QJsonObject data = page.getSendJsonObj(keys).value("data").toObject();
    EXPECT_EQ(data.value("permission").toObject(),
              (QJsonObject{{"log_search", false}, {"parameter", true}, {"remote_reboot", false}, {"remote_upgrade", true},
                           {"remote_reset", false}}));
    EXPECT_EQ(data.value("user_info").toObject().value("username"), "admin");
    EXPECT_EQ(data.value("base_secondary_authentication").toObject().value("seq"), 4);
    EXPECT_EQ(data.value("user_info").toObject().value("base_enc_password").toObject().value("seq"), 5);
    savePagePicture(&page, QStringLiteral("user"));
}

TEST_F(SwitchPages, the_firmware_file_is_read_whole_in_pieces_and_one_too_large_is_refused)
{
    QTemporaryDir dir;
    kvRemoteSwitchSettingSysMain page;
    const QString path = dir.filePath(QStringLiteral("a.sw"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(1500, 'z'));
    f.close();
    page.readUpgradeFile(path);
    EXPECT_EQ(page.upgradeFileSize, 1500);
    EXPECT_EQ(page.upgradeFileData, QByteArray(1500, 'z'));

    // A sparse file larger than one byte array can hold.
    const QString big = dir.filePath(QStringLiteral("big.sw"));
    QFile b(big);
    ASSERT_TRUE(b.open(QIODevice::WriteOnly));
    // One byte over the limit. resize() sets the length without writing the content.
    ASSERT_TRUE(b.resize(kvRemoteSwitchSettingSysMain::maxUpgradeBytes() + 1));
    b.close();
    page.readUpgradeFile(big);
    EXPECT_EQ(notice(), LoadStringFromID(1665));
    // The 1500 bytes of the file before are dropped as well. If they stayed, an upgrade after the
    // refusal would send a file the operator had already replaced by another choice.
    EXPECT_EQ(page.upgradeFileSize, 0);
    EXPECT_TRUE(page.upgradeFileData.isEmpty());
    // The progress caption stands alone: no leading comma of a status-line tail.
    auto *progress = page.findChild<QLabel *>(QStringLiteral("m_pLabUpgrade"));
    ASSERT_NE(progress, nullptr);
    ASSERT_FALSE(progress->text().isEmpty());
    // A caption that began with a comma or a space would not start with a capital letter.
    EXPECT_TRUE(progress->text().at(0).isUpper()) << progress->text().toStdString();
    savePagePicture(&page, QStringLiteral("system"));
}

// The same path chosen again keeps the bytes already read while the file is
// unchanged; a file replaced under the same name (another time or size) is
// read again, or the switch would get the old firmware the operator replaced.
TEST_F(SwitchPages, a_firmware_file_chosen_again_is_read_again_only_when_it_changed)
{
    QTemporaryDir dir;
    kvRemoteSwitchSettingSysMain page;
    const QString path = dir.filePath(QStringLiteral("switch.sw"));
    const QDateTime first = QDateTime(QDate(2024, 3, 5), QTime(10, 0, 0));
    // An ASSERT inside a lambda leaves only the lambda, so the caller wraps the call in
    // ASSERT_NO_FATAL_FAILURE to stop the test as well.
    const auto writeFile = [&path](const QByteArray &bytes, const QDateTime &when) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        // Flushed before the time is set: bytes still in the buffer would be written at close and
        // give the file the current time instead.
        ASSERT_TRUE(f.flush());
        ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
        f.close();
    };
    KvFileDialog::setDialogRunner([path](KvMacFileDialog *d) {
        d->selectFile(path);
        return int(QDialog::Accepted);
    });
    // What is written to disk and what the page should hold afterwards. The two differ where the
    // page is expected not to read again.
    struct Step {
        const char *name;
        QByteArray written;
        QDateTime modified;
        QByteArray held;
    };
    // The steps build on each other with one page. The second writes b with the size and time of
    // the first, so a stays. The third differs in time alone and the fourth in size alone, and
    // either is enough for a new read.
    const Step steps[] = {
        {"first choice", QByteArray(1500, 'a'), first, QByteArray(1500, 'a')},
        {"same size and time: the bytes read stay", QByteArray(1500, 'b'), first, QByteArray(1500, 'a')},
        {"same size, later time", QByteArray(1500, 'c'), first.addSecs(60), QByteArray(1500, 'c')},
        {"other size, same time", QByteArray(1200, 'd'), first.addSecs(60), QByteArray(1200, 'd')},
    };
    for (const Step &step : steps) {
        SCOPED_TRACE(step.name);
        ASSERT_NO_FATAL_FAILURE(writeFile(step.written, step.modified));
        page.onOpenFileClicked();
        EXPECT_EQ(page.m_pLinePath->text(), path);
        EXPECT_EQ(page.upgradeFileName, QStringLiteral("switch.sw"));
        EXPECT_EQ(page.upgradeFileData, step.held);
        EXPECT_EQ(page.upgradeFileSize, step.held.size());
    }
    // The runner is a static setting, so it is taken back for the tests that follow.
    KvFileDialog::setDialogRunner(nullptr);
}

TEST_F(SwitchPages, the_tab_button_clicks_on_a_left_release_only_and_selects_without_repaint_when_unchanged)
{
    kvSwitchBtn b;
    b.setName(QStringLiteral("Name"));
    b.show();
    QSignalSpy clicks(&b, &kvSwitchBtn::btnClicked);
    QTest::mouseClick(&b, Qt::RightButton);
    EXPECT_EQ(clicks.size(), 0);
    QTest::mouseClick(&b, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);
    // A click reports itself and leaves the selection alone; the owner of the button sets it with
    // setSelectedEx().
    EXPECT_FALSE(b.isSelected());
    b.setSelectedEx(true, false);
    EXPECT_TRUE(b.property("selected").toBool());
    // The emptied style sheet serves as a marker: it stays empty if the call does nothing and is
    // filled if the look is applied again. With the second argument true this happens although the
    // state is the same.
    b.label()->setStyleSheet(QString());
    b.setSelectedEx(true, false);
    EXPECT_TRUE(b.label()->styleSheet().isEmpty());
    b.setSelectedEx(true, true);
    EXPECT_FALSE(b.label()->styleSheet().isEmpty());
    b.updateBtnName(7);
    EXPECT_EQ(b.label()->text(), "Name[7]");
    // While hidden the button ignores a new count, so the label keeps the 7.
    b.hide();
    b.updateBtnName(9);
    EXPECT_EQ(b.label()->text(), "Name[7]");
}

TEST_F(SwitchPages, the_picture_button_keeps_its_selected_look_while_hovered)
{
    kvRemoteSwitchSettingButton b;
    b.setInit(QStringLiteral("Switch/remoteNet"), QStringLiteral("Network"));
    b.show();
    QSignalSpy clicks(&b, &kvRemoteSwitchSettingButton::clicked);
    // This button reacts to the press itself, so no release is sent here, unlike with the tab
    // button above.
    QTest::mousePress(&b, Qt::RightButton);
    EXPECT_EQ(clicks.size(), 0);
    QTest::mousePress(&b, Qt::LeftButton);
    EXPECT_EQ(clicks.size(), 1);
    // The events are sent directly, so the result doesn't depend on where the pointer of the
    // machine is.
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&b, &enter);
    const QString hover = b.nameLabel()->styleSheet();
    QApplication::sendEvent(&b, &leave);
    const QString normal = b.nameLabel()->styleSheet();
    EXPECT_NE(hover, normal);
    // Once selected, the button keeps the hover look when the pointer leaves, where it went back
    // to the normal one before.
    b.setStatus(true);
    QApplication::sendEvent(&b, &leave);
    EXPECT_EQ(b.nameLabel()->styleSheet(), hover);
    EXPECT_EQ(b.palette().color(QPalette::Window), QColor(151, 183, 196));
    b.setPicStyle(7);
    EXPECT_EQ(b.nameLabel()->styleSheet(), hover);
}

TEST_F(SwitchPages, the_remote_config_model_holds_three_groups_of_four_one_and_three)
{
    kvRemoteConfigModel model;
    ASSERT_EQ(model.rowCount(), 3);
    // Entries per group, in the order of the rows; the names below are the text ids of the same
    // groups.
    const int sizes[] = {4, 1, 3};
    const int names[] = {1647, 1910, 2008};
    for (int g = 0; g < 3; ++g) {
        const QModelIndex group = model.index(g, 0);
        EXPECT_EQ(model.rowCount(group), sizes[g]);
        EXPECT_EQ(group.data().toString(), LoadStringFromID(names[g]));
        // parent() has to lead back from an entry to the very index of its group. A tree view
        // walks the model this way, and a mismatch would break expanding and selecting.
        EXPECT_EQ(model.parent(model.index(0, 0, group)), group);
    }
    // The second group has a single entry, the fifth when counted on after the four of the first
    // group.
    EXPECT_EQ(model.index(0, 0, model.index(1, 0)).data().toString(), LoadStringFromID(100)); // entry 5
    // Groups and entries show their theme pictures.
    for (const QModelIndex &node : {model.index(0, 0), model.index(2, 0, model.index(2, 0))}) {
        // A pixmap is asked for because an icon made from a missing file need not be null itself.
        const QIcon icon = node.data(Qt::DecorationRole).value<QIcon>();
        EXPECT_FALSE(icon.pixmap(QSize(20, 20)).isNull()) << node.data().toString().toStdString();
    }
    EXPECT_EQ(model.columnCount(), 1);
    EXPECT_FALSE(model.headerData(0, Qt::Horizontal).isValid());
    // The invalid index stands for the root, which has no object of its own, so callers have to
    // expect null.
    EXPECT_EQ(model.objectPointFromIndex(QModelIndex()), nullptr);
}

} // namespace
