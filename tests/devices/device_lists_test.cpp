// Device list files: XML (and its older form), the workbook, the sealed JSON
// file, the merge of imported devices, groups and channels, read and written
// against independent peers (openpyxl, libxlsxwriter, python-cryptography).
#include "DeviceAddAids.h"
#include "KvTestSupport.h"
#include "KvAddressRules.h"
#include "DevReport.h"
#include "ExportReferee.h"
#include "KvFileDialog.h"
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "kvLineEdit.h"
#include "kvVerifyPassWord.h"
#include "KvDevicesTree.h"
#include "KvWorkbook.h"
#include "Model_ServiceLocator.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QFileInfo>
#include <QDomDocument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <functional>

namespace {

QString peerScript() { return qEnvironmentVariable("KV_TEST_SOURCE_DIR") + QStringLiteral("/devices/device_lists_peer.py"); }

// Runs the peer; its standard output, or an empty array on failure.
QByteArray peer(const QStringList &args, const QByteArray &input = QByteArray(),
                const QStringList &env = QStringList())
{
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    for (const QString &kv : env)
        e.insert(kv.section(QLatin1Char('='), 0, 0), kv.section(QLatin1Char('='), 1));
    p.setProcessEnvironment(e);
    p.start(kvtest::systemPython(), QStringList{peerScript()} + args);
    if (!p.waitForStarted(kvtest::deadlineMs(10000)))
        return QByteArray();
    p.write(input);
    p.closeWriteChannel();
    if (!p.waitForFinished(kvtest::deadlineMs(60000)) || p.exitCode() != 0) {
        ADD_FAILURE() << p.readAllStandardError().toStdString();
        return QByteArray();
    }
    return p.readAllStandardOutput();
}

QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A device's answers to the report's three questions, as its signals bring them.
void answerReport(DeviceIteminfo *device, const char *name)
{
    emit device->SendHttpDevInfo(DevReport::kBaseInfo, QJsonObject{{"data", QJsonObject{{"device_name", name}}}}, 0);
    emit device->SendHttpDevInfo(DevReport::kDiskInfo, QJsonObject{{"data", QJsonObject{}}}, 0);
    emit device->SendHttpDevInfo(DevReport::kChannelInfo, QJsonObject{{"data", QJsonObject{}}}, 0);
}

class ListTest : public PipelineTest {
protected:
    void SetUp() override
    {
        PipelineTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        widget_device_table::setPasswordAsker([this] { return filePassword; });
    }
    void TearDown() override
    {
        widget_device_table::setFileChooser(nullptr);
        widget_device_table::setPasswordAsker(nullptr);
        hideMessage();
        PipelineTest::TearDown();
    }
    // Adds devices through the pipeline: one by address with 2 channels and
    // one by P2P identifier with 1.
    void addProfileDevices(widget_device_table &tab)
    {
        auto *byAddress = new DeviceIteminfo(true, nullptr);
        byAddress->m_name = QStringLiteral("Front \"door\", east");
        byAddress->m_address = QStringLiteral("127.0.0.5");
        byAddress->m_port = 9000;
        byAddress->m_user = QStringLiteral("admin");
        byAddress->m_password = QStringLiteral("pässword");
        byAddress->m_channelNum = 2;
        byAddress->m_analogNum = 2;
        tab.addDeviceItem(byAddress);
        auto *byId = new DeviceIteminfo(true, nullptr);
        byId->m_name = QStringLiteral("Yard");
        byId->m_p2pId = QStringLiteral("XYZabcdefghijk2345");
        byId->m_loginType = 11;
        byId->m_port = 80;
        byId->m_user = QStringLiteral("viewer");
        byId->m_password = QStringLiteral("pw");
        byId->m_channelNum = 1;
        tab.addDeviceItem(byId);
        tab.insertPending();
        ASSERT_TRUE(waitDone(tab));
        ASSERT_EQ(model->devices().size(), 2);
        // Ticked, and typed as after a login (the tree lists their channels).
        for (DeviceIteminfo *d : model->devices()) {
            d->m_checked = true;
            d->m_devType = 1;
        }
    }
    void exportTo(widget_device_table &tab, const QString &path)
    {
        widget_device_table::setFileChooser([path](bool save, const QStringList &) {
            return save ? path : QString();
        });
        tab.exportDevice();
    }
    void importFrom(widget_device_table &tab, const QString &path)
    {
        widget_device_table::setFileChooser([path](bool save, const QStringList &) {
            return save ? QString() : path;
        });
        tab.importDevice();
    }
    // Waits until the device list holds n devices and no job is pending.
    bool waitDevices(widget_device_table &tab, int n)
    {
        return kvtest::waitUntil([&] { return model->devices().size() == n && tab.pendingDevices().isEmpty(); },
                                 10000);
    }
    // A list file at `path`: `content` as it is, or sealed as a JSON list
    // with the file password by the referee.
    void writeList(const QString &path, const QByteArray &content, bool sealed)
    {
        if (sealed) {
            peer({QStringLiteral("seal-json"), path, filePassword}, content);
            return;
        }
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        ASSERT_EQ(file.write(content), content.size());
    }
    QStringList deviceRows() const
    {
        return rows(QStringLiteral("SELECT Name, Address, P2PID, LoginType, Port FROM TDevice ORDER BY Name"));
    }
    QTemporaryDir dir;
    QString filePassword = QStringLiteral("123456");
};

} // namespace

// ---- round trips -------------------------------------------------------------------------------

TEST_F(ListTest, each_form_exported_imports_on_a_clean_profile_without_duplicates)
{
    struct Form {
        const char *chosen;  // the name given in the save dialog
        const char *written; // the file the export writes
        int channelsAfter;   // channel rows on the clean profile: the JSON file
                             // carries none, its devices get theirs at login
    };
    for (const Form &form : QList<Form>{{"list.json", "list.json", 0}, {"list.xml", "list.xml", 3},
                                        {"list.xls", "list.xls", 3},
                                        {"list.XLSX", "list.xls", 3},
                                        {"list.json", "list.json", 0}}) {
        SCOPED_TRACE(form.chosen);
        QStringList exportedRows;
        {
            widget_device_table tab(nullptr, model.get());
            addProfileDevices(tab);
            exportedRows = deviceRows();
            exportTo(tab, dir.filePath(QLatin1String(form.chosen)));
        }
        const QString written = dir.filePath(QLatin1String(form.written));
        ASSERT_TRUE(QFile::exists(written));
        endProfile();
        startProfile();
        {
            widget_device_table tab(nullptr, model.get());
            importFrom(tab, written);
            ASSERT_TRUE(waitDevices(tab, 2));
            ASSERT_TRUE(kvtest::waitUntil(
                [&] { return rows(QStringLiteral("SELECT COUNT(*) FROM TGroupChannel")).value(0).toInt()
                             == form.channelsAfter; },
                10000));
            EXPECT_EQ(deviceRows(), exportedRows) << deviceRows().join(";").toStdString() << " / " << exportedRows.join(";").toStdString();
            const QStringList credentials =
                rows(QStringLiteral("SELECT Name FROM TDevice ORDER BY Name"));
            QStringList users;
            for (DeviceIteminfo *d : model->devices())
                users << d->m_user + QLatin1Char('/') + d->m_password;
            users.sort();
            EXPECT_EQ(users, (QStringList{QStringLiteral("admin/pässword"), QStringLiteral("viewer/pw")}));
            // The tree shows each device's group with its channels.
            int groupsWithChannels = 0;
            for (DeviceIteminfo *d : model->devices())
                if (kvGroupData *g = tree->getGroupByGrpID(d->m_groupId))
                    groupsWithChannels += g->itemName() == d->m_name ? 1 : 0;
            EXPECT_EQ(groupsWithChannels, 2);
            // A second import of the same file adds nothing.
            importFrom(tab, written);
            QTest::qWait(50);
            ASSERT_TRUE(waitDevices(tab, 2));
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TDevice")), QStringList{QStringLiteral("2")});
        }
        endProfile();
        startProfile();
    }
}

// A list whose devices the database cannot store (another connection
// holds base.db past the client's wait, so the commit fails) adds nothing:
// no row, no device in the table or the tree, no login, and the operator is
// told. Once the file is free the same file imports whole. The XML list and
// the workbook carry groups and go through the tree's store; the sealed
// JSON list goes through the add pipeline.
TEST_F(ListTest, a_list_whose_commit_fails_adds_nothing_and_the_operator_is_told)
{
    for (const char *name : {"list.xml", "list.xls", "list.json"}) {
        SCOPED_TRACE(name);
        const QString written = dir.filePath(QLatin1String(name));
        QStringList exportedRows;
        {
            widget_device_table tab(nullptr, model.get());
            addProfileDevices(tab);
            exportedRows = deviceRows();
            exportTo(tab, written);
        }
        ASSERT_TRUE(QFile::exists(written));
        endProfile();
        startProfile();
        const int groupsBefore = tree->getAllGroup().size();
        const QStringList groupRowsBefore = rows(QStringLiteral("SELECT ID, Name FROM TGroup ORDER BY ID"));
        const int loginsBefore = FakeSdk::instance().count("kv_device_login_ex");
        {
            widget_device_table tab(nullptr, model.get());
            holdBase();
            hideMessage();
            importFrom(tab, written);
            const bool told = kvtest::waitUntil([&] { return lastMessage() == LoadStringFromID(3788); }, 30000);
            releaseBase();
            ASSERT_TRUE(told) << lastMessage().toStdString();
            // The message comes as the insert ends; the entries go at the
            // pipeline's end, after the alarm database's turn.
            EXPECT_TRUE(kvtest::waitUntil([&] { return tab.pendingDevices().isEmpty(); }, 10000));
            EXPECT_TRUE(model->devices().isEmpty());
            EXPECT_TRUE(deviceRows().isEmpty());
            EXPECT_EQ(rows(QStringLiteral("SELECT ID, Name FROM TGroup ORDER BY ID")), groupRowsBefore);
            EXPECT_EQ(rows(QStringLiteral("SELECT COUNT(*) FROM TGroupChannel")), QStringList{QStringLiteral("0")});
            EXPECT_EQ(tree->getAllGroup().size(), groupsBefore);
            EXPECT_EQ(tree->getAllChannel(kvTreeModel::chType(0)).size(), 0);
            EXPECT_EQ(FakeSdk::instance().count("kv_device_login_ex"), loginsBefore);

            hideMessage();
            importFrom(tab, written);
            ASSERT_TRUE(waitDevices(tab, 2));
            EXPECT_EQ(deviceRows(), exportedRows);
            EXPECT_NE(lastMessage(), LoadStringFromID(3788));
        }
        endProfile();
        startProfile();
    }
}

TEST_F(ListTest, xml_as_written_and_the_older_form)
{
    widget_device_table tab(nullptr, model.get());
    addProfileDevices(tab);
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(tab.exportXml()));
    EXPECT_EQ(doc.documentElement().tagName(), QStringLiteral("tree"));
    const QDomNodeList children = doc.documentElement().childNodes();
    QStringList tags;
    for (int i = 0; i < children.size(); ++i)
        tags << children.at(i).toElement().tagName();
    // Devices, then the groups (the root and the two device groups), then three channels.
    EXPECT_EQ(tags.mid(0, 2), (QStringList{"Devices", "Devices"}));
    EXPECT_EQ(tags.mid(2, 3), (QStringList{"Groups", "Groups", "Groups"}));
    EXPECT_EQ(tags.mid(5), (QStringList{"Channels", "Channels", "Channels"}));
    const QDomElement first = children.at(0).toElement();
    EXPECT_EQ(first.attributes().count(), 18);
    EXPECT_EQ(first.attribute(QStringLiteral("encode")), QStringLiteral("1"));
    EXPECT_EQ(widget_device_table::DecodeString(first.attribute(QStringLiteral("Password"))),
              QStringLiteral("pässword"));

    // Older form: devices only, one already present, a P2P one by its text.
    const QString older = dir.filePath(QStringLiteral("older.xml"));
    QFile f(older);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<Root><Group><NO DeviceName=\"Old\" Factory=\"3\" encode=\"1\" Password=\"" +
            widget_device_table::EncodeString(QStringLiteral("secret")).toUtf8() +
            "\" IP=\"127.0.0.20\" UserName=\"u\" MediaPort=\"9000\" DevType=\"0\"/>"
            "<NO DeviceName=\"Dup\" IP=\"127.0.0.5\" MediaPort=\"9000\"/>"
            "<NO DeviceName=\"Cloud\" IP=\"sn0001\" MediaPort=\"80\"/><X DeviceName=\"skip\"/></Group></Root>");
    f.close();
    importFrom(tab, older);
    ASSERT_TRUE(waitDevices(tab, 4));
    EXPECT_EQ(rows(QStringLiteral("SELECT Name, Address, P2PID, LoginType, Port, FactoryType FROM TDevice "
                                  "WHERE Name IN ('Old', 'Cloud') ORDER BY Name")),
              (QStringList{QStringLiteral("Cloud||sn0001|1|80|0"), QStringLiteral("Old|127.0.0.20||0|80|3")}));
    // The protocol column follows the file's Factory: 3 is ONVIF, none is the private protocol.
    for (DeviceIteminfo *d : model->devices()) {
        if (d->m_name == QLatin1String("Old")) {
            EXPECT_EQ(d->m_password, QStringLiteral("secret"));
            EXPECT_EQ(d->m_agreementType, LoadStringFromID(570));
        } else if (d->m_name == QLatin1String("Cloud")) {
            EXPECT_EQ(d->m_agreementType, LoadStringFromID(567));
        }
    }
    EXPECT_EQ(rows(QStringLiteral("SELECT AgreementType FROM TDevice WHERE Name = 'Old'")),
              QStringList{LoadStringFromID(570)});

    // Each of the three port attributes may be left out on its own; without
    // the login port kind the old default port (9000 here) moves.
    const QString ports = dir.filePath(QStringLiteral("ports.xml"));
    QFile p(ports);
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    p.write("<tree>"
            "<Devices DeviceName=\"AllPorts\" IP=\"127.0.0.31\" MediaPort=\"9000\" m_nLoginType=\"0\" nID=\"31\" "
            "HttpPort=\"81\" PrivatePort=\"9001\" LoginPortType=\"2\"/>"
            "<Devices DeviceName=\"WebOnly\" IP=\"127.0.0.32\" MediaPort=\"9000\" m_nLoginType=\"0\" nID=\"32\" "
            "HttpPort=\"8080\"/>"
            "<Devices DeviceName=\"NoPorts\" IP=\"127.0.0.33\" MediaPort=\"9000\" m_nLoginType=\"0\" nID=\"33\" "
            "HttpPort=\"\" PrivatePort=\"\" LoginPortType=\"\"/>"
            "</tree>");
    p.close();
    importFrom(tab, ports);
    ASSERT_TRUE(waitDevices(tab, 7));
    EXPECT_EQ(rows(QStringLiteral("SELECT Name, Port, WebPort, MediaPort, LoginPortType FROM TDevice "
                                  "WHERE Name IN ('AllPorts', 'WebOnly', 'NoPorts') ORDER BY Name")),
              (QStringList{QStringLiteral("AllPorts|9000|81|9001|2"), QStringLiteral("NoPorts|80|0|0|3"),
                           QStringLiteral("WebOnly|80|8080|0|3")}));
}

// Without a stand-in the import asks the client's file dialog, in the folder
// last used, and the chosen file's folder becomes the one used next.
TEST_F(ListTest, import_asks_the_clients_file_dialog_in_the_last_folder)
{
    widget_device_table tab(nullptr, model.get());
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("lists")));
    const QString path = dir.filePath(QStringLiteral("lists/picked.xml"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("<tree><Devices DeviceName=\"Picked\" IP=\"127.0.0.41\" MediaPort=\"80\" m_nLoginType=\"0\" nID=\"41\"/></tree>");
    f.close();
    Model_ServiceLocator::s_bcurPath = dir.path();
    QStringList filters;
    QString folder;
    QFileDialog::FileMode mode = QFileDialog::AnyFile;
    KvFileDialog::setDialogRunner([&](KvMacFileDialog *dialog) {
        filters = dialog->nameFilters();
        folder = dialog->directory().absolutePath();
        mode = dialog->fileMode();
        dialog->selectFile(path);
        return int(QDialog::Accepted);
    });
    tab.importDevice();
    KvFileDialog::setDialogRunner(nullptr);
    EXPECT_EQ(filters, (QStringList{"*.json", "*.xml", "*.xls", "*.xlsx"}));
    EXPECT_EQ(folder, QDir(dir.path()).absolutePath());
    EXPECT_EQ(mode, QFileDialog::ExistingFile);
    ASSERT_TRUE(waitDevices(tab, 1));
    EXPECT_EQ(model->devices().at(0)->m_name, QStringLiteral("Picked"));
    EXPECT_EQ(Model_ServiceLocator::s_bcurPath, QFileInfo(path).absolutePath());
}

// ---- workbooks against other programs ------------------------------------------------------------

// Any spelling of "xls" gives a workbook under the ".xls" name other
// installations read, and any spelling of "xlsx" one under ".xlsx", where it
// was written as ".xls" (readers that go by the name refused it, and a
// spreadsheet warned). An import knows a workbook by its content: picked by
// the suffix as written, "list.XLS" would go to the XML reader and import
// nothing without a word.
TEST_F(ListTest, workbooks_are_named_xls_and_known_by_their_content)
{
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("lists.d")));
    {
        widget_device_table tab(nullptr, model.get());
        addProfileDevices(tab);
        struct Case {
            const char *chosen;
            const char *written;
            bool workbook;
        };
        for (const Case &c : QList<Case>{{"list.xls", "list.xls", true},
                                         {"a.xlsx", "a.xlsx", true},
                                         {"f.XLSX", "f.xlsx", true},
                                         {"b.XLS", "b.xls", true},
                                         {"c.txt", "c.xml", false},
                                         {"d", "d.xml", false},
                                         {"lists.d/e", "lists.d/e.xml", false}}) {
            SCOPED_TRACE(c.chosen);
            hideMessage();
            exportTo(tab, dir.filePath(QLatin1String(c.chosen)));
            const QString written = dir.filePath(QLatin1String(c.written));
            ASSERT_TRUE(QFile::exists(written));
            EXPECT_EQ(KvWorkbook::isZipFile(written), c.workbook);
            EXPECT_TRUE(lastMessage().contains(written)) << lastMessage().toStdString();
        }
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.xls"))));
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("lists.xml"))));
    }
    // openpyxl opens the ".xlsx" list by its name, as a spreadsheet does.
    const QJsonObject byName =
        QJsonDocument::fromJson(peer({QStringLiteral("read-xlsx-by-name"), dir.filePath(QStringLiteral("a.xlsx"))}))
            .object();
    EXPECT_EQ(byName.keys(), (QStringList{"Channels", "Devices", "Groups"}));
    // And the ".xlsx" list comes back whole on a clean profile.
    endProfile();
    startProfile();
    {
        widget_device_table again(nullptr, model.get());
        importFrom(again, dir.filePath(QStringLiteral("a.xlsx")));
        EXPECT_TRUE(waitDevices(again, 2));
    }

    // A workbook under another suffix is still read as a workbook.
    const QString renamed = dir.filePath(QStringLiteral("list.XLS"));
    ASSERT_TRUE(QFile::copy(dir.filePath(QStringLiteral("list.xls")), renamed));
    endProfile();
    startProfile();
    widget_device_table fresh(nullptr, model.get());
    importFrom(fresh, renamed);
    EXPECT_TRUE(waitDevices(fresh, 2));
}

TEST_F(ListTest, openpyxl_reads_our_workbook_under_its_xls_name)
{
    widget_device_table tab(nullptr, model.get());
    addProfileDevices(tab);
    const QString path = dir.filePath(QStringLiteral("book.xls"));
    ASSERT_TRUE(tab.exportByXlsx(path));
    const QJsonObject sheets = QJsonDocument::fromJson(peer({QStringLiteral("read-xlsx"), path})).object();
    EXPECT_EQ(sheets.keys(), (QStringList{"Channels", "Devices", "Groups"}));
    const QJsonArray devicesSheet = sheets.value(QStringLiteral("Devices")).toArray();
    ASSERT_EQ(devicesSheet.size(), 3);
    EXPECT_EQ(devicesSheet.at(0).toArray().size(), 18);
    EXPECT_EQ(devicesSheet.at(0).toArray().at(0).toString(), QStringLiteral("AgreementType"));
    const QJsonArray front = devicesSheet.at(1).toArray();
    EXPECT_EQ(front.at(3).toString(), QStringLiteral("Front \"door\", east"));
    EXPECT_EQ(front.at(6).toInt(), 9000);
    EXPECT_EQ(front.at(12).toInt(), 1);
    const QJsonArray channelsSheet = sheets.value(QStringLiteral("Channels")).toArray();
    ASSERT_EQ(channelsSheet.size(), 4);
    EXPECT_TRUE(channelsSheet.at(1).toArray().at(2).isString()); // channel "ID" as text

    // Our own numbers stay exact, 17 digits included.
    KvWorkbook own;
    own.addSheet(QStringLiteral("N"));
    own.write(2, 3, qulonglong(12345678901234567ULL));
    const QString ownPath = dir.filePath(QStringLiteral("n.xls"));
    ASSERT_TRUE(own.saveAs(ownPath));
    KvWorkbook back;
    ASSERT_TRUE(back.load(ownPath));
    ASSERT_TRUE(back.selectSheet(QStringLiteral("N")));
    EXPECT_EQ(back.read(2, 3).toULongLong(), 12345678901234567ULL);
    EXPECT_EQ(back.dimension().firstRow, 2);
}

// A spreadsheet keeps every number as a double: the workbook holds none
// that a double cannot hold exactly, so that a list saved again by one keeps
// each channel's stream type, also the unset one, written as
// 18446744073709551615, which came back as another number.
TEST_F(ListTest, a_workbook_saved_again_by_a_spreadsheet_keeps_every_stream_type)
{
    const QString path = dir.filePath(QStringLiteral("resaved.xlsx"));
    QStringList before;
    {
        widget_device_table tab(nullptr, model.get());
        addProfileDevices(tab);
        ASSERT_TRUE(kvtest::waitUntil([&] { return rows(QStringLiteral("SELECT COUNT(*) FROM TGroupChannel")) == QStringList{"3"}; },
                                      10000));
        // The main stream, the sub stream and one not chosen (-1, kept as
        // 18446744073709551615 unsigned).
        const QList<kvChannelData *> channels = kvdevices::listChannels();
        ASSERT_EQ(channels.size(), 3);
        for (int i = 0; i < channels.size(); ++i) {
            channels.at(i)->setStreamType(i == 2 ? -1 : i);
            before << QString::number(channels.at(i)->getStreamType());
        }
        ASSERT_EQ(before, (QStringList{"0", "1", "-1"}));
        exportTo(tab, path);
        ASSERT_TRUE(QFile::exists(path));
    }
    const QJsonObject sheets = QJsonDocument::fromJson(peer({QStringLiteral("read-xlsx-by-name"), path})).object();
    // The reader ran and gave the workbook's sheets, each with its heading
    // and the rows written: an empty answer checks no number.
    ASSERT_EQ(sheets.keys(), (QStringList{"Channels", "Devices", "Groups"})) << "the spreadsheet reader gave no sheets";
    EXPECT_EQ(sheets.value(QStringLiteral("Devices")).toArray().size(), 3);
    EXPECT_EQ(sheets.value(QStringLiteral("Channels")).toArray().size(), 4);
    int numbers = 0;
    for (const QString &sheet : sheets.keys()) {
        EXPECT_FALSE(sheets.value(sheet).toArray().isEmpty()) << sheet.toStdString();
        for (const QJsonValue &row : sheets.value(sheet).toArray())
            for (const QJsonValue &cell : row.toArray())
                if (cell.isDouble()) {
                    ++numbers;
                    EXPECT_LE(std::fabs(cell.toDouble()), 9007199254740992.0) << sheet.toStdString();
                }
    }
    EXPECT_GT(numbers, 0) << "no number cell was read";
    peer({QStringLiteral("resave-xlsx"), path});
    endProfile();
    startProfile();
    widget_device_table fresh(nullptr, model.get());
    importFrom(fresh, path);
    ASSERT_TRUE(waitDevices(fresh, 2));
    ASSERT_TRUE(kvtest::waitUntil([&] { return rows(QStringLiteral("SELECT COUNT(*) FROM TGroupChannel")) == QStringList{"3"}; },
                                  10000));
    QStringList after;
    for (kvChannelData *c : kvdevices::listChannels())
        after << QString::number(c->getStreamType());
    after.sort();
    before.sort();
    EXPECT_EQ(after, before);
}

TEST_F(ListTest, our_reader_takes_openpyxl_and_libxlsxwriter_workbooks)
{
    // openpyxl: sparse rows, a sheet whose used range starts on row 2, 17-digit numbers.
    const QString openpyxl = dir.filePath(QStringLiteral("openpyxl.XLS"));
    peer({QStringLiteral("write-xlsx"), openpyxl}, QByteArray(),
         {QStringLiteral("KV_USER_CODE=") + widget_device_table::EncodeString(QStringLiteral("op")),
          QStringLiteral("KV_PASSWORD_CODE=") + widget_device_table::EncodeString(QStringLiteral("pw"))});
    KvWorkbook book;
    ASSERT_TRUE(book.load(openpyxl));
    ASSERT_TRUE(book.selectSheet(QStringLiteral("Channels")));
    EXPECT_EQ(book.dimension().firstRow, 2);
    EXPECT_EQ(book.dimension().lastRow, 4);
    ASSERT_TRUE(book.selectSheet(QStringLiteral("Devices")));
    // openpyxl stores a 17-digit number as a double of 16 digits: that value comes back.
    EXPECT_EQ(book.read(3, 3).toULongLong(), 12345678901234570ULL);
    ASSERT_TRUE(book.selectSheet(QStringLiteral("Channels")));
    EXPECT_EQ(book.read(2, 4).toString(), QStringLiteral("10000000000000000"));
    ASSERT_TRUE(book.selectSheet(QStringLiteral("Devices")));
    EXPECT_FALSE(book.read(3, 5).isValid()); // the empty P2PID cell is not held

    widget_device_table tab(nullptr, model.get());
    importFrom(tab, openpyxl);
    // Every row of the channel range, the last included, reaches the merge.
    ASSERT_TRUE(waitDevices(tab, 1));
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return rows(QStringLiteral("SELECT COUNT(*) FROM TGroupChannel")) == QStringList{"3"}; }, 10000));
    DeviceIteminfo *sparse = model->devices().first();
    EXPECT_EQ(sparse->m_name, QStringLiteral("Sparse"));
    EXPECT_EQ(sparse->m_user, QStringLiteral("op"));
    EXPECT_EQ(rows(QStringLiteral("SELECT Name FROM TGroupChannel ORDER BY NO")),
              (QStringList{"C1", "C2", "C3"}));

    // libxlsxwriter: shared strings, a name with quotes and a comma, all 18 columns.
    const QString shared = dir.filePath(QStringLiteral("shared.xlsx"));
    QProcess writer;
    writer.start(qEnvironmentVariable("KV_XLSX_FIXTURE"), {shared});
    ASSERT_TRUE(writer.waitForFinished(kvtest::deadlineMs(30000)));
    ASSERT_EQ(writer.exitCode(), 0);
    {
        KvWorkbook probe;
        EXPECT_TRUE(probe.load(shared));
        EXPECT_EQ(probe.sheetNames(), (QStringList{"Devices", "Groups", "Channels"}));
    }
    hideMessage();
    importFrom(tab, shared);
    EXPECT_EQ(lastMessage(), QString());
    ASSERT_TRUE(waitDevices(tab, 2));
    DeviceIteminfo *quoted = nullptr;
    for (DeviceIteminfo *d : model->devices())
        if (d->m_address == QLatin1String("127.0.0.7"))
            quoted = d;
    ASSERT_NE(quoted, nullptr);
    EXPECT_EQ(quoted->m_name, QStringLiteral("Shared \"strings\", too"));
    EXPECT_EQ(quoted->m_webPort, 81);
    EXPECT_EQ(quoted->m_mediaPort, 9001);
    EXPECT_EQ(quoted->m_loginPortType, 2);
}

// A sheet's columns are those of its used range (last column - first column
// + 1), as a spreadsheet saves it, also on a sheet of a header alone: the
// minimum columns (Devices 15, Groups 3, Channels 6) are checked on every
// sheet, and Devices columns 16 to 18 (the web and media ports and the
// login port type) are read when its range holds 18 columns, whatever its
// header names. Checked by the header's last cell, a Channels sheet of a
// five-column header and no channel was imported, and a cell past a short
// header was not counted.
TEST_F(ListTest, a_workbook_without_a_sheet_or_columns_imports_nothing)
{
    struct Sheet {
        const char *name;
        int headerColumns;
        int dataRows;
        int dataColumns;
        int firstColumn = 1; // where the header and the row start
    };
    struct Case {
        const char *what;
        QList<Sheet> sheets;
        bool refused;
        bool portsRead = false; // the device's ports come from columns 16 to 18
    };
    const QList<Case> cases{
        {"no Channels sheet", {{"Devices", 15, 1, 15}, {"Groups", 3, 1, 3}}, true},
        {"a Channels sheet of five columns", {{"Devices", 15, 1, 15}, {"Groups", 3, 1, 3}, {"Channels", 5, 1, 5}}, true},
        {"a Channels header of five alone", {{"Devices", 15, 1, 15}, {"Groups", 3, 1, 3}, {"Channels", 5, 0, 0}}, true},
        {"a Channels header of five from column B alone",
         {{"Devices", 15, 1, 15}, {"Groups", 3, 1, 3}, {"Channels", 5, 0, 0, 2}},
         true},
        {"a Groups header of two alone", {{"Devices", 15, 1, 15}, {"Groups", 2, 0, 0}, {"Channels", 6, 0, 0}}, true},
        {"a Devices header of fourteen alone", {{"Devices", 14, 0, 0}, {"Groups", 3, 0, 0}, {"Channels", 6, 0, 0}}, true},
        {"a short header and a cell past it", {{"Devices", 15, 1, 15}, {"Groups", 3, 1, 3}, {"Channels", 5, 1, 6}},
         false},
        {"a Devices header of fifteen and ports past it",
         {{"Devices", 15, 1, 18}, {"Groups", 3, 1, 3}, {"Channels", 6, 1, 6}},
         false,
         true},
        {"full headers alone", {{"Devices", 15, 0, 0}, {"Groups", 3, 0, 0}, {"Channels", 6, 0, 0}}, false},
        {"full headers and rows", {{"Devices", 15, 1, 15}, {"Groups", 3, 1, 3}, {"Channels", 6, 1, 6}}, false},
    };
    // One row a sheet may hold: a device (its three port columns last), its
    // group and its channel.
    const QMap<QString, QJsonArray> rowOf{
        {QStringLiteral("Devices"),
         {QString(), QStringLiteral("127.0.0.77"), 77, QStringLiteral("Header test"), QString(), 0, 9000, 1, 0, 0,
          QString(), 500, 1, QString(), QString(), 81, 9001, 2}},
        {QStringLiteral("Groups"), {QStringLiteral("Header group"), 1, 500}},
        {QStringLiteral("Channels"), {0, 77, QStringLiteral("900"), QStringLiteral("500"), QStringLiteral("C1"), 0}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each case on a clean profile: an earlier case's device would make
        // this one's row a device already present.
        endProfile();
        startProfile();
        widget_device_table tab(nullptr, model.get());
        // The workbook as a spreadsheet program writes it.
        QJsonArray sheets;
        for (const Sheet &sheet : c.sheets) {
            QJsonArray header, row;
            for (int col = 1; col < sheet.firstColumn; ++col) {
                header << QJsonValue::Null;
                row << QJsonValue::Null;
            }
            for (int col = 1; col <= sheet.headerColumns; ++col)
                header << QStringLiteral("h");
            const QJsonArray cells = rowOf.value(QLatin1String(sheet.name));
            for (int col = 1; col <= sheet.dataColumns; ++col)
                row << cells.at(col - 1);
            QJsonArray rows{QJsonArray{1, header}};
            for (int r = 2; r < 2 + sheet.dataRows; ++r)
                rows << QJsonArray{r, row};
            sheets << QJsonArray{QLatin1String(sheet.name), rows};
        }
        const QString path = dir.filePath(QStringLiteral("bad.xls"));
        peer({QStringLiteral("write-sheets"), path}, QJsonDocument(sheets).toJson());
        hideMessage();
        tab.importByxlsx(path);
        if (c.refused) {
            EXPECT_EQ(lastMessage(), LoadStringFromID(1876));
            EXPECT_TRUE(tab.importDevices().isEmpty());
            continue;
        }
        EXPECT_NE(lastMessage(), LoadStringFromID(1876));
        // What the file holds is stored (the import has ended).
        const int dataRows = c.sheets.first().dataRows;
        EXPECT_TRUE(waitDevices(tab, dataRows));
        if (!dataRows || model->devices().isEmpty())
            continue;
        const DeviceIteminfo *device = model->devices().first();
        if (c.portsRead) {
            EXPECT_EQ(device->m_webPort, 81);
            EXPECT_EQ(device->m_mediaPort, 9001);
            EXPECT_EQ(device->m_loginPortType, 2);
            EXPECT_EQ(device->m_port, 9000);
        } else {
            // Without the port columns: no ports, the automatic login port,
            // and the old-port rule (9000 becomes 80) on the device's port.
            EXPECT_EQ(device->m_webPort, 0);
            EXPECT_EQ(device->m_mediaPort, 0);
            EXPECT_EQ(device->m_loginPortType, 3);
            EXPECT_EQ(device->m_port, 80);
        }
    }
    widget_device_table tab(nullptr, model.get());
    // Not a workbook at all, named like one: the XML path finds no XML either.
    const QString text = dir.filePath(QStringLiteral("plain.XLS"));
    QFile f(text);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("no workbook");
    f.close();
    const int before = model->devices().size();
    importFrom(tab, text);
    EXPECT_EQ(model->devices().size(), before);
}

// ---- the sealed JSON file ------------------------------------------------------------------------

TEST_F(ListTest, referee_sealed_json_imports_and_one_changed_byte_is_refused)
{
    const QByteArray document = QJsonDocument(QJsonObject{
        {"data", QJsonObject{{"Devices", QJsonArray{QJsonObject{{"Devicename", "Ref"}, {"Address", "127.0.0.30"},
                                                                {"Port", 9000}, {"nID", 5}, {"GroupID", 6},
                                                                {"LoginPortType", "media"}, {"UserName", "r"},
                                                                {"Password", "p"}, {"Protocol", "onvif"}}}},
                             {"Groups", QJsonArray{}},
                             {"Channels", QJsonArray{}}}}}).toJson();
    const QString path = dir.filePath(QStringLiteral("ref.json"));
    peer({QStringLiteral("seal-json"), path, filePassword}, document);
    // One changed byte of the sealed data, written back as valid Base64.
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QJsonObject envelope = QJsonDocument::fromJson(f.readAll()).object();
    f.close();
    QByteArray sealed = QByteArray::fromBase64(envelope.value(QStringLiteral("data")).toString().toLatin1());
    sealed[40] = char(sealed.at(40) ^ 0x01);
    envelope.insert(QStringLiteral("data"), QString::fromLatin1(sealed.toBase64()));
    const QString changed = dir.filePath(QStringLiteral("changed.json"));
    QFile out(changed);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QJsonDocument(envelope).toJson());
    out.close();

    widget_device_table tab(nullptr, model.get());
    importFrom(tab, changed);
    EXPECT_EQ(lastMessage(), LoadStringFromID(3302));
    filePassword = QStringLiteral("654321");
    hideMessage();
    importFrom(tab, path);
    EXPECT_EQ(lastMessage(), LoadStringFromID(3302));
    EXPECT_TRUE(model->devices().isEmpty());
    filePassword = QStringLiteral("123456");
    importFrom(tab, path);
    ASSERT_TRUE(waitDevices(tab, 1));
    DeviceIteminfo *ref = model->devices().first();
    EXPECT_EQ(ref->m_name, QStringLiteral("Ref"));
    EXPECT_EQ(ref->m_factoryType, 3);
    EXPECT_EQ(ref->m_loginPortType, 2);
}

TEST_F(ListTest, our_json_opens_with_the_referee_and_differs_each_time)
{
    widget_device_table tab(nullptr, model.get());
    addProfileDevices(tab);
    const QString a = dir.filePath(QStringLiteral("a.json"));
    const QString b = dir.filePath(QStringLiteral("b.json"));
    exportTo(tab, a);
    exportTo(tab, b);
    QFile fa(a), fb(b);
    ASSERT_TRUE(fa.open(QIODevice::ReadOnly) && fb.open(QIODevice::ReadOnly));
    EXPECT_NE(fa.readAll(), fb.readAll());
    const QJsonObject opened = QJsonDocument::fromJson(peer({QStringLiteral("open-json"), a, filePassword})).object();
    EXPECT_TRUE(opened.value(QStringLiteral("salt_iv_alnum")).toBool());
    const QJsonArray devicesArray =
        opened.value(QStringLiteral("document")).toObject().value("data").toObject().value("Devices").toArray();
    ASSERT_EQ(devicesArray.size(), 2);
    QStringList addresses;
    for (const QJsonValue &v : devicesArray)
        addresses << v.toObject().value(QStringLiteral("Address")).toString();
    addresses.sort();
    EXPECT_EQ(addresses, (QStringList{"127.0.0.5", "XYZabcdefghijk2345"}));
}

// The sealed list exported over an earlier one onto a disk that cannot
// take it whole (no room left: it fails at its close): the disk is told
// full, the earlier list stays as it was and no part of the new one is left.
TEST_F(ListTest, a_json_list_the_disk_cannot_take_whole_is_told_and_keeps_the_list_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    widget_device_table tab(nullptr, model.get());
    addProfileDevices(tab);
    const QString disk = dir.filePath(QStringLiteral("small"));
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20, &error)) << error.toStdString();
    const QString path = disk + QStringLiteral("/list.json");
    exportTo(tab, path);
    QFile before(path);
    ASSERT_TRUE(before.open(QIODevice::ReadOnly));
    const QByteArray earlier = before.readAll();
    before.close();
    ASSERT_FALSE(earlier.isEmpty());
    ASSERT_TRUE(kvtest::fillDisk(disk, 0));
    hideMessage();
    exportTo(tab, path);
    ASSERT_TRUE(Msg()->popup() && Msg()->popup()->isVisible());
    EXPECT_EQ(Msg()->popup()->textLabel()->text(), kvwritefolder::diskFullText(disk));
    QFile kept(path);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), earlier);
    EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList{QStringLiteral("list.json")}); // the filler is hidden
}

// The XML list, the workbook and the device report written over earlier ones
// onto a disk with no room left, so that each fails only at its close: the
// disk is told full, never saved, the earlier file stays as it was and no
// part of the new one is left.
TEST_F(ListTest, a_list_or_a_report_the_disk_cannot_take_is_told_and_keeps_the_file_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    widget_device_table tab(nullptr, model.get());
    addProfileDevices(tab);
    // The report asks the first device over HTTP and leaves out the second
    // (by the media port); the first one's answers are its device's signals.
    DeviceIteminfo *asked = model->devices().at(0);
    asked->m_realProtocol = 0;
    model->devices().at(1)->m_realProtocol = 2;
    auto answer = [asked] { answerReport(asked, "Gate"); };
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultConfirmed); });
    struct Case {
        const char *name;
        const char *file;
        std::function<void(const QString &)> write;
    };
    const Case cases[] = {
        {"xml list", "list.xml", [&](const QString &path) { exportTo(tab, path); }},
        {"workbook list", "list.xls", [&](const QString &path) { exportTo(tab, path); }},
        {"device report", "report.csv",
         [&](const QString &path) {
             widget_device_table::setFileChooser([path](bool save, const QStringList &) {
                 return save ? path : QString();
             });
             tab.exportDeviceInfoMore();
             auto *report = tab.findChild<DevReport *>();
             ASSERT_NE(report, nullptr);
             // Answered once the report asks (it ignores answers before), then
             // written once it ends.
             kvtest::waitUntil(
                 [&] {
                     if (report->isBusy() && report->reportText().isEmpty())
                         answer();
                     return Msg()->popup() && Msg()->popup()->isVisible();
                 },
                 10000);
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString disk = dir.filePath(QString::fromLatin1(c.name).replace(QLatin1Char(' '), QLatin1Char('-')));
        QString error;
        ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20, &error)) << error.toStdString();
        const QString path = disk + QLatin1Char('/') + QLatin1String(c.file);
        hideMessage();
        c.write(path);
        ASSERT_TRUE(Msg()->popup() && Msg()->popup()->isVisible());
        ASSERT_TRUE(Msg()->popup()->textLabel()->text().contains(path.toHtmlEscaped()))
            << Msg()->popup()->textLabel()->text().toStdString();
        const QByteArray earlier = fileBytes(path);
        ASSERT_FALSE(earlier.isEmpty());
        ASSERT_TRUE(kvtest::fillDisk(disk, 0));
        hideMessage();
        c.write(path);
        ASSERT_TRUE(Msg()->popup() && Msg()->popup()->isVisible());
        EXPECT_EQ(Msg()->popup()->textLabel()->text().toStdString(), kvwritefolder::diskFullText(disk).toStdString());
        EXPECT_EQ(fileBytes(path), earlier);
        EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList{QLatin1String(c.file)}); // the filler is hidden
    }
    kvwidgets::setDialogRunner(nullptr);
}

// Without a stand-in the file password is asked by the shared password
// dialog in its numeric key mode: digits only, at most 8, at least 5.
TEST_F(ListTest, the_file_password_is_asked_as_a_numeric_key)
{
    widget_device_table tab(nullptr, model.get());
    addProfileDevices(tab);
    widget_device_table::setPasswordAsker(nullptr);
    QStringList refused;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *ask = dialog->findChild<kvVerifyPassWord *>();
        if (!ask)
            return int(ResultCancelled);
        kvLineEdit *field = ask->m_pLinePassword;
        EXPECT_EQ(field->maxLength(), 8);
        QTest::keyClicks(field, QStringLiteral("12ab34"));
        EXPECT_EQ(field->text(), QStringLiteral("1234")) << "letters are not typed";
        ask->m_pBtnOK->click();
        refused << field->text();
        field->clear();
        QTest::keyClicks(field, QStringLiteral("1234567890"));
        EXPECT_EQ(field->text(), QStringLiteral("12345678"));
        ask->m_pBtnOK->click();
        return ask->m_bAccepted ? int(ResultAccepted) : int(ResultCancelled);
    });
    const QString path = dir.filePath(QStringLiteral("numeric.json"));
    exportTo(tab, path);
    kvwidgets::setDialogRunner(nullptr);
    EXPECT_EQ(refused, QStringList{QStringLiteral("1234")}) << "four digits are too short";
    ASSERT_TRUE(QFileInfo::exists(path));
    const QJsonObject opened =
        QJsonDocument::fromJson(peer({QStringLiteral("open-json"), path, QStringLiteral("12345678")})).object();
    EXPECT_EQ(opened.value(QStringLiteral("document")).toObject().value("data").toObject().value("Devices").toArray().size(),
              2);
}

// The file password is asked by the client's password asker in its numeric
// mode: its caption and eye button, digits only and at most eight of them,
// Enter confirms, and fewer than five digits or none are refused.
TEST_F(ListTest, file_password_asker_takes_five_to_eight_digits_and_enter_confirms)
{
    widget_device_table::setPasswordAsker(nullptr);
    widget_device_table tab(nullptr, model.get());
    const struct {
        const char *typed;
        const char *password; // what the table gets; empty: refused
        int message;          // the refusal's text id, 0 for none
    } cases[] = {{"1234567", "1234567", 0}, {"123456789", "12345678", 0}, {"12a3b4c5", "12345", 0},
                 {"1234", "", 2716},        {"", "", 1671},              {"abc", "", 1671}};
    for (const auto &c : cases) {
        hideMessage();
        QString title;
        kvVerifyPassWord *seen = nullptr;
        kvwidgets::setDialogRunner([&](Dialog_Base *frame) {
            title = frame->windowTitle();
            seen = qobject_cast<kvVerifyPassWord *>(frame->contentWidget());
            if (!seen)
                return int(ResultCancelled);
            QTest::keyClicks(seen->m_pLinePassword, QLatin1String(c.typed));
            QTest::keyClick(seen->m_pLinePassword, Qt::Key_Return);
            // Refused: the operator gives up and closes the dialog.
            return frame->result() == ResultAccepted ? int(ResultAccepted) : int(ResultCancelled);
        });
        EXPECT_EQ(tab.getPasswordkey(), QLatin1String(c.password)) << c.typed;
        ASSERT_NE(seen, nullptr);
        EXPECT_EQ(title, LoadStringFromID(3381));
        EXPECT_EQ(lastMessage(), c.message ? LoadStringFromID(c.message) : QString()) << c.typed;
    }
    kvwidgets::setDialogRunner([](Dialog_Base *frame) {
        auto *asker = qobject_cast<kvVerifyPassWord *>(frame->contentWidget());
        EXPECT_NE(asker, nullptr);
        if (!asker)
            return int(ResultCancelled);
        EXPECT_EQ(asker->m_pLabPassword->text(), LoadStringFromID(1671));
        EXPECT_EQ(asker->m_pBtnOK->text(), LoadStringFromID(715));
        EXPECT_EQ(asker->m_pLinePassword->toolTip(), LoadStringFromID(2716));
        EXPECT_EQ(asker->m_pLinePassword->echoMode(), QLineEdit::Password);
        EXPECT_TRUE(asker->eyeAction() && asker->eyeAction()->isVisible());
        asker->eyeAction()->trigger();
        EXPECT_EQ(asker->m_pLinePassword->echoMode(), QLineEdit::Normal);
        frame->show();
        QCoreApplication::processEvents();
        kvtest::savePicture(frame->grab().toImage(), QStringLiteral("device_list_file_password.png"));
        return int(ResultCancelled); // closed without confirming
    });
    EXPECT_EQ(tab.getPasswordkey(), QString());
}

// The WELGAR edition keeps its own camera makes across a JSON list: written
// as the own protocol with an "OemType", and read back as that make; any
// other edition writes no "OemType" and reads the device as its own protocol.
TEST_F(ListTest, welgar_edition_keeps_its_camera_makes_through_a_json_list)
{
    struct Case {
        const char *edition;
        int factoryType;   // of the exported device
        const char *oem;   // "OemType" in the file, "" for none
        int importedType;  // after the import on a clean profile
    };
    for (const Case &c : QList<Case>{{"WELGAR", 6, "welgar", 6},
                                     {"WELGAR", 7, "ostreviblue", 7},
                                     {"", 6, "", 0}}) {
        SCOPED_TRACE(QStringLiteral("%1 / %2").arg(QLatin1String(c.edition)).arg(c.factoryType).toStdString());
        const QString path = dir.filePath(QStringLiteral("oem-%1-%2.json").arg(QLatin1String(c.edition)).arg(c.factoryType));
        settings()->company = QLatin1String(c.edition);
        {
            widget_device_table tab(nullptr, model.get());
            addProfileDevices(tab);
            for (DeviceIteminfo *d : model->devices())
                d->m_factoryType = d->m_name == QLatin1String("Yard") ? c.factoryType : 3;
            exportTo(tab, path);
        }
        const QJsonObject opened =
            QJsonDocument::fromJson(peer({QStringLiteral("open-json"), path, filePassword})).object();
        const QJsonArray written =
            opened.value(QStringLiteral("document")).toObject().value("data").toObject().value("Devices").toArray();
        ASSERT_EQ(written.size(), 2);
        for (const QJsonValue &v : written) {
            const QJsonObject o = v.toObject();
            const bool yard = o.value(QStringLiteral("Devicename")).toString() == QLatin1String("Yard");
            EXPECT_EQ(o.value(QStringLiteral("Protocol")).toString(),
                      yard ? QStringLiteral("private") : QStringLiteral("onvif"));
            EXPECT_EQ(o.value(QStringLiteral("OemType")).toString(), yard ? QLatin1String(c.oem) : QString());
            EXPECT_EQ(o.contains(QStringLiteral("OemType")), yard && *c.oem);
        }
        endProfile();
        startProfile();
        settings()->company = QLatin1String(c.edition);
        {
            widget_device_table tab(nullptr, model.get());
            importFrom(tab, path);
            ASSERT_TRUE(waitDevices(tab, 2));
            for (DeviceIteminfo *d : model->devices())
                EXPECT_EQ(d->m_factoryType, d->m_name == QLatin1String("Yard") ? c.importedType : 3) << d->m_name.toStdString();
        }
        endProfile();
        startProfile();
    }
    settings()->company.clear();
}

TEST_F(ListTest, json_edge_cases_no_devices_and_channels_without_groups)
{
    widget_device_table tab(nullptr, model.get());
    hideMessage();
    tab.ParseJsonForDevList(QJsonObject{{"data", QJsonObject{{"Devices", QJsonArray{}}}}});
    EXPECT_EQ(lastMessage(), LoadStringFromID(2414));
    hideMessage();
    tab.ParseJsonForDevList(QJsonObject{
        {"data", QJsonObject{{"Devices", QJsonArray{QJsonObject{{"Devicename", "Lone"}, {"Address", "127.0.0.40"},
                                                                {"Port", 80}}}},
                             {"Channels", QJsonArray{QJsonObject{{"GroupID", 9}, {"DeviceID", 1}}}}}}});
    EXPECT_EQ(lastMessage(), LoadStringFromID(3127));
    ASSERT_TRUE(waitDevices(tab, 1));
    EXPECT_EQ(model->devices().first()->m_name, QStringLiteral("Lone"));
}

// ---- files that are no device list ---------------------------------------------------------------

// Every import of a file that is no device list ends with a message that
// says what the file is not, and adds nothing; the JSON form's password is
// asked only of a file that holds a sealed list (an empty file or a picture
// used to be asked for one first). Entries whose port is no port (cut to 16 bits, 70000
// would be stored as 4464) are left out and named; the rest is imported.
TEST_F(ListTest, each_file_that_is_no_device_list_ends_with_what_it_is_not)
{
    // A sealed file of our own, to cut short.
    const QString whole = dir.filePath(QStringLiteral("whole.json"));
    peer({QStringLiteral("seal-json"), whole, filePassword},
         QJsonDocument(QJsonObject{{"data", QJsonObject{{"Devices", QJsonArray{QJsonObject{{"Devicename", "W"}}}}}}})
             .toJson());
    QFile wholeFile(whole);
    ASSERT_TRUE(wholeFile.open(QIODevice::ReadOnly));
    const QByteArray sealedText = wholeFile.readAll();
    wholeFile.close();
    QByteArray picture;
    {
        QImage image(64, 48, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QBuffer buffer(&picture);
        ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
        ASSERT_TRUE(image.save(&buffer, "PNG"));
    }
    QByteArray noise(50 * 1024 * 1024, '\0');
    quint32 x = 2463534242u;
    for (char &c : noise) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = char(x);
    }
    const QByteArray exportedXml = QByteArrayLiteral(
        "<?xml version=\"1.0\"?>\n<tree>\n <Devices DeviceName=\"A\" IP=\"127.0.0.8\" MediaPort=\"9000\"/>\n"
        " <Groups GroupName=\"A\" ID=\"5\" ParentID=\"1\"/>\n</tree>\n");

    struct Case {
        const char *name;
        QByteArray content; // written to the file unless sealed is set
        const char *sealed; // a plain text the referee seals with the file password
        bool folder;        // a folder of that name: it cannot be read as a file
        int message;
        const char *named = nullptr; // the message's %1: the entries left out
        QStringList kept{};          // the entries the import keeps
    };
    const QList<Case> cases{
        {"folder.json", {}, nullptr, true, 3780},
        {"empty.json", {}, nullptr, false, 3781},
        {"garbage.json", QByteArrayLiteral("\x01\x02garbage\xff{{"), nullptr, false, 3782},
        {"truncated.json", sealedText.left(sealedText.size() / 2), nullptr, false, 3782},
        {"large.json", noise, nullptr, false, 3782},
        {"picture.json", picture, nullptr, false, 3782},
        {"array.json", QByteArrayLiteral("[1, 2, 3]"), nullptr, false, 3782},
        {"no-data.json", QByteArrayLiteral("{\"auth\": {\"version\": \"v1.0\"}}"), nullptr, false, 3783},
        {"not-base64.json", QByteArrayLiteral("{\"data\": \"not base64!\"}"), nullptr, false, 3783},
        {"sealed-text.json", {}, "plain words, no JSON", false, 3784},
        {"sealed-no-devices.json", {}, "{\"data\": {\"Groups\": []}}", false, 3784},
        {"empty.xml", {}, nullptr, false, 3781},
        {"folder.xml", {}, nullptr, true, 3780},
        {"picture.xml", picture, nullptr, false, 3785},
        {"picture.png", picture, nullptr, false, 3785},
        {"truncated.xml", exportedXml.left(exportedXml.size() - 20), nullptr, false, 3785},
        {"drawing.xml",
         QByteArrayLiteral("<svg xmlns=\"http://www.w3.org/2000/svg\"><rect width=\"4\" height=\"4\"/></svg>"),
         nullptr, false, 3786},
        {"empty-group.xml",
         QByteArrayLiteral("<tree><Group><NO DeviceName=\"Old\" IP=\"127.0.0.9\" MediaPort=\"9000\"/></Group>"
                           "<Group/></tree>"),
         nullptr, false, 3787},
        // Entries with ports that are no port, among good ones (these rows keep devices: they come last).
        {"ports.json", {},
         "{\"data\": {\"Devices\": ["
         "{\"Devicename\": \"Wide\", \"Address\": \"127.0.0.61\", \"Port\": 70000},"
         "{\"Devicename\": \"Zero\", \"Address\": \"127.0.0.62\", \"Port\": 0},"
         "{\"Devicename\": \"Minus\", \"Address\": \"127.0.0.63\", \"Port\": -1},"
         "{\"Devicename\": \"Text\", \"Address\": \"127.0.0.64\", \"Port\": \"80x\"},"
         "{\"Devicename\": \"Half\", \"Address\": \"127.0.0.65\", \"Port\": 80.5},"
         "{\"Devicename\": \"Top\", \"Address\": \"127.0.0.66\", \"Port\": 65535},"
         "{\"Devicename\": \"Cloud\", \"Address\": \"QEZ777\", \"Port\": 0}]}}",
         false, 3950, "Wide, Zero, Minus, Text, Half", {"Top", "Cloud"}},
        {"ports.xml",
         QByteArrayLiteral("<tree>"
                           "<Devices DeviceName=\"XmlWide\" IP=\"127.0.0.71\" MediaPort=\"70000\" nID=\"71\"/>"
                           "<Devices DeviceName=\"WebWide\" IP=\"127.0.0.72\" MediaPort=\"9000\" nID=\"72\" "
                           "HttpPort=\"65536\" LoginPortType=\"0\"/>"
                           "<Devices DeviceName=\"XmlKept\" IP=\"127.0.0.73\" MediaPort=\"9000\" nID=\"73\" "
                           "HttpPort=\"0\" PrivatePort=\"9001\" LoginPortType=\"2\"/>"
                           "</tree>"),
         nullptr, false, 3950, "XmlWide, WebWide", {"XmlKept"}},
        {"ports-older.xml",
         QByteArrayLiteral("<Root><Group><NO DeviceName=\"OldWide\" IP=\"127.0.0.81\" MediaPort=\"99999\"/>"
                           "<NO DeviceName=\"OldKept\" IP=\"127.0.0.82\" MediaPort=\"9000\"/></Group></Root>"),
         nullptr, false, 3950, "OldWide", {"OldKept"}},
    };
    QStringList kept;
    int asked = 0;
    widget_device_table::setPasswordAsker([&] {
        ++asked;
        return filePassword;
    });
    widget_device_table tab(nullptr, model.get());
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        asked = 0;
        const QString path = dir.filePath(QString::fromLatin1(c.name));
        if (c.folder) {
            ASSERT_TRUE(QDir().mkpath(path));
        } else if (c.sealed) {
            peer({QStringLiteral("seal-json"), path, filePassword}, QByteArray(c.sealed));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(c.content), c.content.size());
        }
        hideMessage();
        importFrom(tab, path);
        const QString message = LoadStringFromID(c.message);
        EXPECT_EQ(lastMessage(), c.named ? message.arg(QLatin1String(c.named)) : message);
        EXPECT_EQ(asked, c.sealed ? 1 : 0);
        kept << c.kept;
        ASSERT_TRUE(waitDevices(tab, kept.size()));
        QStringList names;
        for (DeviceIteminfo *d : model->devices())
            names << d->m_name;
        EXPECT_EQ(names, kept);
    }
    // What was kept is stored with its ports as the file gives them.
    EXPECT_EQ(rows(QStringLiteral("SELECT Name, Port, WebPort, MediaPort FROM TDevice ORDER BY Name")),
              (QStringList{"Cloud|0|0|0", "OldKept|80|0|0", "Top|65535|0|0", "XmlKept|9000|0|9001"}));
}

// The messages of refused files, adds, mail addresses and fixed addresses, as the operator
// sees them: the whole text in the message window, wrapped, none cut.
TEST_F(ListTest, refusal_messages_fit_the_message_window)
{
    QFile qss(QStringLiteral(":/qss/res/darkgreen/Lumivest_gray1.qss"));
    if (qss.open(QIODevice::ReadOnly))
        qApp->setStyleSheet(QString::fromUtf8(qss.readAll()));
    for (int id : {3780, 3781, 3782, 3783, 3784, 3785, 3786, 3787, 3788, 3789, 3793, 3794, 3950, 4553, 4554, 4555,
                   4436, 4437, 4438}) {
        SCOPED_TRACE(id);
        const QString text = LoadStringFromID(id).arg(2);
        Msg()->setMsg(text, false, 0, false, 3000, true);
        Widget_Popup *popup = Msg()->popup();
        ASSERT_NE(popup, nullptr);
        QCoreApplication::processEvents();
        QLabel *label = popup->textLabel();
        EXPECT_EQ(label->text(), text);
        EXPECT_TRUE(label->wordWrap());
        EXPECT_LE(label->heightForWidth(label->contentsRect().width()), label->contentsRect().height());
        EXPECT_TRUE(popup->rect().contains(label->geometry()));
        popup->grab().save(kvtest::pictureDir() + QStringLiteral("/refusal_message_%1.png").arg(id));
        hideMessage();
    }
    qApp->setStyleSheet(QString());
}

// ---- credentials and the merge -------------------------------------------------------------------

TEST_F(ListTest, long_credentials_are_left_out_and_named_after_the_export)
{
    widget_device_table tab(nullptr, model.get());
    addProfileDevices(tab);
    model->devices().first()->m_password = QString(33, QLatin1Char('x'));
    EXPECT_EQ(widget_device_table::EncodeString(QString(32, QLatin1Char('x'))).size(), 44);
    EXPECT_TRUE(widget_device_table::EncodeString(QString(33, QLatin1Char('x'))).isEmpty());
    for (const char *name : {"long.xml", "long.xls"}) {
        SCOPED_TRACE(name);
        hideMessage();
        exportTo(tab, dir.filePath(QLatin1String(name)));
        EXPECT_EQ(tab.credentialsLeftOut(), QStringList{model->devices().first()->m_name});
        EXPECT_EQ(lastMessage(), LoadStringFromID(3860).arg(model->devices().first()->m_name));
    }
    QDomDocument doc;
    ASSERT_TRUE(doc.setContent(tab.exportXml()));
    const QDomElement first = doc.documentElement().firstChildElement(QStringLiteral("Devices"));
    EXPECT_FALSE(first.hasAttribute(QStringLiteral("Password")));
    EXPECT_TRUE(first.hasAttribute(QStringLiteral("UserName")));
}

// The device table keeps a user name and password in a stored form of 32
// bytes of UTF-8 and keeps nothing of a longer one: a password of 33 bytes
// would log in this session and be empty at the next start. An entry of a
// device list whose user name or password does not store whole is not
// imported, in every form of the file, and the message names it; 31 and 32
// bytes of wide letters are imported and stored whole.
TEST_F(ListTest, an_entry_whose_user_or_password_the_table_cannot_keep_is_refused_and_named)
{
    const QString name = QStringLiteral("\u540d");
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString fits = QStringLiteral("aa") + name.repeated(10); // 32 bytes
    const QString fitsLess = QStringLiteral("a") + name.repeated(10); // 31 bytes
    const QString over = name.repeated(11);                          // 33 bytes
    const auto xmlRow = [](const QString &n, int id, const QString &user, const QString &password) {
        return QStringLiteral("<Devices DeviceName=\"%1\" IP=\"127.0.1.%2\" MediaPort=\"9000\" nID=\"%2\" "
                              "UserName=\"%3\" Password=\"%4\"/>")
            .arg(n)
            .arg(id)
            .arg(user, password);
    };
    const auto olderRow = [](const QString &n, int id, const QString &password) {
        return QStringLiteral("<NO DeviceName=\"%1\" IP=\"127.0.2.%2\" MediaPort=\"9000\" UserName=\"admin\" "
                              "Password=\"%3\"/>")
            .arg(n)
            .arg(id)
            .arg(password);
    };
    const auto jsonRow = [](const QString &n, int id, const QString &user, const QString &password) {
        return QJsonObject{{"Devicename", n}, {"Address", QStringLiteral("127.0.3.%1").arg(id)}, {"Port", 9000},
                           {"nID", id}, {"GroupID", 0}, {"UserName", user}, {"Password", password}};
    };
    const struct Form {
        const char *file;
        QByteArray content; // a sealed JSON list when `sealed`
        bool sealed;
        QString refused;
        QStringList kept;
    } forms[] = {
        {"credentials.xml",
         ("<tree>" + xmlRow("XmlFits", 11, "admin", fits) + xmlRow("XmlOver", 12, "admin", over) +
          xmlRow("XmlUserOver", 13, smile.repeated(8) + "a", "pw") + xmlRow("XmlUser32", 14, smile.repeated(8), fitsLess) +
          "</tree>")
             .toUtf8(),
         false, "XmlOver, XmlUserOver", {"XmlFits", "XmlUser32"}},
        {"credentials-older.xml",
         ("<Root><Group>" + olderRow("OldOver", 21, over) + olderRow("OldFits", 22, fits) + "</Group></Root>").toUtf8(),
         false, "OldOver", {"OldFits"}},
        {"credentials.json",
         QJsonDocument(QJsonObject{{"data", QJsonObject{{"Devices", QJsonArray{jsonRow("JsonOver", 31, "admin", over),
                                                                               jsonRow("JsonFits", 32, "admin", fits)}}}}})
             .toJson(QJsonDocument::Compact),
         true, "JsonOver", {"JsonFits"}},
    };
    widget_device_table tab(nullptr, model.get());
    QStringList kept;
    for (const Form &f : forms) {
        SCOPED_TRACE(f.file);
        const QString path = dir.filePath(QString::fromLatin1(f.file));
        ASSERT_NO_FATAL_FAILURE(writeList(path, f.content, f.sealed));
        hideMessage();
        importFrom(tab, path);
        EXPECT_EQ(tab.credentialsRefused().join(QStringLiteral(", ")), f.refused);
        EXPECT_EQ(lastMessage(), LoadStringFromID(4553).arg(f.refused));
        kept << f.kept;
        ASSERT_TRUE(waitDevices(tab, kept.size()));
    }
    // What was kept is stored whole: its stored form gives it back.
    QStringList stored;
    for (const QString &row : rows(QStringLiteral("SELECT Name, User, Password FROM TDevice ORDER BY Name"))) {
        const QStringList cells = row.split(QLatin1Char('|'));
        ASSERT_EQ(cells.size(), 3);
        stored << cells.at(0) + QLatin1Char('|') + widget_device_table::DecodeString(cells.at(1)) + QLatin1Char('|') +
                      widget_device_table::DecodeString(cells.at(2));
    }
    EXPECT_EQ(stored, (QStringList{"JsonFits|admin|" + fits, "OldFits|admin|" + fits, "XmlFits|admin|" + fits,
                                   "XmlUser32|" + smile.repeated(8) + "|" + fitsLess}));
}

// An entry of a device list at an address no host has (0.0.0.0 reaches this
// machine, the others no device) would be a device tried every few seconds
// for good, and so would an ONVIF camera whose address is longer than the 39
// bytes its login takes: in every form of the file such an entry is not
// imported and the message names it. The edges beside each block, an ONVIF
// address of 39 bytes and a longer one of another protocol are imported.
TEST_F(ListTest, an_entry_at_an_address_its_device_cannot_be_reached_at_is_refused_and_named)
{
    ASSERT_EQ(kvaddress::kOnvifAddressBytes, 39);
    ASSERT_TRUE(LoadStringFromID(4437).contains(QString::number(kvaddress::kOnvifAddressBytes)));
    struct Entry {
        const char *name;
        const char *address;
        bool onvif;
    };
    const char *const onvif39 = "camera-0123456789abc.lobby.site.invalid";
    const char *const onvif40 = "camera-0123456789abcd.lobby.site.invalid";
    const char *const wide40 = "c\xc3\xa4mera-0123456789abc.lobby.site.invalid"; // 39 letters
    const QList<Entry> entries{
        {"Zero", "0.0.0.0", false},
        {"Padded", " 0.0.0.9 ", false},
        {"Low", "1.0.0.1", false},
        {"Broadcast", "255.255.255.255", false},
        {"Multicast", "224.0.0.251", false},
        {"High", "223.255.255.254", false},
        {"Reserved", "240.0.0.1", false},
        {"Unspecified", "::", false},
        {"Mapped", "::ffff:0.0.0.0", false},
        // The resolver reads it as 224.0.0.1: no host name.
        {"Hex", "0xe0000001", false},
        {"Loopback", "127.0.0.9", false},
        // IPv6 addresses are addresses, not P2P identifiers; a link-local
        // one reaches a host only with its interface.
        {"Six", "2001:db8::7", false},
        {"Zoned", "fe80::1%lo", false},
        {"Zoneless", "fe80::1", false},
        {"Cam39", onvif39, true},
        {"Cam40", onvif40, true},
        {"CamWide", wide40, true},
        {"Own40", onvif40, false},
    };
    ASSERT_EQ(qstrlen(onvif39), 39U);
    ASSERT_EQ(qstrlen(onvif40), 40U);
    ASSERT_EQ(QString::fromUtf8(wide40).size(), 39);
    ASSERT_EQ(qstrlen(wide40), 40U);
    const QStringList noHost{"Zero", "Padded", "Broadcast", "Multicast", "Reserved", "Unspecified", "Mapped", "Hex"};
    const QStringList tooLong{"Cam40", "CamWide"};
    const QStringList noZone{"Zoneless"};
    const QStringList keptNames{"Low", "High", "Loopback", "Six", "Zoned", "Cam39", "Own40"};
    const auto named = [](const char *form, const QStringList &names) {
        QStringList out;
        for (const QString &n : names)
            out << QLatin1String(form) + QLatin1Char('-') + n;
        return out;
    };
    // Each form its own port: an entry at an address and port already listed
    // would be left out as present.
    const auto xmlList = [&](const char *form, int port) {
        QString xml = QStringLiteral("<tree>");
        int id = 100 * port;
        for (const Entry &e : entries) {
            ++id;
            xml += QStringLiteral("<Devices DeviceName=\"%1-%2\" IP=\"%3\" MediaPort=\"%4\" m_nLoginType=\"0\" nID=\"%5\""
                                  " GroupID=\"%6\" Protocol=\"%7\"/>")
                       .arg(QLatin1String(form), QLatin1String(e.name), QString::fromUtf8(e.address))
                       .arg(port)
                       .arg(id)
                       .arg(id + 50)
                       .arg(e.onvif ? 3 : 0);
        }
        return (xml + QStringLiteral("</tree>")).toUtf8();
    };
    const auto olderList = [&](const char *form, int port) {
        QString xml = QStringLiteral("<Root><Group>");
        for (const Entry &e : entries)
            xml += QStringLiteral("<NO DeviceName=\"%1-%2\" IP=\"%3\" MediaPort=\"%4\" Factory=\"%5\"/>")
                       .arg(QLatin1String(form), QLatin1String(e.name), QString::fromUtf8(e.address))
                       .arg(port)
                       .arg(e.onvif ? 3 : 0);
        return (xml + QStringLiteral("</Group></Root>")).toUtf8();
    };
    const auto jsonList = [&](const char *form, int port) {
        QJsonArray devices;
        int id = 100 * port;
        for (const Entry &e : entries) {
            ++id;
            devices.append(QJsonObject{{"Devicename", QLatin1String(form) + QLatin1Char('-') + QLatin1String(e.name)},
                                       {"Address", QString::fromUtf8(e.address)}, {"Port", port}, {"nID", id},
                                       {"GroupID", id + 50}, {"Protocol", e.onvif ? "onvif" : "private"}});
        }
        return QJsonDocument(QJsonObject{{"data", QJsonObject{{"Devices", devices}}}}).toJson(QJsonDocument::Compact);
    };
    const auto workbook = [&](const char *form, int port) {
        KvWorkbook book;
        book.addSheet(QStringLiteral("Devices"));
        const QStringList heads{"AgreementType", "IP",         "nID",     "DeviceName", "P2PID",      "Protocol",
                                "MediaPort",     "ChannelNum", "DevType", "m_nLoginType", "DeviceType", "GroupID",
                                "encode",        "UserName",   "Password", "HttpPort",   "PrivatePort", "LoginPortType"};
        for (int c = 0; c < heads.size(); ++c)
            book.write(1, c + 1, heads.at(c));
        int row = 2;
        for (const Entry &e : entries) {
            const qulonglong id = qulonglong(100 * port + row);
            const QList<QVariant> cells{QString(), QString::fromUtf8(e.address), id,
                                        QLatin1String(form) + QLatin1Char('-') + QLatin1String(e.name), QString(),
                                        e.onvif ? 3 : 0, port, 1, 0, 0, QString(), id + 50, 1, QString(), QString(), 0, 0,
                                        3};
            for (int c = 0; c < cells.size(); ++c)
                book.write(row, c + 1, cells.at(c));
            ++row;
        }
        // Each device's own group, which the merge stores it under.
        book.addSheet(QStringLiteral("Groups"));
        book.write(1, 1, QStringLiteral("GroupName"));
        book.write(1, 2, QStringLiteral("ParentID"));
        book.write(1, 3, QStringLiteral("ID"));
        for (int r = 2; r < row; ++r) {
            book.write(r, 1, QStringLiteral("%1-group-%2").arg(QLatin1String(form)).arg(r));
            book.write(r, 2, qulonglong(1));
            book.write(r, 3, qulonglong(100 * port + r + 50));
        }
        // A Channels sheet of its header alone: no channel.
        book.addSheet(QStringLiteral("Channels"));
        const QStringList channelHeads{"StreamType", "DeviceID", "ID", "GroupID", "ChannelName", "number"};
        for (int c = 0; c < channelHeads.size(); ++c)
            book.write(1, c + 1, channelHeads.at(c));
        return book.toBytes();
    };
    const struct Form {
        const char *form;
        const char *file;
        QByteArray content; // a sealed JSON list when `sealed`
        bool sealed;
    } forms[] = {
        {"X", "addresses.xml", xmlList("X", 81), false},
        {"O", "addresses-older.xml", olderList("O", 82), false},
        {"J", "addresses.json", jsonList("J", 83), true},
        {"W", "addresses.xls", workbook("W", 84), false},
    };
    widget_device_table tab(nullptr, model.get());
    QStringList kept;
    for (const Form &f : forms) {
        SCOPED_TRACE(f.file);
        const QString path = dir.filePath(QString::fromLatin1(f.file));
        ASSERT_NO_FATAL_FAILURE(writeList(path, f.content, f.sealed));
        hideMessage();
        importFrom(tab, path);
        EXPECT_EQ(lastMessage(), LoadStringFromID(4436).arg(named(f.form, noHost).join(QStringLiteral(", "))) +
                                     QLatin1Char('\n') +
                                     LoadStringFromID(4437).arg(named(f.form, tooLong).join(QStringLiteral(", "))) +
                                     QLatin1Char('\n') +
                                     LoadStringFromID(4706).arg(named(f.form, noZone).join(QStringLiteral(", "))));
        kept << named(f.form, keptNames);
        ASSERT_TRUE(waitDevices(tab, kept.size()));
        QStringList names;
        for (DeviceIteminfo *d : model->devices())
            names << d->m_name;
        names.sort();
        QStringList expected = kept;
        expected.sort();
        EXPECT_EQ(names, expected);
    }
    // Every form stores an IPv6 entry as an address, logged in by address.
    EXPECT_EQ(rows(QStringLiteral("SELECT Name, Address, P2PID, LoginType FROM TDevice WHERE Name LIKE '%-Six'"
                                  " OR Name LIKE '%-Zoned' ORDER BY Name")),
              (QStringList{"J-Six|2001:db8::7||0", "J-Zoned|fe80::1%lo||0", "O-Six|2001:db8::7||0",
                           "O-Zoned|fe80::1%lo||0", "W-Six|2001:db8::7||0", "W-Zoned|fe80::1%lo||0",
                           "X-Six|2001:db8::7||0", "X-Zoned|fe80::1%lo||0"}));
    // An ONVIF camera of 39 bytes is stored whole, as its login takes it.
    EXPECT_EQ(rows(QStringLiteral("SELECT Address FROM TDevice WHERE Name = 'J-Cam39' OR Name = 'W-Cam39'")),
              (QStringList{QLatin1String(onvif39), QLatin1String(onvif39)}));
}

// A refused entry's group and channels go with it: the merge of a list that
// carries them stores only the other device's.
TEST_F(ListTest, a_refused_address_leaves_its_group_and_channels_out_of_the_merge)
{
    const QByteArray xml = "<tree>"
                           "<Devices DeviceName=\"Hall\" IP=\"127.0.0.41\" MediaPort=\"9000\" m_nLoginType=\"0\" nID=\"41\""
                           " GroupID=\"410\" ChannelNum=\"1\"/>"
                           "<Devices DeviceName=\"Nowhere\" IP=\"0.0.0.0\" MediaPort=\"9000\" m_nLoginType=\"0\" nID=\"42\""
                           " GroupID=\"420\" ChannelNum=\"1\"/>"
                           "<Groups GroupName=\"Hall\" ID=\"410\" ParentID=\"1\"/>"
                           "<Groups GroupName=\"Nowhere\" ID=\"420\" ParentID=\"1\"/>"
                           "<Groups GroupName=\"Below nowhere\" ID=\"421\" ParentID=\"420\"/>"
                           "<Channels ID=\"1\" GroupID=\"410\" DeviceID=\"41\" ChannelName=\"Hall 1\" number=\"0\"/>"
                           "<Channels ID=\"2\" GroupID=\"420\" DeviceID=\"42\" ChannelName=\"Nowhere 1\" number=\"0\"/>"
                           "</tree>";
    const QString path = dir.filePath(QStringLiteral("merge.xml"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_EQ(file.write(xml), xml.size());
    file.close();
    widget_device_table tab(nullptr, model.get());
    hideMessage();
    importFrom(tab, path);
    EXPECT_EQ(lastMessage(), LoadStringFromID(4436).arg(QStringLiteral("Nowhere")));
    ASSERT_TRUE(waitDevices(tab, 1));
    EXPECT_EQ(model->devices().first()->m_name, QStringLiteral("Hall"));
    ASSERT_TRUE(kvtest::waitUntil(
        [&] { return rows(QStringLiteral("SELECT Name FROM TGroupChannel ORDER BY Name")) == QStringList{"Hall 1"}; },
        10000))
        << rows(QStringLiteral("SELECT Name FROM TGroupChannel ORDER BY Name")).join(";").toStdString();
    const QStringList groups = rows(QStringLiteral("SELECT Name FROM TGroup ORDER BY Name"));
    EXPECT_TRUE(groups.contains(QStringLiteral("Hall"))) << groups.join(";").toStdString();
    EXPECT_FALSE(groups.contains(QStringLiteral("Nowhere"))) << groups.join(";").toStdString();
    EXPECT_FALSE(groups.contains(QStringLiteral("Below nowhere"))) << groups.join(";").toStdString();
}

// An imported channel name keeps at most the 31 letters a channel name
// takes, and never half of one: 😀 is two UTF-16 units, and a cut between
// them left half a letter as the name's end.
TEST_F(ListTest, an_imported_channel_name_is_cut_before_a_letter_it_cannot_keep_whole)
{
    widget_device_table tab(nullptr, model.get());
    const QString smile = QString::fromUtf8("\xf0\x9f\x98\x80");
    const struct {
        QString name;
        QString kept;
    } cases[] = {{QString(29, QLatin1Char('a')) + smile, QString(29, QLatin1Char('a')) + smile},
                 {QString(30, QLatin1Char('a')) + smile, QString(30, QLatin1Char('a'))},
                 {QString(31, QLatin1Char('a')) + smile, QString(31, QLatin1Char('a'))},
                 {QStringLiteral("\u540d").repeated(32), QStringLiteral("\u540d").repeated(31)}};
    quint64 id = 900;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        kvChnInfo info;
        info.index = ++id;
        info.groupId = 5;
        info.deviceId = 7;
        info.name = c.name;
        tab.MergeChnInfo(info);
        ASSERT_TRUE(tab.importChannels().contains(id));
        EXPECT_EQ(tab.importChannels().value(id)->itemName(), c.kept);
    }
}

TEST_F(ListTest, merge_table)
{
    DeviceIteminfo *byAddress = addDevice(10, QStringLiteral("Cam"));
    byAddress->m_address = QStringLiteral("127.0.0.50");
    byAddress->m_port = 9000;
    byAddress->m_webPort = 81;
    byAddress->m_mediaPort = 9001;
    DeviceIteminfo *byId = addDevice(11, QStringLiteral("Cloud"));
    byId->m_loginType = 2;
    byId->m_p2pId = QStringLiteral("QEZ123");
    byId->m_address.clear();
    widget_device_table tab(nullptr, model.get());
    struct Case {
        const char *name;
        const char *address;
        int port;
        bool skipped;
    };
    const QList<Case> cases{{"a", "127.0.0.50", 9000, true},  {"b", "127.0.0.50", 81, true},
                            {"c", "127.0.0.50", 9001, true},  {"d", "127.0.0.50", 9002, false},
                            {"e", "QEZ123", 0, true},         {"f", "127.0.0.51", 80, false}};
    quint64 id = 100;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        kvDevInfo info;
        info.name = QLatin1String(c.name);
        info.address = QLatin1String(c.address);
        info.port = c.port;
        info.id = ++id;
        info.groupId = id + 1000;
        tab.MergeDevInfo(info, true);
        EXPECT_EQ(tab.importIdMap().contains(info.groupId), c.skipped);
        EXPECT_EQ(tab.importDevices().contains(info.id), !c.skipped);
    }
    // Renames draw again until free: "(N_i)" with the position of the clash.
    QSet<QString> names;
    for (int i = 0; i < 20; ++i) {
        kvDevInfo info;
        info.name = QStringLiteral("Cam");
        info.address = QStringLiteral("127.0.1.%1").arg(i);
        info.port = 80;
        info.id = 500 + quint64(i);
        tab.MergeDevInfo(info, true);
        const QString name = tab.importStrings().value(info.id);
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^Cam\\(\\d{1,4}_0\\)$")).match(name).hasMatch()) << name.toStdString();
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 20);
    // Groups: the root is never made; a clashing name gets "(N)".
    tab.MergeGrpInfo(kvGrpInfo{QStringLiteral("root"), 1, 0});
    EXPECT_FALSE(tab.importGroups().contains(1));
    tab.MergeGrpInfo(kvGrpInfo{QStringLiteral("root"), 7, 1});
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^root\\(\\d{1,4}\\)$"))
                    .match(tab.importGroups().value(7)->itemName())
                    .hasMatch());
    // Channel names are cut to 31.
    tab.MergeChnInfo(kvChnInfo{3, 7, 101, 0, 1, QString(40, QLatin1Char('n'))});
    EXPECT_EQ(tab.importChannels().value(3)->itemName().size(), 31);
    // Old default ports by edition.
    struct Port {
        const char *edition;
        int before;
        int after;
    };
    for (const Port &p : QList<Port>{{"GLIVAR", 8080, 80}, {"GLIVAR", 9000, 9000}, {"TOLVA", 9000, 85},
                                     {"", 9000, 80}, {"ZELMOT", 7000, 9000}, {"OMBRY-X", 9000, 85}}) {
        SCOPED_TRACE(p.edition);
        settings()->company = QLatin1String(p.edition);
        DeviceIteminfo d;
        d.m_port = quint16(p.before);
        tab.UpdateImportPort(&d);
        EXPECT_EQ(d.m_port, p.after);
    }
    settings()->company.clear();
    tab.clearImportState();
}

// ---- the device report -----------------------------------------------------------------------------

// A report saved under a name typed without the suffix is written as a CSV
// file, and the notice shows the written file.
TEST_F(ListTest, device_report_under_a_bare_name_gets_the_csv_suffix_and_its_notice)
{
    DeviceIteminfo *dev = addDevice(1, QStringLiteral("report"));
    dev->m_realProtocol = 0; // over HTTP: asked, and answered below
    dev->m_checked = true;
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultConfirmed); });
    widget_device_table tab(nullptr, model.get());
    struct Case {
        const char *typed;
        const char *written;
    };
    for (const Case &c : {Case{"report", "report.csv"}, Case{"upper.CSV", "upper.CSV"}}) {
        SCOPED_TRACE(c.typed);
        hideMessage();
        const QString chosen = dir.filePath(QLatin1String(c.typed));
        const QString written = dir.filePath(QLatin1String(c.written));
        widget_device_table::setFileChooser([chosen](bool save, const QStringList &) { return save ? chosen : QString(); });
        tab.exportDeviceInfoMore();
        auto *report = tab.findChild<DevReport *>();
        ASSERT_NE(report, nullptr);
        ASSERT_TRUE(kvtest::waitUntil(
            [&] {
                if (report->isBusy() && report->reportText().isEmpty() && !report->stepTimer()->isActive())
                    answerReport(dev, "Gate");
                return QFileInfo::exists(written);
            },
            10000));
        ASSERT_FALSE(lastMessage().isEmpty());
        EXPECT_TRUE(lastMessage().contains(written.toHtmlEscaped())) << lastMessage().toStdString();
    }
    // No file under the bare name.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"report.csv", "upper.CSV"}));
    kvwidgets::setDialogRunner(nullptr);
}

// Devices reached over the media port, and those that give no basic
// information, are left out of the report: one that holds no device says so
// and writes nothing, and a report written there before stays as it was.
TEST_F(ListTest, a_device_report_that_holds_no_device_says_so_and_writes_nothing)
{
    DeviceIteminfo *media = addDevice(1, QStringLiteral("by media port"));
    media->m_realProtocol = 2;
    media->m_checked = true;
    DeviceIteminfo *silent = addDevice(2, QStringLiteral("silent"));
    silent->m_realProtocol = 0;
    silent->m_checked = true;
    kvwidgets::setDialogRunner([](Dialog_Base *) { return int(ResultConfirmed); });
    widget_device_table tab(nullptr, model.get());
    const QString path = dir.filePath(QStringLiteral("none.csv"));
    const QByteArray before("an earlier report\r\n");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(before);
    }
    widget_device_table::setFileChooser([path](bool save, const QStringList &) { return save ? path : QString(); });
    hideMessage();
    tab.exportDeviceInfoMore();
    auto *report = tab.findChild<DevReport *>();
    ASSERT_NE(report, nullptr);
    ASSERT_TRUE(kvtest::waitUntil(
        [&] {
            // The HTTP device answers its first question with no member.
            if (report->isBusy() && !report->stepTimer()->isActive())
                emit silent->SendHttpDevInfo(DevReport::kBaseInfo, QJsonObject{{"data", QJsonObject{}}}, 0);
            return !report->isBusy() && !lastMessage().isEmpty();
        },
        10000));
    EXPECT_EQ(lastMessage().toStdString(), LoadStringFromID(4535).toStdString());
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("none.csv")});
    kvwidgets::setDialogRunner(nullptr);
}

TEST_F(ListTest, device_report_csv_reads_back_as_the_device_texts)
{
    DeviceIteminfo *dev = addDevice(1, QStringLiteral("report"));
    dev->m_p2pId = QStringLiteral("P2P-1");
    dev->m_realProtocol = 0;
    DevReport report;
    ASSERT_TRUE(report.SetDeviceList({dev}));
    EXPECT_FALSE(report.SetDeviceList({dev})); // one report at a time
    ASSERT_TRUE(kvtest::waitUntil([&] { return !report.stepTimer()->isActive(); }, 5000));
    // The device's answers (the texts http_peers.py's device role gives).
    emit dev->SendHttpDevInfo(DevReport::kBaseInfo, QJsonObject{{"data", QJsonObject{
        {"device_name", "Gate \"North\", 2"}, {"software_version", "=1+2"}, {"ie_client_version", "-v3"},
        {"mac_address", "@00:11:22:33:44:55"}, {"hdd_volume", "2"}}}}, 0);
    emit dev->SendHttpDevInfo(DevReport::kDiskInfo, QJsonObject{{"data", QJsonObject{{"disk_info", QJsonArray{
        QJsonObject{{"id", 1}, {"serial_no", "SN \"7\", x"}, {"model", "+HDD"}, {"free_size", 1048576},
                    {"total_size", 2097152}, {"free_time", 7199}, {"total_time", 36000}},
        QJsonObject{}}}}}}, 0);
    emit dev->SendHttpDevInfo(DevReport::kChannelInfo, QJsonObject{{"data", QJsonObject{{"channel_info", QJsonObject{
        {"CH10", QJsonObject{{"alias", "=cmd|' /c calc'!A0"}, {"state", "Online"}, {"mainstream", "1920x1080,25fps"},
                             {"substream", "704x576,15"}, {"mobile_stream", "352x288"}}},
        {"CH2", QJsonObject{{"alias", "Door \"B\""}, {"state", "Offline"}}},
        {"CH1", QJsonObject{{"alias", "Lobby, east"}, {"state", "Online"}, {"mainstream", "2560x1440"},
                            {"substream", "640x360"}}}}}}}}, 0);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !report.isBusy(); }, 5000));
    const QString path = dir.filePath(QStringLiteral("report.csv"));
    QFile out(path);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(report.reportText());
    out.close();
    EXPECT_TRUE(report.reportText().startsWith("\"Information: \"\r\n"));

    const QJsonArray lines = QJsonDocument::fromJson(peer({QStringLiteral("read-csv"), path})).array();
    auto row = [&](int i) {
        QStringList cells;
        for (const QJsonValue &v : lines.at(i).toArray())
            cells << v.toString();
        return cells;
    };
    ASSERT_GE(lines.size(), 18);
    EXPECT_EQ(row(0), QStringList{"Information: "});
    EXPECT_EQ(row(1), (QStringList{"Device Name", "Gate \"North\", 2"}));
    // Cells that a spreadsheet would take as a formula are defused.
    EXPECT_EQ(row(2), (QStringList{"Software Version", "'=1+2"}));
    EXPECT_EQ(row(3), (QStringList{"IE Client Version", "'-v3"}));
    EXPECT_EQ(row(4), (QStringList{"IP Address", dev->m_address})); // not in the reply: the device's own
    EXPECT_EQ(row(5), (QStringList{"P2P ID", "P2P-1"}));
    EXPECT_EQ(row(6), (QStringList{"MAC", "'@00:11:22:33:44:55"}));
    EXPECT_EQ(row(9), QStringList{"Disk: "});
    EXPECT_EQ(row(11), (QStringList{"1", "SN \"7\", x", "'+HDD", "1024G/2048G", "1Hour/10Hour"}));
    EXPECT_EQ(row(14), (QStringList{"Channel", "Alias", "State", "Mainstream", "Substream", "Mobilestream"}));
    EXPECT_EQ(row(15), (QStringList{"CH1", "Lobby, east", "Online", "2560x1440", "640x360", ""}));
    EXPECT_EQ(row(16), (QStringList{"CH2", "Door \"B\"", "Offline", "", "", ""}));
    EXPECT_EQ(row(17), (QStringList{"CH10", "'=cmd|' /c calc'!A0", "Online", "1920x108025fps", "704x57615",
                                    "352x288"}));
    // Read as the exports' table reads every export: no cell runs as a formula.
    const kvtest::ExportRead read = kvtest::readExport(path, kvtest::kSections);
    ASSERT_TRUE(read.ran) << read.error.toStdString();
    EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join(QLatin1Char('\n')).toStdString();
}

// The device list as a workbook, read as the exports' table reads every
// export (exports_readback_tests): under ".xlsx" by its name as a spreadsheet
// opens it, under ".xls" by its content; its texts come back as the devices
// have them, no cell is a formula and every number is one a spreadsheet keeps.
TEST_F(ListTest, the_device_list_workbook_reads_whole_with_the_tools_others_use)
{
    widget_device_table tab(nullptr, model.get());
    addProfileDevices(tab);
    model->devices().first()->m_name = QStringLiteral("=HYPERLINK(\"http://example.invalid\")");
    model->devices().last()->m_name = QStringLiteral("+86 Lobby, \"east\"\nwing");
    const struct Case {
        const char *file;
        unsigned form;
    } cases[] = {{"list.xlsx", kvtest::kByName}, {"list.xls", kvtest::kByContent}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        const QString path = dir.filePath(QLatin1String(c.file));
        exportTo(tab, path);
        const kvtest::ExportRead read = kvtest::readExport(path, c.form);
        ASSERT_TRUE(read.ran) << read.error.toStdString();
        EXPECT_TRUE(read.problems.isEmpty()) << read.problems.join(QLatin1Char('\n')).toStdString();
        for (DeviceIteminfo *d : model->devices())
            EXPECT_TRUE(read.texts().contains(d->m_name)) << d->m_name.toStdString();
    }
}
