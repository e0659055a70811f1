// Parameter export from the device table: the password typed again, the
// file page, the salt proof (never the password in clear to a device that
// wants the salt form) and the decoded file.
#include "DeviceOpsTestAids.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvEquipmentModel.h"
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "kvLineEdit.h"
#include "kvVerifyPassWord.h"
#include "widget_device_configfile.h"
#include "widget_device_table.h"

#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace devops;

namespace {

// Drives the device table's parameter export from start to finish against a fake server, then
// tests the password check on its own. The fixture answers both dialogs without a user: it types
// the password, then picks a path and presses OK on the file page. From there the table asks for a
// transfer key, requests the parameters and writes the decoded file, while the tests look at the
// recorded requests and the disk. Replies, key list and typed password must be set before an
// export starts, because the dialogs run inside that call.
const QByteArray kSalt = QByteArray(32, '\x21').toBase64();

class ConfigExportTest : public DeviceOpsTest {
protected:
    void SetUp() override
    {
        // The base goes first: the lines below use the device, replies and server it provides.
        DeviceOpsTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        device->m_password = QStringLiteral("Secret#1");
        target = dir.filePath("front.cfg");
        // Stands in for the file chooser. It reads target when called, so a test can point the
        // export elsewhere after SetUp, and it keeps the mode asked for so that a test can check
        // it was a save.
        widget_device_configfile::setPathChooser([this](bool save) {
            savedMode = save;
            return target;
        });
        // One runner serves both dialogs of an export, told apart by their content widget. A
        // refused password returns -1, as does a dialog of another kind.
        kvwidgets::setDialogRunner([this](Dialog_Base *dialog) {
            if (auto *verify = qobject_cast<kvVerifyPassWord *>(dialog->contentWidget())) {
                verify->m_pLinePassword->setText(typed);
                verify->onOKClicked();
                return verify->m_bAccepted ? 1 : -1;
            }
            if (auto *page = qobject_cast<widget_device_configfile *>(dialog->contentWidget())) {
                page->m_pBtnPath->click();
                int result = -1;
                // The page reports its result by signal, so the connection must exist before OK is
                // clicked. If no signal comes during the click, the result stays -1. The lambda
                // writes to a local variable and is therefore disconnected before returning.
                const QMetaObject::Connection done = QObject::connect(
                    page, &Widget_DialogBase::doneRequest, [&result](ResultType r, QObject *) { result = r; });
                page->m_pBtnOK->click();
                QObject::disconnect(done);
                return result;
            }
            return -1;
        });
        model = std::make_unique<KvEquipmentModel>();
        model->addDeviceInfo(device.get(), false);
        // Default reply: the base64 part after the data prefix, QUJD, decodes to the three bytes
        // ABC. Tests that need other content replace this entry.
        replies["/API/Maintenance/ParamManagement/Get"] =
            QJsonObject{{"data", QJsonObject{{"param", "data:application/octet-stream;base64,QUJD"}}}};
    }
    void TearDown() override
    {
        // Both hooks are static and their lambdas capture this fixture, so they are cleared before
        // it goes away.
        kvwidgets::setDialogRunner(nullptr);
        widget_device_configfile::setPathChooser(nullptr);
        // The table was built on a raw pointer to the model, and the model was given a raw pointer
        // to the device; hence table, then model, then the base.
        table.reset();
        model.reset();
        DeviceOpsTest::TearDown();
    }
    void setKeys(const QJsonArray &keys)
    {
        replies["/API/Maintenance/TransKey/Get"] = QJsonObject{{"data", QJsonObject{{"Key_lists", keys}}}};
    }
    // Builds a new table each time. A test that exports again calls getDeviceConfig on the
    // existing table instead.
    void exportRow0()
    {
        table = std::make_unique<widget_device_table>(nullptr, model.get());
        table->getDeviceConfig(0);
    }
    QList<QJsonObject> bodiesTo(const char *path) const
    {
        QList<QJsonObject> out;
        for (const FakeRequest &r : server.requests)
            if (r.path == path)
                out << QJsonDocument::fromJson(r.body).object();
        return out;
    }
    // Searches the recorded bodies for the text as it stands; an encoded or derived form does not
    // match.
    bool anyBodyHolds(const QString &text) const
    {
        for (const FakeRequest &r : server.requests)
            if (QString::fromUtf8(r.body).contains(text))
                return true;
        return false;
    }
    // Reads front.bin although the chosen name is front.cfg: the export changes the suffix. The
    // marker keeps a missing file apart from an empty one.
    QByteArray written() const
    {
        QFile f(dir.filePath("front.bin"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
    }

    QTemporaryDir dir;
    QString target;
    QString typed = QStringLiteral("Secret#1");
    bool savedMode = false;
    std::unique_ptr<KvEquipmentModel> model;
    std::unique_ptr<widget_device_table> table;
};

} // namespace

TEST_F(ConfigExportTest, salted_export_writes_the_decoded_file_next_to_the_chosen_name)
{
    device->m_passwordEnc = 1;
    setKeys(QJsonArray{QJsonObject{{"key", QString::fromLatin1(kSalt)}, {"seq", 4}, {"iter", 1000}}});
    exportRow0();
    ASSERT_TRUE(wait([&] { return written() == "ABC"; }));
    EXPECT_TRUE(savedMode);
    const QList<QJsonObject> gets = bodiesTo("/API/Maintenance/ParamManagement/Get");
    ASSERT_EQ(gets.size(), 1);
    const QJsonObject proof = gets.first().value("data").toObject().value("base_secondary_authentication").toObject();
    EXPECT_EQ(proof.value("seq").toInt(), 4);
    // 44 characters is the base64 length of 32 bytes: eleven groups of four, the last one padded.
    EXPECT_EQ(proof.value("cipher").toString().size(), 44);
    EXPECT_FALSE(anyBodyHolds(QStringLiteral("Secret#1")));
}

// The key list decides the form: a device whose login range did not ask for
// encrypted passwords but that gives a salt still gets the derived key.
TEST_F(ConfigExportTest, a_salt_from_a_device_without_password_encryption_gets_the_derived_key)
{
    device->m_passwordEnc = 0;
    setKeys(QJsonArray{QJsonObject{{"key", QString::fromLatin1(kSalt)}, {"seq", 9}, {"iter", 1000}}});
    exportRow0();
    ASSERT_TRUE(wait([&] { return written() == "ABC"; }));
    const QList<QJsonObject> gets = bodiesTo("/API/Maintenance/ParamManagement/Get");
    ASSERT_EQ(gets.size(), 1);
    const QJsonObject data = gets.first().value("data").toObject();
    EXPECT_FALSE(data.contains("secondary_authentication"));
    const QJsonObject proof = data.value("base_secondary_authentication").toObject();
    EXPECT_EQ(proof.value("seq").toInt(), 9);
    EXPECT_EQ(proof.value("cipher").toString().size(), 44);
    EXPECT_FALSE(anyBodyHolds(QStringLiteral("Secret#1")));
}

TEST_F(ConfigExportTest, empty_key_list_sends_the_password_only_to_a_device_without_the_salt_form)
{
    setKeys(QJsonArray());
    device->m_passwordEnc = 1;
    exportRow0();
    ASSERT_TRUE(wait([&] { return !bodiesTo("/API/Maintenance/TransKey/Get").isEmpty(); }));
    // Nothing signals that a request was not sent, so a late one gets 200 ms to show up before the
    // checks.
    QTest::qWait(200);
    EXPECT_TRUE(bodiesTo("/API/Maintenance/ParamManagement/Get").isEmpty());
    EXPECT_FALSE(anyBodyHolds(QStringLiteral("Secret#1")));
    EXPECT_EQ(written(), QByteArray("<none>"));

    // Drops the first export's requests, so the count of one below belongs to the second export
    // alone.
    server.requests.clear();
    device->m_passwordEnc = 0;
    table->getDeviceConfig(0);
    ASSERT_TRUE(wait([&] { return written() == "ABC"; }));
    const QList<QJsonObject> gets = bodiesTo("/API/Maintenance/ParamManagement/Get");
    ASSERT_EQ(gets.size(), 1);
    EXPECT_EQ(gets.first().value("data").toObject().value("secondary_authentication").toString(),
              QStringLiteral("Secret#1"));
}

// Inside TLS too a device that wants the salt form but gives no key is sent
// no password in its place: the export ends with its failure notice.
TEST_F(ConfigExportTest, empty_key_list_sends_no_password_inside_tls_to_a_device_with_the_salt_form)
{
    server.useCertificate(QStringLiteral("device_a"));
    device->m_realProtocol = 1;
    device->m_passwordEnc = 1;
    setKeys(QJsonArray());
    exportRow0();
    ASSERT_TRUE(wait([&] { return !bodiesTo("/API/Maintenance/TransKey/Get").isEmpty(); }));
    // The export ends on the key reply with its failure notice (168).
    ASSERT_TRUE(wait([&] { return Msg()->popup() && Msg()->popup()->textLabel()->text() == LoadStringFromID(168); }));
    // The notice has already ended the export here, so no extra delay is needed before checking
    // that nothing was sent.
    EXPECT_TRUE(bodiesTo("/API/Maintenance/ParamManagement/Get").isEmpty());
    EXPECT_FALSE(anyBodyHolds(QStringLiteral("Secret#1")));
    EXPECT_EQ(written(), QByteArray("<none>"));
}

TEST_F(ConfigExportTest, a_wrong_password_or_an_undecodable_file_writes_nothing)
{
    setKeys(QJsonArray{QJsonObject{{"key", QString::fromLatin1(kSalt)}, {"seq", 1}, {"iter", 1000}}});
    // Differs from the device's password only in the case of its first letter. The check refuses
    // it before any request, even the one for the key.
    typed = QStringLiteral("secret#1");
    exportRow0();
    QCoreApplication::processEvents();
    EXPECT_TRUE(server.requests.isEmpty());

    typed = QStringLiteral("Secret#1");
    // The characters * and ! are outside the base64 alphabet, and the data prefix is missing too.
    replies["/API/Maintenance/ParamManagement/Get"] = QJsonObject{{"data", QJsonObject{{"param", "no*base64!"}}}};
    table->getDeviceConfig(0);
    ASSERT_TRUE(wait([&] { return !bodiesTo("/API/Maintenance/ParamManagement/Get").isEmpty(); }));
    QTest::qWait(200);
    EXPECT_EQ(written(), QByteArray("<none>"));
}

// The file exported onto a disk that cannot take it whole (no room left:
// it fails at its close; 4 KiB less than a file of 256 KiB): the disk is
// told full and the file exported there before stays as it was.
TEST_F(ConfigExportTest, an_export_the_disk_cannot_take_whole_keeps_the_file_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    device->m_passwordEnc = 0;
    // With no key and no password encryption the export takes its plain form, so every row below
    // gets as far as writing the file.
    setKeys(QJsonArray());
    const QString disk = dir.filePath("small");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 4LL << 20, &error)) << error.toStdString();
    target = disk + QStringLiteral("/front.cfg");
    const QString file = disk + QStringLiteral("/front.bin");
    const QByteArray before = "exported last week";
    {
        // The inner scope closes the file, so its bytes are written out before the disk is filled.
        QFile earlier(file);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly) && earlier.write(before) == before.size());
    }
    struct Row {
        const char *what;
        int bytes;
        // Bytes left free for the export. In the second row 262144 bytes meet 258048 free, which
        // is 4096 too few.
        qint64 left;
    } rows[] = {{"no room left", 3, 0}, {"4 KiB short", 256 * 1024, 252 * 1024}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.what);
        // Frees the space taken in the previous round; in the first round there is nothing to
        // remove and the result is ignored.
        QFile::remove(disk + QStringLiteral("/.filler"));
        QByteArray bytes(r.bytes, Qt::Uninitialized);
        for (int i = 0; i < r.bytes; ++i)
            bytes[i] = char(i * 31 + 7);
        replies["/API/Maintenance/ParamManagement/Get"] = QJsonObject{
            {"data", QJsonObject{{"param", QStringLiteral("data:application/octet-stream;base64,")
                                               + QString::fromLatin1(bytes.toBase64())}}}};
        ASSERT_TRUE(kvtest::fillDisk(disk, r.left));
        // Empties the previous round's notice. Otherwise the wait below would end at once on the
        // old text, before the second export had failed.
        if (Msg()->popup())
            Msg()->popup()->textLabel()->clear();
        server.requests.clear();
        if (!table)
            exportRow0();
        else
            table->getDeviceConfig(0);
        ASSERT_TRUE(wait([&] { return Msg()->popup() && !Msg()->popup()->textLabel()->text().isEmpty(); }));
        EXPECT_EQ(Msg()->popup()->textLabel()->text(), kvwritefolder::diskFullText(disk));
        QFile kept(file);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), before);
        // The listing leaves out hidden files, so it proves that no visible partial file stays
        // beside the old export.
        EXPECT_EQ(QDir(disk).entryList(QDir::Files), QStringList{QStringLiteral("front.bin")}); // the filler is hidden
    }
}

// Covers three rules: a set password must match exactly, case included; with none set any text
// passes; with none set but the key limit on, four characters are refused and five accepted.
TEST(VerifyPassword, ok_rules)
{
    struct Row {
        const char *expected;
        bool keyLimit;
        const char *typed;
        bool accepted;
    } rows[] = {
        {"pw", false, "", false},       {"pw", false, "PW", false},    {"pw", false, "pw", true},
        {"", false, "anything", true},  {"", true, "1234", false},     {"", true, "12345", true},
        {"", true, "123456789", true},
    };
    for (const Row &r : rows) {
        // A new dialog for each row, so neither the key limit nor an earlier acceptance carries
        // over.
        kvVerifyPassWord v(nullptr, 0);
        v.setPassword(QString::fromLatin1(r.expected));
        if (r.keyLimit)
            v.setLimitInputNum();
        QSignalSpy done(&v, &Widget_DialogBase::doneRequest);
        v.m_pLinePassword->setText(QString::fromLatin1(r.typed));
        v.onOKClicked();
        EXPECT_EQ(v.m_bAccepted, r.accepted) << r.typed;
        EXPECT_EQ(done.size(), r.accepted ? 1 : 0) << r.typed;
        // Compares with the field and not with the typed text, as the limit may have shortened it:
        // nine characters typed leave at most eight.
        if (r.accepted)
            EXPECT_EQ(v.m_password, v.m_pLinePassword->text());
        if (r.keyLimit)
            EXPECT_LE(v.m_pLinePassword->text().size(), 8);
    }
}
