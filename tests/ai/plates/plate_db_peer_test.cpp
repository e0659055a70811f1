// The plate database requests end to end against the plate store of the
// device role: paging of ids, edits, refusals, bulk adds in batches, export,
// failures, and what the debug log shows of a plate request.
#include "DeviceIteminfo.h"
#include "KvLPCsv.h"
#include "KvLPRequests.h"
#include "KvLPTableModel.h"
#include "KvSmallDisk.h"
#include "KvWriteFolder.h"
#include "PlateSearchAids.h"

#include <QDir>
#include <QMutex>
#include <QSignalSpy>
#include <atomic>
#include <thread>

using namespace platesearch;

namespace {

constexpr int kBulkWaitMs = 120000;

QMutex g_dbLogLock;
QStringList g_dbLog;

void keepDbLog(QtMsgType, const QMessageLogContext &, const QString &text)
{
    QMutexLocker lock(&g_dbLogLock);
    g_dbLog << text;
}

QJsonObject storedPlate(int n, int group = 4)
{
    return {{"Id", QStringLiteral("DB%1").arg(n, 4, 10, QLatin1Char('0'))},
            {"GrpId", group},
            {"PlateColor", n % 6},
            {"Owner", QStringLiteral("Owner %1").arg(n)},
            {"Phone", "555-0101"},
            {"Sex", 0}};
}

class PlateDbPeerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        aitest::loadNumberedTexts();
        qRegisterMetaType<QJsonObject>();
        kv::setTimeScale(kTimeScale);
        ASSERT_TRUE(dir.isValid());
        manager = std::make_unique<QNetworkAccessManager>();
        kvhttp::setSharedManager(manager.get());
        peer = std::make_unique<Peer>(dir.path(), QStringLiteral("db"));
        ASSERT_GT(peer->port, 0);
        dev = std::make_unique<DeviceIteminfo>();
        aitest::openHttpSession(dev.get(), peer->port);
    }
    void TearDown() override
    {
        requests.reset();
        model.reset();
        dev.reset();
        peer.reset();
        kvhttp::setSharedManager(nullptr);
        manager.reset();
        kv::setTimeScale(1);
    }
    // groupLimit: the plates one group may hold; none when negative.
    void store(int plates, int capacity = 1000000, const QJsonObject &knobs = {}, int groupLimit = -1)
    {
        QJsonArray all;
        for (int i = 0; i < plates; ++i)
            all.append(storedPlate(i));
        QJsonObject db{{"plates", all}, {"capacity", capacity}, {"generation", ++generation}};
        if (groupLimit >= 0)
            db.insert("group_limit", groupLimit);
        writeJson(peer->catalogue, {{"plate_db", db}, {"plate_db_knobs", knobs}});
    }
    void open(int mode)
    {
        model = std::make_unique<KvLPTableModel>(dev.get(), mode);
        requests = std::make_unique<KvLPRequests>(dev.get(), 4, mode, model.get());
        connect(requests.get(), &KvLPRequests::message, [this](int id, bool) { messages << id; });
    }
    QList<Logged> sent(const char *path) const { return peer->requests(path); }
    QList<int> batchSizes() const
    {
        QList<int> out;
        QFile f(peer->log);
        if (f.open(QIODevice::ReadOnly))
            for (const QByteArray &line : f.readAll().split('\n')) {
                const QJsonObject o = QJsonDocument::fromJson(line).object();
                if (o.value("ai").toString() == "/API/AI/Plates/Add")
                    out << o.value("plates").toInt();
            }
        return out;
    }
    static void connect(KvLPRequests *r, void (KvLPRequests::*signal)(int, bool), std::function<void(int, bool)> f)
    {
        QObject::connect(r, signal, f);
    }

    QTemporaryDir dir;
    std::unique_ptr<QNetworkAccessManager> manager;
    std::unique_ptr<Peer> peer;
    std::unique_ptr<DeviceIteminfo> dev;
    std::unique_ptr<KvLPTableModel> model;
    std::unique_ptr<KvLPRequests> requests;
    QList<int> messages;
    int generation = 0;
};

} // namespace

// The peer reads its catalogue afresh for every request, while a case may
// be rewriting it (a new store after a refusal, with the reload of the page
// before still on its way): every read, as the peer makes it, finds a whole
// catalogue, the old one or the new one.
TEST(PlateCatalogue, a_reader_during_rewrites_finds_a_whole_catalogue)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("db.json"));
    QJsonArray plates;
    for (int i = 0; i < 200; ++i)
        plates.append(storedPlate(i));
    const QJsonObject catalogue{{"plate_db", QJsonObject{{"plates", plates}}}};
    writeJson(path, catalogue);
    std::atomic<bool> writing{true};
    std::atomic<int> reads{0};
    std::atomic<int> broken{0};
    std::thread reader([&] {
        while (writing.load() || reads.load() == 0) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly))
                continue;
            const QJsonDocument doc = QJsonDocument::fromJson(f.readAll());
            ++reads;
            if (!doc.object().value(QLatin1String("plate_db")).isObject())
                ++broken;
        }
    });
    for (int i = 0; i < 300; ++i)
        writeJson(path, catalogue);
    writing = false;
    reader.join();
    EXPECT_GT(reads.load(), 0);
    EXPECT_EQ(broken.load(), 0) << "of " << reads.load() << " reads";
}

TEST_F(PlateDbPeerTest, ids_page_by_eighteen_and_an_empty_group_says_so)
{
    store(19);
    open(0);
    requests->GetPlateIds();
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 18; }));
    EXPECT_EQ(requests->totalPages(), 2);
    EXPECT_EQ(sent("/API/AI/AddedPlates/GetById").first().data.value("PlatesId").toArray().size(), 18);
    requests->GetLPListByPage(2);
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 1; }));
    EXPECT_EQ(sent("/API/AI/AddedPlates/GetById").last().data.value("PlatesId").toArray(), QJsonArray{"DB0018"});

    // Deleting the last page's plate: the reload lowers the page before asking.
    model->onCheckStateChange(2);
    requests->DeleteSelLPInfo();
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 18 && requests->currentPage() == 1; }));
    EXPECT_EQ(requests->totalPages(), 1);

    store(0);
    requests->GetPlateIds();
    ASSERT_TRUE(waitFor([&] { return messages.contains(1421); }));
    EXPECT_EQ(model->rowCount(), 0);
    EXPECT_EQ(requests->totalPages(), 1);
}

TEST_F(PlateDbPeerTest, edits_modify_in_place_or_remove_then_add_after_success)
{
    store(2);
    open(0);
    requests->GetPlateIds();
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 2; }));
    _LICENSEPLATEINFO edited = *model->getInitInfo(0);
    edited.strOwner = QStringLiteral("New owner");
    requests->SaveEditedLPInfo(edited.strPlate, edited);
    ASSERT_TRUE(waitFor([&] { return sent("/API/AI/Plates/Modify").size() == 1; }));
    EXPECT_TRUE(sent("/API/AI/Plates/Remove").isEmpty());
    EXPECT_TRUE(sent("/API/AI/Plates/Modify").first().data.value("AlarmKeys").toBool());

    edited.strPlate = QStringLiteral("NEW1");
    requests->SaveEditedLPInfo(QStringLiteral("DB0000"), edited);
    ASSERT_TRUE(waitFor([&] { return sent("/API/AI/Plates/Add").size() == 1; }));
    EXPECT_EQ(sent("/API/AI/Plates/Remove").first().data.value("PlateIds").toArray(), QJsonArray{"DB0000"});
    EXPECT_EQ(sent("/API/AI/Plates/Add").first().data.value("PlateIds").toArray(), QJsonArray{"NEW1"});

    // A refused removal adds nothing and says the number was not changed
    // (not that a delete failed).
    requests->SaveEditedLPInfo(QStringLiteral("NOPE"), edited);
    ASSERT_TRUE(waitFor([&] { return messages.contains(4020); }));
    EXPECT_FALSE(messages.contains(2420));
    EXPECT_EQ(sent("/API/AI/Plates/Add").size(), 1);
}

// An add the device refuses at a limit (-12) or because it is full (-28)
// says so and reloads nothing; any other refusal says the add failed and
// reloads. Each next add doubles as a marker: the device's requests go out
// one after another, so a reload sent after a refusal would reach the
// device before it.
TEST_F(PlateDbPeerTest, add_refusals_name_their_cause)
{
    store(2, 1000000, {}, 3);
    open(0);
    auto add = [this](const char *number) {
        _LICENSEPLATEINFO info;
        info.strPlate = QLatin1String(number);
        requests->ModifyLPInfo(&info, false);
    };
    add("DB0001"); // a number the device holds
    ASSERT_TRUE(waitFor([&] { return messages.contains(2423); }));
    ASSERT_TRUE(waitFor([&] { return sent("/API/AI/AddedPlates/GetId").size() == 1; }));
    add("X1"); // taken: the group holds its third plate
    ASSERT_TRUE(waitFor([&] { return sent("/API/AI/AddedPlates/GetId").size() == 2; }));
    add("X2");
    ASSERT_TRUE(waitFor([&] { return messages.contains(1420); }));

    store(3, 3);
    add("X3");
    ASSERT_TRUE(waitFor([&] { return messages.count(3097) == 1; }));
    add("X4");
    ASSERT_TRUE(waitFor([&] { return messages.count(3097) == 2; }));
    EXPECT_EQ(sent("/API/AI/Plates/Add").size(), 5);
    EXPECT_EQ(sent("/API/AI/AddedPlates/GetId").size(), 2) << "no reload after -12 or -28";
    EXPECT_EQ(messages, (QList<int>{2423, 1420, 3097, 3097}));
}

TEST_F(PlateDbPeerTest, bulk_add_goes_in_batches_and_sets_every_status_at_the_end)
{
    // Batches of 1500 plates take a while (more under the sanitizers): real time-outs.
    kv::setTimeScale(1);
    store(0);
    open(2);
    QStringList numbers;
    for (int i = 0; i < 3200; ++i)
        numbers << QStringLiteral("B%1").arg(i);
    model->ImportLpInfoListByCapture(numbers);
    QSignalSpy enabled(requests.get(), &KvLPRequests::controlsEnabled);
    const QList<_LICENSEPLATEINFO *> all = model->takeWholeListForUpload();
    requests->ModifyLPInfo(all, false);
    EXPECT_TRUE(requests->importing());
    // Records of a running bulk add are not deleted.
    all.first()->nCheckState = 2;
    EXPECT_FALSE(requests->deleteCheckedRecords());
    EXPECT_EQ(model->wholeList().size(), 3200);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !requests->importing(); }, kBulkWaitMs));
    EXPECT_EQ(batchSizes(), (QList<int>{1500, 1500, 200}));
    EXPECT_TRUE(messages.contains(923));
    for (const _LICENSEPLATEINFO *r : model->wholeList())
        ASSERT_EQ(r->nImportStatus, 3);
    EXPECT_TRUE(enabled.last().first().toBool());
    EXPECT_TRUE(requests->deleteCheckedRecords());
    EXPECT_EQ(model->wholeList().size(), 3199);
}

// A bulk add that cannot be sent (the device has no web session any more)
// gets no answer: it ends at once and gives the controls back.
TEST_F(PlateDbPeerTest, a_bulk_add_that_cannot_be_sent_gives_the_controls_back)
{
    store(0);
    open(2);
    model->ImportLpInfoListByCapture(QStringList{QStringLiteral("D1"), QStringLiteral("D2")});
    delete dev->m_httpObj;
    dev->m_httpObj = nullptr;
    QSignalSpy enabled(requests.get(), &KvLPRequests::controlsEnabled);
    requests->ModifyLPInfo(model->takeWholeListForUpload(), false);
    EXPECT_FALSE(requests->importing());
    ASSERT_FALSE(enabled.isEmpty());
    EXPECT_TRUE(enabled.last().first().toBool());
    EXPECT_TRUE(requests->deleteCheckedRecords());
    EXPECT_TRUE(batchSizes().isEmpty());
}

TEST_F(PlateDbPeerTest, a_full_store_in_the_second_batch_stops_before_the_third)
{
    // Batches of 1500 plates take a while (more under the sanitizers): real time-outs.
    kv::setTimeScale(1);
    store(0, 2000);
    open(2);
    QStringList numbers;
    for (int i = 0; i < 3200; ++i)
        numbers << QStringLiteral("C%1").arg(i);
    model->ImportLpInfoListByCapture(numbers);
    requests->ModifyLPInfo(model->takeWholeListForUpload(), false);
    ASSERT_TRUE(kvtest::waitUntil([&] { return !requests->importing(); }, kBulkWaitMs));
    EXPECT_EQ(batchSizes(), (QList<int>{1500, 1500}));
    EXPECT_TRUE(messages.contains(3097));
    EXPECT_FALSE(messages.contains(923));
}

TEST_F(PlateDbPeerTest, replies_of_other_pages_and_failures)
{
    store(3, 1000000, {{"/API/AI/AddedPlates/GetId", QJsonObject{{"status", 500}}}});
    open(0);
    // A bulk-add reply reaching a device-mode page changes nothing.
    emit dev->sendLPDetectHttpObjSig(201, QJsonObject{{"htt_status", 200}, {"data", QJsonObject{{"Result", QJsonArray{0}}}}}, 0);
    EXPECT_TRUE(messages.isEmpty());
    requests->GetPlateIds();
    ASSERT_TRUE(waitFor([&] { return messages.contains(2418); }));
    writeJson(peer->catalogue, {{"plate_db", QJsonObject{{"plates", QJsonArray()}, {"generation", ++generation}}},
                                {"plate_db_knobs", QJsonObject{{"/API/AI/AddedPlates/GetId", QJsonObject{{"raw", "not json"}}}}}});
    messages.clear();
    requests->GetPlateIds();
    ASSERT_TRUE(waitFor([&] { return messages.contains(2418); }));
    writeJson(peer->catalogue, {{"plate_db", QJsonObject{{"plates", QJsonArray()}, {"generation", ++generation}}},
                                {"plate_db_knobs", QJsonObject{{"/API/AI/AddedPlates/GetId", QJsonObject{{"delay", 1.5}}}}}});
    messages.clear();
    requests->GetPlateIds();
    ASSERT_TRUE(waitFor([&] { return messages.contains(2418); }));
}

TEST_F(PlateDbPeerTest, export_writes_the_checked_plates_and_no_ticks_gives_the_header_only)
{
    store(3);
    open(0);
    requests->GetPlateIds();
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 3; }));
    QSignalSpy saved(requests.get(), &KvLPRequests::fileSaved);
    const QString path = dir.filePath("export.csv");
    QStringList header;
    for (int c = 2; c < model->columnCount(); ++c)
        header << model->headerData(c, Qt::Horizontal).toString();
    requests->GetExportLPinfoByCSV(path, header);
    ASSERT_TRUE(waitFor([&] { return saved.size() == 1; }));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll().count('\n'), 1);
    f.close();
    model->setData(model->index(1, 0), 2, Qt::CheckStateRole);
    requests->GetExportLPinfoByCSV(path, header);
    ASSERT_TRUE(waitFor([&] { return saved.size() == 2; }));
    KvLPTableModel back(nullptr, KvLPTableModel::CsvMode);
    back.ImportLPInfoListByCSV(path);
    ASSERT_EQ(back.wholeList().size(), 1);
    EXPECT_EQ(back.wholeList().first()->strPlate, "DB0001");
    EXPECT_EQ(back.wholeList().first()->strOwner, "Owner 1");
}

// The list exported onto a disk with no room left (the file fails at its
// close): the disk is told full, nothing is told saved and no cut file is
// left.
TEST_F(PlateDbPeerTest, an_export_the_disk_cannot_take_whole_is_told_and_leaves_no_file)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    store(3);
    open(0);
    requests->GetPlateIds();
    ASSERT_TRUE(waitFor([&] { return model->rowCount() == 3; }));
    for (int row = 0; row < 3; ++row)
        model->setData(model->index(row, 0), 2, Qt::CheckStateRole);
    const QString disk = dir.filePath("small");
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 1LL << 20, &error)) << error.toStdString();
    ASSERT_TRUE(kvtest::fillDisk(disk, 0));
    QSignalSpy saved(requests.get(), &KvLPRequests::fileSaved);
    QSignalSpy told(requests.get(), &KvLPRequests::messageText);
    QStringList header;
    for (int c = 2; c < model->columnCount(); ++c)
        header << model->headerData(c, Qt::Horizontal).toString();
    requests->GetExportLPinfoByCSV(disk + QStringLiteral("/plates.csv"), header);
    ASSERT_TRUE(waitFor([&] { return told.size() + saved.size() == 1; }));
    ASSERT_EQ(told.size(), 1);
    EXPECT_EQ(told.at(0).at(0).toString(), kvwritefolder::diskFullText(disk));
    EXPECT_FALSE(told.at(0).at(1).toBool());
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral(".filler")});
}

// Owners' ID codes and phones never stand in the log in the clear.
TEST_F(PlateDbPeerTest, the_log_shows_type_count_and_codes_not_owner_details)
{
    store(0);
    open(0);
    {
        QMutexLocker lock(&g_dbLogLock);
        g_dbLog.clear();
    }
    const QtMessageHandler old = qInstallMessageHandler(keepDbLog);
    _LICENSEPLATEINFO p;
    p.strPlate = QStringLiteral("LOG1");
    p.strOwner = QStringLiteral("Secret Owner");
    p.strPhone = QStringLiteral("555-9876");
    p.strIdCode = QStringLiteral("ID-4242");
    requests->ModifyLPInfo(&p, false);
    const bool ok = waitFor([&] { return sent("/API/AI/AddedPlates/GetId").size() == 1; });
    qInstallMessageHandler(old);
    ASSERT_TRUE(ok);
    QMutexLocker lock(&g_dbLogLock);
    const QString all = g_dbLog.join('\n');
    EXPECT_TRUE(all.contains("199"));
    EXPECT_FALSE(all.contains("Secret Owner"));
    EXPECT_FALSE(all.contains("555-9876"));
    EXPECT_FALSE(all.contains("ID-4242"));
}
