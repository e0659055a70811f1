// Face tracking on a picture map against a double of the devices' face data
// operations: the compare picture, the search over the map's face devices,
// the merge of the answers, late answers, month marks, the step bar, the
// export (read back by openpyxl and Python's csv module) and the result
// pop-up.
#include "EmapTestSupport.h"
#include "EmapPageSupport.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvClientSvgPushBtn.h"
#include "KvAppSettingItem.h"
#include "KvDate.h"
#include "KvDateTimeEdit.h"
#include "KvPersianDisplay.h"
#include "KvEMapsModel.h"
#include "KvEditEmapWidget.h"
#include "KvEditWebEmapWidget.h"
#include "KvEmapFaceLink.h"
#include "KvEmapPlaybackWidget.h"
#include "KvFacePlaybackWidget.h"
#include "KvEmapTrackData.h"
#include "KvEmapTrackPopup.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "Widget_Playback_Fisheye.h"
#include "KvEmapTracking.h"
#include "KvEmapTreeModel.h"
#include "KvClientStyleSheet.h"
#include "KvCommaLocale.h"
#include "KvSmallDisk.h"
#include "KvTestSupport.h"
#include "KvWriteFolder.h"
#include "Model_MsgHelper.h"
#include "KvThemeResources.h"
#include "kvChannelData.h"
#include "kvTreeModel.h"
#include "kvpopupwidget.h"
#include "EmapTreeSupport.h"
#include "EmapFileDialogSupport.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "Widget_DialogBase.h"

#include <QAction>
#include <QBuffer>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QSettings>
#include <QPushButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <new>

#include <sys/stat.h>

namespace {

QByteArray picture(int w, int h, const char *format = "PNG")
{
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(90, 140, 200));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, format);
    return bytes;
}

// What a device's face operations object does, played by the test.
class FakeFaces : public KvEmapFaceLink
{
public:
    struct Sent {
        DeviceIteminfo *device;
        QString path;
        QJsonObject body;
    };
    QSet<DeviceIteminfo *> withFaceOperate;
    QList<Sent> sent;
    QList<Sent> months;
    QList<quint64> monthRequests;
    bool hasFaceOperate(DeviceIteminfo *device) const override { return withFaceOperate.contains(device); }
    // Requests that do not go out: (device, path).
    QList<QPair<DeviceIteminfo *, QString>> refused;
    bool send(DeviceIteminfo *device, const QString &path, const QJsonObject &body) override
    {
        if (refused.contains(qMakePair(device, path)))
            return false;
        sent.append({device, path, body});
        return true;
    }
    bool searchMonth(DeviceIteminfo *device, const QJsonObject &body, quint64 request) override
    {
        months.append({device, QString(), body});
        monthRequests << request;
        return true;
    }
    QList<Sent> to(DeviceIteminfo *device, const QString &path) const
    {
        QList<Sent> out;
        for (const Sent &s : sent)
            if (s.device == device && s.path == path)
                out << s;
        return out;
    }
    void reply(DeviceIteminfo *device, const QJsonObject &data) { emit trackingReply(device, QJsonObject{{"data", data}}); }
};

// The modal wait played by the test: each run does the next step the test
// queued (what the devices answer while the window shows) and returns, which
// is the time running out when answers are still missing.
class ScriptedWait : public KvEmapTrackWait
{
public:
    QList<std::function<void()>> steps;
    QList<int> seconds;
    int stops = 0;
    void run(QWidget *, int s) override
    {
        seconds << s;
        if (!steps.isEmpty())
            steps.takeFirst()();
    }
    void stop() override { ++stops; }
};

TEST(TrackPicture, compare_pictures_are_refused_kept_or_reduced_by_size)
{
    const struct {
        int w, h;
        bool accepted;
        QSize sent; // empty: the file's own bytes
    } rows[] = {
        {79, 100, false, {}}, {100, 79, false, {}}, {801, 400, false, {}}, {80, 80, true, {}},
        {150, 200, true, {}}, {800, 800, true, QSize(150, 150)}, {300, 600, true, QSize(100, 200)},
        {400, 200, true, QSize(150, 75)},
    };
    for (const auto &row : rows) {
        const QByteArray file = picture(row.w, row.h);
        const kvemaptrack::ComparePicture p = kvemaptrack::prepareComparePicture(file);
        EXPECT_EQ(p.accepted, row.accepted) << row.w << "x" << row.h;
        if (!row.accepted)
            continue;
        if (row.sent.isEmpty()) {
            EXPECT_EQ(p.bytes, file) << row.w << "x" << row.h;
        } else {
            QImage sent;
            ASSERT_TRUE(sent.loadFromData(p.bytes, "JPG")) << row.w << "x" << row.h;
            EXPECT_EQ(sent.size(), row.sent) << row.w << "x" << row.h;
        }
    }
    EXPECT_FALSE(kvemaptrack::prepareComparePicture("not a picture").accepted);
}

TEST(TrackPopupSpans, a_sightings_recording_is_tagged_and_searched_around_it)
{
    auto at = [](const char *text) { return QDateTime::fromString(QLatin1String(text), "yyyy-MM-dd HH:mm:ss"); };
    auto utc = [&](const char *text) {
        QDateTime t = at(text);
        t.setTimeSpec(Qt::UTC);
        return t;
    };
    const struct {
        const char *start, *end, *tagStart, *tagEnd, *searchStart, *searchEnd;
    } rows[] = {
        // A sighting of 0 s: the 10 s lead alone gives 10 s.
        {"2026-03-01 12:00:00", "2026-03-01 12:00:00", "2026-03-01 11:59:50", "2026-03-01 12:00:00",
         "2026-03-01 11:49:50", "2026-03-01 12:10:00"},
        // Near midnight the search stays within the days of the tag.
        {"2026-03-01 23:55:00", "2026-03-01 23:58:00", "2026-03-01 23:54:50", "2026-03-01 23:58:00",
         "2026-03-01 23:44:50", "2026-03-01 23:59:59"},
        {"2026-03-01 00:03:00", "2026-03-01 00:04:00", "2026-03-01 00:02:50", "2026-03-01 00:04:00",
         "2026-03-01 00:00:00", "2026-03-01 00:14:00"},
        // The lead stops at midnight; the span is then widened to 10 s.
        {"2026-03-01 00:00:05", "2026-03-01 00:00:06", "2026-02-28 23:59:58", "2026-03-01 00:00:08",
         "2026-02-28 23:49:58", "2026-03-01 00:10:08"},
    };
    for (const auto &row : rows) {
        const kvemaptrack::PlaySpan s = kvemaptrack::playSpan(utc(row.start), utc(row.end));
        EXPECT_EQ(s.tagStart, at(row.tagStart)) << row.start;
        EXPECT_EQ(s.tagEnd, at(row.tagEnd)) << row.start;
        EXPECT_EQ(s.searchStart, at(row.searchStart)) << row.start;
        EXPECT_EQ(s.searchEnd, at(row.searchEnd)) << row.start;
    }
}

// Names from the devices would otherwise shift the columns (comma, quote,
// line break) or run as spreadsheet formulas.
TEST(TrackCsv, cells_are_quoted_and_formulas_defused)
{
    const std::pair<const char *, const char *> rows[] = {
        {"plain", "plain"},
        {"a,b", "\"a,b\""},
        {"say \"hi\"", "\"say \"\"hi\"\"\""},
        {"two\nlines", "\"two\nlines\""},
        {"=1+2", "'=1+2"},
        {"+SUM(A1)", "'+SUM(A1)"},
        {"-2", "'-2"},
        {"@cmd", "'@cmd"},
        {"=HYPERLINK(\"x\",\"y\")", "\"'=HYPERLINK(\"\"x\"\",\"\"y\"\")\""},
        {"", ""},
    };
    for (const auto &row : rows)
        EXPECT_EQ(kvemaptrack::csvField(QString::fromUtf8(row.first)), QString::fromUtf8(row.second)) << row.first;
}

// A client running in a language with a decimal comma writes a workbook that
// a spreadsheet program opens: the sheet's own numbers (its page margins)
// and the row numbers keep their '.', as openpyxl reads them.
TEST(TrackWorkbook, is_read_whole_when_written_under_a_comma_locale)
{
    kvtest::CommaDecimalLocale de;
    ASSERT_TRUE(de.active()) << kvtest::commaLocaleName() << " is not installed: run scripts/setup.sh";
    QTemporaryDir dir;
    const QString path = dir.filePath("track.xlsx");
    ASSERT_TRUE(kvemaptrack::writeXlsx(path, {"No.", "Time", "Place"},
                                       {{"1", "2024-01-02 03:04:05", "Gate"}, {"2", "2024-01-02 03:05:00", "Hall"}}));
    QProcess py;
    py.start("/usr/bin/python3",
             {"-c",
              "import json, sys, openpyxl\n"
              "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
              "print(json.dumps({'rows': [[c.value for c in r] for r in ws.iter_rows()],\n"
              "                  'left': ws.page_margins.left}))\n",
              path});
    ASSERT_TRUE(py.waitForFinished(kvtest::deadlineMs(60000)));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonObject out = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    EXPECT_EQ(QJsonDocument(out.value("rows").toArray()).toJson(QJsonDocument::Compact).toStdString(),
              R"([["No.","Time","Place"],[1,"2024-01-02 03:04:05","Gate"],[2,"2024-01-02 03:05:00","Hall"]])");
    EXPECT_GT(out.value("left").toDouble(), 0.5);
    // The C library's numbers are the process's again after the write.
    EXPECT_EQ(std::localeconv()->decimal_point[0], ',');
}

// The track exports get the mode every export written whole gets (as a
// QSaveFile gives it): a workbook or CSV written over an earlier file keeps
// that file's mode, a new one gets 0666 less the umask. The workbook, made
// as a temporary file and renamed, came out readable by its owner alone.
TEST(TrackExportMode, an_export_keeps_the_mode_it_replaces_and_a_new_one_gets_that_of_a_created_file)
{
    QTemporaryDir dir;
    const QStringList header{QStringLiteral("No.")};
    const QList<QStringList> rows{{QStringLiteral("1")}};
    const QFile::Permissions owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser;
    struct Case {
        const char *name;
        mode_t umask;
        bool earlier; // a file 0640 under the name before
        QFile::Permissions expected;
    };
    const Case cases[] = {
        {"new-022", 022, false, owner | QFile::ReadGroup | QFile::ReadOther},
        {"new-027", 027, false, owner | QFile::ReadGroup},
        {"replaced-0640", 022, true, owner | QFile::ReadGroup},
    };
    for (const Case &c : cases) {
        for (const char *suffix : {"xlsx", "csv"}) {
            SCOPED_TRACE(std::string(c.name) + "." + suffix);
            const QString path = dir.filePath(QStringLiteral("%1.%2").arg(QLatin1String(c.name), QLatin1String(suffix)));
            if (c.earlier) {
                QFile f(path);
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.close();
                ASSERT_TRUE(QFile::setPermissions(path, owner | QFile::ReadGroup));
            }
            const mode_t was = ::umask(c.umask);
            const bool written = QLatin1String(suffix) == QLatin1String("xlsx") ? kvemaptrack::writeXlsx(path, header, rows)
                                                                               : kvemaptrack::writeCsv(path, header, rows);
            ::umask(was);
            ASSERT_TRUE(written);
            EXPECT_EQ(QFile::permissions(path), c.expected);
        }
    }
}

class Tracking : public emaptest::Fixture
{
protected:
    void SetUp() override
    {
        emaptest::Fixture::SetUp();
        emaptest::loadThemeAndTexts();
        qRegisterMetaType<DeviceIteminfo *>();
        kvTreeEnv::install(&env);
        for (quint64 d = 1; d <= 3; ++d) {
            DeviceIteminfo *dev = env.addDevice(d, 9 + d, QStringLiteral("NVR-%1").arg(d));
            KvDeviceRecord r = dev->stored();
            r.m_supportFaceOp = true;
            r.m_address = QStringLiteral("192.0.2.%1").arg(d);
            dev->setStored(r);
            dev->m_connectStatus = 1;
            env.online << d;
            devices << dev;
        }
        // A device name that needs quoting in CSV; a channel name that a
        // spreadsheet would take for a formula.
        KvDeviceRecord r = devices[1]->stored();
        r.m_name = QStringLiteral("Gate, \"north\"");
        devices[1]->setStored(r);
        env.storedGroups = {treetest::groupRow(1, QStringLiteral("Devices"), 0)};
        for (quint64 d = 1; d <= 3; ++d)
            env.storedGroups.append(treetest::groupRow(9 + d, QStringLiteral("NVR-%1").arg(d), 1));
        env.storedChannels.append(treetest::channelRow(101, QStringLiteral("Lobby"), 10, 1, 0));
        env.storedChannels.append(treetest::channelRow(201, QStringLiteral("=HYPERLINK(\"x\")"), 11, 2, 0));
        env.storedChannels.append(treetest::channelRow(301, QStringLiteral("Yard"), 12, 3, 0));
        tree = emaptest::loadedTree();
        maps = std::make_unique<KvEMapsModel>();
        maps->setTreeModel(tree.get());
        maps->getRootItemEmap();
        mapTree = std::make_unique<KvEmapTreeModel>(nullptr, false, maps.get());
        floor = emaptest::addFloorMap(mapTree.get(), emapDir());
        ASSERT_NE(floor, nullptr);
        int x = 40;
        for (quint64 ch : {101, 201, 301}) {
            auto *o = hotSpot(floor->getID(), ch, x, 60);
            o->setParent(maps.get());
            ASSERT_TRUE(maps->addemapObject(o));
            x += 40;
        }
        faces.withFaceOperate = {devices[0], devices[1]}; // the third has no face operations object
        facePicture = dbs->dir() + QStringLiteral("/face.png");
        QFile f(facePicture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(picture(100, 120));
    }
    void TearDown() override
    {
        page.reset();
        mapTree.reset();
        maps.reset();
        tree.reset();
        kvTreeEnv::install(nullptr);
        emaptest::Fixture::TearDown();
    }
    void open()
    {
        KvEmapTrackingModels m;
        m.channels = tree.get();
        m.maps = maps.get();
        m.tree = mapTree.get();
        m.faces = &faces;
        m.wait = &wait;
        page = std::make_unique<KvEmapTracking>(nullptr, m);
        page->resize(1280, 800);
        page->show();
        QCoreApplication::processEvents();
        page->OpenSelEmap(floor);
        page->startEdit()->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(0, 0, 0)));
        page->endEdit()->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)));
    }
    // Adds the compare picture and lets both face devices answer it.
    void compareFaceAccepted()
    {
        wait.steps << [this] {
            for (int d : {0, 1})
                faces.reply(devices[d], added(7));
        };
        ASSERT_TRUE(page->addComparePicture(facePicture));
        ASSERT_FALSE(page->uploading());
        ASSERT_TRUE(page->searchButton()->isEnabled());
    }
    // A device's answer to the compare face upload, with the face id it gave.
    static QJsonObject added(int id)
    {
        return {{"MsgId", "EmapTracking_Add_ComparePic_VMS"},
                {"FaceInfo", QJsonArray{QJsonObject{{"Image1", QString::fromLatin1(picture(90, 110).toBase64())}, {"Id", id}}}}};
    }
    static QJsonObject face(int chn, qint64 start, qint64 end)
    {
        return {{"Chn", chn}, {"StartTime", start}, {"EndTime", end}};
    }
    void answer(int d, int count, const QJsonArray &found)
    {
        faces.reply(devices[d], {{"MsgId", "EmapTracking_SnapedFacesCompare_VMS"}, {"Count", count}});
        faces.reply(devices[d], {{"MsgId", "EmapTracking_getSnapedFaces_VMS"}, {"SnapedFaceInfo", found}});
    }
    // The searched track: keys 900, 1000, 1000 (the later answer first).
    void searchTrack()
    {
        compareFaceAccepted();
        wait.steps << [this] {
            EXPECT_TRUE(page->searching());
            answer(0, 2, {face(0, 1000, 1005), face(7, 1200, 1201)});
            EXPECT_TRUE(page->searching());
            answer(1, 2, {face(0, 1000, 1003), face(0, 900, 910)});
        };
        page->OnBtnSearchClicked();
        ASSERT_FALSE(page->searching());
        ASSERT_TRUE(wait.steps.isEmpty());
    }
    // A second picture map, without objects.
    KvEmap *addAnnex()
    {
        QImage img(400, 300, QImage::Format_RGB32);
        img.fill(QColor(200, 220, 200));
        const QString path = emapDir() + QStringLiteral("/annex.png");
        if (!img.save(path))
            return nullptr;
        auto *annex = new KvEmap(QStringLiteral("Annex"), path);
        annex->setItemType(KvEmap::PictureMap);
        return mapTree->updateTree(annex, KvEmapTreeModel::TREE_ADD, false, nullptr) ? annex : nullptr;
    }
    kvChannelData *channel(quint64 id) { return tree->getChForID(id, kvTreeModel::EveryChannel); }
    QList<quint64> channelsOf(const KvEmapTrack &t)
    {
        QList<quint64> out;
        for (const KvEmapFaceData &d : t)
            out << (d.channel ? d.channel->getID() : 0);
        return out;
    }

    treetest::FakeEnv env;
    QList<DeviceIteminfo *> devices;
    std::unique_ptr<kvTreeModel> tree;
    std::unique_ptr<KvEMapsModel> maps;
    std::unique_ptr<KvEmapTreeModel> mapTree;
    KvEmap *floor = nullptr;
    FakeFaces faces;
    ScriptedWait wait;
    QString facePicture;
    std::unique_ptr<KvEmapTracking> page;
};

// The maps of the tracking page stand under a search field as on the
// monitor: the text filters the tree, and a filtered row still opens its map.
TEST_F(Tracking, the_map_search_filters_the_tree_and_a_clicked_map_opens)
{
    KvEmap *annex = addAnnex();
    ASSERT_NE(annex, nullptr);
    open();
    QLineEdit *search = page->mapSearchField();
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->isClearButtonEnabled());
    // The search action shows its theme picture at the end of the field.
    ASSERT_EQ(search->actions().size(), 1);
    EXPECT_FALSE(search->actions().first()->icon().pixmap(16, 16).isNull());
    QAbstractItemModel *view = page->mapTree()->model();
    auto names = [view] {
        QStringList out;
        for (int r = 0; r < view->rowCount(); ++r)
            out << view->index(r, 0).data().toString();
        return out;
    };
    ASSERT_EQ(names(), (QStringList{"Floor", "Annex"}));
    const struct {
        const char *text;
        QStringList shown;
    } cases[] = {{"ANN", {"Annex"}}, {"floor", {"Floor"}}, {"", {"Floor", "Annex"}}, {".*", {}}};
    for (const auto &c : cases) {
        search->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(names(), c.shown) << c.text;
    }
    search->setText(QStringLiteral("ann"));
    const QModelIndex row = view->index(0, 0);
    ASSERT_EQ(row.data().toString(), "Annex");
    QTest::mouseClick(page->mapTree()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      page->mapTree()->visualRect(row).center());
    EXPECT_EQ(page->GetCurrentEmap(), annex);
    EXPECT_EQ(page->mapTree()->currentIndex(), row);
    // A map the search hides opens when the tree model names it.
    emit mapTree->ChangeCurEmap(floor, false);
    EXPECT_EQ(page->GetCurrentEmap(), floor);
    search->clear();
    EXPECT_EQ(names(), (QStringList{"Floor", "Annex"}));
}

TEST_F(Tracking, the_compare_face_goes_to_the_maps_face_devices_and_comes_back_as_the_devices_see_it)
{
    open();
    Model_MsgHelper messages;
    Model_MsgHelper::setInstance(&messages);
    // While the window waits: one device answers, the other fails; the third,
    // without face operations, is sent nothing and still counted.
    wait.steps << [this] {
        EXPECT_TRUE(page->uploading());
        EXPECT_FALSE(page->searchButton()->isEnabled());
        faces.reply(devices[0],
                    {{"MsgId", "EmapTracking_Add_ComparePic_VMS"},
                     {"FaceInfo", QJsonArray{QJsonObject{{"Image1", QString::fromLatin1(picture(90, 110).toBase64())}}}}});
        EXPECT_TRUE(page->uploading());
        emit faces.requestFailed(devices[1], KvEmapFaceLink::kTrackingMessage);
        EXPECT_TRUE(page->uploading());
    };
    ASSERT_TRUE(page->addComparePicture(facePicture));
    // One modal wait of 50 s that runs out: not every device answered.
    EXPECT_EQ(wait.seconds, QList<int>{50});
    EXPECT_EQ(wait.stops, 0);
    EXPECT_TRUE(wait.steps.isEmpty());
    EXPECT_FALSE(page->uploading());
    ASSERT_TRUE(messages.popup());
    EXPECT_EQ(messages.popup()->getUrlText(), LoadStringFromID(KvEmapTracking::kUploadIncompleteText));
    Model_MsgHelper::setInstance(nullptr);
    // Only devices with face operations are asked.
    ASSERT_EQ(faces.sent.size(), 2);
    for (int d : {0, 1}) {
        const auto sent = faces.to(devices[d], "/API/AI/CompareFaces/Add");
        ASSERT_EQ(sent.size(), 1);
        const QJsonObject data = sent.first().body.value("data").toObject();
        EXPECT_EQ(sent.first().body.value("msgType").toString(), "AI_addCompareFaces");
        EXPECT_EQ(data.value("Count").toInt(), 1);
        const QJsonObject faceInfo = data.value("FaceInfo").toArray().first().toObject();
        EXPECT_EQ(faceInfo.value("Id").toInt(), -1);
        EXPECT_EQ(faceInfo.value("GrpId").toInt(), 1);
        QFile f(facePicture);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(QByteArray::fromBase64(faceInfo.value("Image1").toString().toLatin1()), f.readAll());
    }
    EXPECT_TRUE(page->searchButton()->isEnabled());
    EXPECT_TRUE(page->deleteFaceButton()->isEnabled());
    ASSERT_TRUE(page->pictureLabel()->pixmap());
    EXPECT_FALSE(page->pictureLabel()->pixmap()->isNull());
    // A picture outside the limits changes nothing and waits for nothing.
    QFile small(dbs->dir() + "/small.png");
    ASSERT_TRUE(small.open(QIODevice::WriteOnly));
    small.write(picture(79, 79));
    small.close();
    EXPECT_FALSE(page->addComparePicture(small.fileName()));
    EXPECT_TRUE(page->searchButton()->isEnabled());
    EXPECT_EQ(wait.seconds.size(), 1);
    page->OnBtnDelClicked();
    EXPECT_TRUE(page->compareFaceObject().isEmpty());
    EXPECT_FALSE(page->searchButton()->isEnabled());
}

TEST_F(Tracking, answers_merge_by_start_time_and_a_device_without_face_operations_is_waited_for)
{
    open();
    // Another face page left other shared search settings behind.
    faces.setSearchTypes(0, 1);
    searchTrack();
    EXPECT_EQ(faces.searchType(), 1);
    EXPECT_EQ(faces.engineType(), 0);
    // The third device has no face operations: it was sent nothing, and the
    // search ended when its wait ran out, with what the other two returned.
    EXPECT_EQ(wait.seconds, (QList<int>{50, 50}));
    EXPECT_EQ(wait.stops, 0);
    // The search asked the two face devices only, with their map channels.
    for (int d : {0, 1}) {
        const auto sent = faces.to(devices[d], "/API/AI/SnapedFaces/Search");
        ASSERT_EQ(sent.size(), 1);
        const QJsonObject data = sent.first().body.value("data").toObject();
        EXPECT_EQ(data.value("StartTime").toString(), "2026-03-01 00:00:00");
        EXPECT_EQ(data.value("EndTime").toString(), "2026-03-01 23:59:59");
        EXPECT_EQ(data.value("Similarity").toInt(), 70);
        EXPECT_EQ(data.value("count").toInt(), 1);
        EXPECT_EQ(data.value("Chn").toArray(), QJsonArray{0});
        EXPECT_EQ(data.value("FaceInfo").toArray().first().toObject().value("Id").toInt(), 7);
        const auto fetch = faces.to(devices[d], "/API/AI/SnapedFaces/GetByIndex");
        ASSERT_EQ(fetch.size(), 1);
        EXPECT_EQ(fetch.first().body.value("data").toObject().value("Count").toInt(), 2);
        EXPECT_EQ(fetch.first().body.value("data").toObject().value("Engine").toInt(), 0);
    }
    EXPECT_TRUE(faces.to(devices[2], "/API/AI/SnapedFaces/Search").isEmpty());

    const KvEmapTrack t = page->track(floor);
    ASSERT_EQ(t.size(), 3);
    // By start second; two sightings in one second stay two, the later answer first.
    EXPECT_EQ(t.keys(), (QList<quint64>{900, 1000, 1000}));
    EXPECT_EQ(channelsOf(t), (QList<quint64>{201, 201, 101}));
    EXPECT_EQ(t.first().startTime, QDateTime::fromSecsSinceEpoch(900, Qt::UTC));
    EXPECT_EQ(t.first().endTime, QDateTime::fromSecsSinceEpoch(910, Qt::UTC));
    EXPECT_EQ(page->stepLabel()->text(), "1/3");
    EXPECT_TRUE(page->playButton()->isEnabled());
    EXPECT_FALSE(page->backButton()->isEnabled());
    EXPECT_TRUE(page->forwardButton()->isEnabled());
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/emap_tracking.png"));
    {
        // The page as the client shows it, under its style sheet.
        const kvtest::ClientStyleSheet style;
        ASSERT_TRUE(style.ok());
        page->grab().save(kvtest::pictureDir() + QStringLiteral("/emap_tracking_client_style.png"));
    }

    // A second answer of a device that already answered is not merged: it
    // is no missing answer of the search.
    answer(0, 1, {face(0, 500, 505)});
    EXPECT_EQ(page->track(floor).size(), 3);
}

// Answers that come after the wait ran out are still taken in: a late
// sighting joins the open map's track and the search's end runs again.
TEST_F(Tracking, a_search_that_runs_out_of_time_takes_its_late_answers_until_the_next_search)
{
    open();
    compareFaceAccepted();
    faces.withFaceOperate.insert(devices[2]); // a third device that can answer late
    // Only the first device answers before the time runs out.
    wait.steps << [this] {
        answer(0, 1, {face(0, 1000, 1005)});
        EXPECT_TRUE(page->searching());
    };
    const int stops = wait.stops;
    page->OnBtnSearchClicked();
    EXPECT_FALSE(page->searching());
    EXPECT_EQ(wait.stops, stops);
    EXPECT_EQ(page->track(floor).size(), 1);
    EXPECT_EQ(page->stepLabel()->text(), "1/1");
    // The second device answers the ended search: merged, with no new wait.
    const int runs = wait.seconds.size();
    answer(1, 1, {face(0, 900, 905)});
    EXPECT_EQ(page->track(floor).keys(), (QList<quint64>{900, 1000}));
    EXPECT_EQ(wait.seconds.size(), runs);
    EXPECT_FALSE(page->searching());
    // The last missing answer ends the search once more: the track is shown
    // again from its first step.
    answer(2, 0, {});
    EXPECT_EQ(page->stepLabel()->text(), "1/2");
    EXPECT_EQ(wait.seconds.size(), runs);
    // The next search takes only its own answers; it still waits for the
    // third device.
    wait.steps << [this] {
        EXPECT_TRUE(page->searching());
        EXPECT_TRUE(page->track(floor).isEmpty());
        answer(0, 1, {face(0, 2000, 2005)});
        answer(1, 1, {face(0, 3000, 3005)});
        EXPECT_TRUE(page->searching());
    };
    page->OnBtnSearchClicked();
    EXPECT_TRUE(wait.steps.isEmpty());
    EXPECT_FALSE(page->searching());
    EXPECT_EQ(page->track(floor).keys(), (QList<quint64>{2000, 3000}));
}

TEST_F(Tracking, an_upload_that_runs_out_of_time_keeps_the_faces_that_came)
{
    open();
    wait.steps << [this] {
        faces.reply(devices[0],
                    {{"MsgId", "EmapTracking_Add_ComparePic_VMS"},
                     {"FaceInfo", QJsonArray{QJsonObject{{"Image1", QString::fromLatin1(picture(90, 110).toBase64())},
                                                         {"Id", 4}}}}});
    };
    ASSERT_TRUE(page->addComparePicture(facePicture));
    EXPECT_FALSE(page->uploading());
    EXPECT_EQ(wait.stops, 0);
    EXPECT_TRUE(page->searchButton()->isEnabled());
    ASSERT_TRUE(page->pictureLabel()->pixmap());
    EXPECT_FALSE(page->pictureLabel()->pixmap()->isNull());
    // The late answer of the second device is taken: its search carries the
    // compare face it returned.
    faces.reply(devices[1], {{"MsgId", "EmapTracking_Add_ComparePic_VMS"},
                             {"FaceInfo", QJsonArray{QJsonObject{{"Id", 9}}}}});
    wait.steps << [] {};
    page->OnBtnSearchClicked();
    for (int d : {0, 1}) {
        const auto sent = faces.to(devices[d], "/API/AI/SnapedFaces/Search");
        ASSERT_EQ(sent.size(), 1);
        const QJsonObject compare = sent.first().body.value("data").toObject().value("FaceInfo").toArray().first().toObject();
        EXPECT_EQ(compare.value("Id").toInt(), d == 0 ? 4 : 9) << d;
    }
}

// A device that comes online after an upload ran out of time is sent the
// compare face on its own; the answer still missing from the earlier upload
// is taken in when it comes, and the new wait ends with the new device's
// answer, not held up by the late one.
TEST_F(Tracking, a_late_compare_face_is_taken_while_a_device_coming_online_is_waited_for)
{
    devices[2]->m_connectStatus = 0;
    env.online.remove(3);
    faces.withFaceOperate.insert(devices[2]);
    open();
    wait.steps << [&] { faces.reply(devices[0], added(4)); };
    ASSERT_TRUE(page->addComparePicture(facePicture));
    ASSERT_FALSE(page->uploading());
    ASSERT_TRUE(faces.to(devices[2], "/API/AI/CompareFaces/Add").isEmpty());

    devices[2]->m_connectStatus = 1;
    env.online << 3;
    const int stops = wait.stops;
    wait.steps << [&] {
        faces.reply(devices[1], added(9));
        EXPECT_TRUE(page->uploading()) << "the device come online has not answered yet";
        faces.reply(devices[2], added(11));
        EXPECT_FALSE(page->uploading());
    };
    page->OnDevStatusChange(devices[2]);
    EXPECT_TRUE(wait.steps.isEmpty());
    EXPECT_EQ(wait.stops, stops + 1);
    EXPECT_EQ(faces.to(devices[2], "/API/AI/CompareFaces/Add").size(), 1);
    EXPECT_EQ(faces.to(devices[1], "/API/AI/CompareFaces/Add").size(), 1);

    wait.steps << [] {};
    page->OnBtnSearchClicked();
    const int expected[] = {4, 9, 11};
    for (int d : {0, 1, 2}) {
        const auto sent = faces.to(devices[d], "/API/AI/SnapedFaces/Search");
        ASSERT_EQ(sent.size(), 1) << d;
        const QJsonObject compare = sent.first().body.value("data").toObject().value("FaceInfo").toArray().first().toObject();
        EXPECT_EQ(compare.value("Id").toInt(), expected[d]) << d;
    }
}

// Late answers belong to what was asked: a compare face that comes after
// its picture was deleted does not bring the picture back, and a sighting
// that comes while another map is open joins no track.
TEST_F(Tracking, late_answers_of_a_deleted_picture_or_of_a_map_left_are_dropped)
{
    open();
    wait.steps << [] {}; // nobody answers in time
    ASSERT_TRUE(page->addComparePicture(facePicture));
    ASSERT_FALSE(page->uploading());
    page->OnBtnDelClicked();
    faces.reply(devices[0], added(4));
    EXPECT_FALSE(page->searchButton()->isEnabled());
    EXPECT_TRUE(page->pictureLabel()->pixmap(Qt::ReturnByValue).isNull());

    compareFaceAccepted();
    wait.steps << [this] { answer(0, 1, {face(0, 1000, 1005)}); };
    page->OnBtnSearchClicked();
    ASSERT_FALSE(page->searching());
    KvEmap *annex = addAnnex();
    ASSERT_NE(annex, nullptr);
    page->OpenSelEmap(annex);
    ASSERT_EQ(page->GetCurrentEmap(), annex);
    answer(1, 1, {face(0, 900, 905)});
    EXPECT_TRUE(page->track(annex).isEmpty());
    EXPECT_EQ(page->track(floor).keys(), QList<quint64>{1000});
}

// A device whose fetch of the matches did not go out is still awaited: the
// search ends when its wait runs out, as for a search request not sent.
TEST_F(Tracking, a_fetch_that_did_not_go_out_keeps_its_device_awaited)
{
    open();
    compareFaceAccepted();
    faces.withFaceOperate.insert(devices[2]);
    faces.refused << qMakePair(devices[0], QStringLiteral("/API/AI/SnapedFaces/GetByIndex"));
    wait.steps << [this] {
        // The first device's count comes; the fetch it leads to does not go out.
        faces.reply(devices[0], {{"MsgId", "EmapTracking_SnapedFacesCompare_VMS"}, {"Count", 1}});
        answer(1, 1, {face(0, 1000, 1005)});
        answer(2, 0, {});
        EXPECT_TRUE(page->searching());
    };
    const int stops = wait.stops;
    page->OnBtnSearchClicked();
    EXPECT_TRUE(wait.steps.isEmpty());
    EXPECT_EQ(wait.stops, stops);
    EXPECT_FALSE(page->searching());
    EXPECT_EQ(page->track(floor).keys(), QList<quint64>{1000});
}

// A device that comes online while a search waits is sent the compare face;
// its upload is waited for once the search's wait has ended.
TEST_F(Tracking, a_device_coming_online_during_a_search_is_waited_for_after_it)
{
    open();
    wait.steps << [&] { faces.reply(devices[0], added(4)); };
    ASSERT_TRUE(page->addComparePicture(facePicture));
    ASSERT_FALSE(page->uploading());
    wait.steps << [&] {
        page->OnDevStatusChange(devices[1]);
        EXPECT_TRUE(page->uploading());
        answer(0, 1, {face(0, 1000, 1005)});
        answer(1, 0, {});
        // The device without face operations keeps the search waiting.
        EXPECT_TRUE(page->searching());
        EXPECT_TRUE(page->uploading());
    };
    wait.steps << [&] {
        faces.reply(devices[1], added(9));
        EXPECT_FALSE(page->uploading());
    };
    const int runs = wait.seconds.size();
    const int stops = wait.stops;
    page->OnBtnSearchClicked();
    EXPECT_EQ(wait.seconds.size(), runs + 2);
    EXPECT_EQ(wait.stops, stops + 1);
    EXPECT_TRUE(wait.steps.isEmpty());
    EXPECT_EQ(faces.to(devices[1], "/API/AI/CompareFaces/Add").size(), 2);
    EXPECT_EQ(page->track(floor).keys(), QList<quint64>{1000});
    EXPECT_TRUE(page->searchButton()->isEnabled());
}

// A page closed while it waits ends the wait (no modal wait over a page that
// is gone) and touches nothing afterwards.
TEST_F(Tracking, a_page_closed_during_its_wait_ends_the_wait)
{
    open();
    KvEmapTracking *shown = page.get();
    wait.steps << [this] { page.reset(); };
    EXPECT_TRUE(shown->addComparePicture(facePicture));
    EXPECT_EQ(page, nullptr);
    EXPECT_EQ(wait.stops, 1);
    // A late answer finds no page.
    faces.reply(devices[0], {{"MsgId", "EmapTracking_Add_ComparePic_VMS"}, {"FaceInfo", QJsonArray{}}});
}

// An installation that offers no online maps builds no browser views; an
// online map chosen in the tree leaves the open map in place.
TEST_F(Tracking, without_online_maps_no_browser_views_are_made_and_an_online_map_opens_on_its_empty_page)
{
    open();
    for (int kind : {int(KvEmap::OnlineMapFirst), int(KvEmap::OnlineMapSecond)})
        EXPECT_EQ(page->onlineEditor(kind), nullptr) << kind;
    EXPECT_TRUE(page->findChildren<KvEditWebEmapWidget *>().isEmpty());
    auto *street = new KvEmap(QStringLiteral("street"), KvEditWebEmapWidget::pageUrl(KvEmap::OnlineMapFirst),
                              maps->getRootItemEmap());
    street->setItemType(KvEmap::OnlineMapFirst);
    ASSERT_TRUE(maps->addEmap(street));
    page->OpenSelEmap(street);
    // The map is open on its page, which has no view; the map finds no face
    // device, so Search asks nobody.
    EXPECT_EQ(page->GetCurrentEmap(), street);
    auto *stack = page->findChild<QStackedWidget *>(QStringLiteral("m_StackedWidget"));
    ASSERT_NE(stack, nullptr);
    EXPECT_EQ(stack->currentIndex(), int(KvEmap::OnlineMapFirst));
    EXPECT_TRUE(stack->currentWidget()->isVisibleTo(stack));
    const int sent = faces.sent.size();
    page->OnBtnSearchClicked();
    EXPECT_EQ(faces.sent.size(), sent);
    EXPECT_TRUE(wait.seconds.isEmpty());
}

TEST_F(Tracking, equal_times_are_refused_and_a_reply_with_another_id_is_ignored)
{
    open();
    compareFaceAccepted();
    page->endEdit()->setDateTime(page->startEdit()->getDateTime());
    const int before = faces.sent.size();
    page->OnBtnSearchClicked();
    EXPECT_FALSE(page->searching());
    EXPECT_EQ(faces.sent.size(), before);
    page->endEdit()->setDateTime(QDateTime(QDate(2026, 3, 1), QTime(23, 59, 59)));
    wait.steps << [this] {
        faces.reply(devices[0], {{"MsgId", "Other_VMS"}, {"SnapedFaceInfo", QJsonArray{face(0, 1, 2)}}});
        EXPECT_TRUE(page->searching());
    };
    page->OnBtnSearchClicked();
    EXPECT_TRUE(wait.steps.isEmpty());
    EXPECT_TRUE(page->track(floor).isEmpty());
}

TEST_F(Tracking, the_step_bar_steps_plays_and_stops)
{
    open();
    searchTrack();
    page->SetPlaySpeed(0);
    page->SetPlaySpeed(17);
    EXPECT_EQ(page->speed(), 1);
    const int speeds[] = {2, 4, 8, 16, 1};
    for (int s : speeds) {
        page->OnBtnFastClicked();
        EXPECT_EQ(page->speed(), s);
    }
    page->SetPlaySpeed(16);
    EXPECT_EQ(page->playTimer()->interval(), 62);
    page->OnBtnForwardClicked();
    page->OnBtnForwardClicked();
    page->OnBtnForwardClicked();
    EXPECT_EQ(page->stepLabel()->text(), "3/3");
    EXPECT_FALSE(page->forwardButton()->isEnabled());
    page->OnBtnBackClicked();
    EXPECT_EQ(page->currentStep(), 2);

    // Play starts at step 1 at speed 1; the timer walks to the end and stops there.
    page->OnBtnPlayClicked();
    EXPECT_TRUE(page->started());
    EXPECT_EQ(page->currentStep(), 1);
    EXPECT_EQ(page->speed(), 1);
    EXPECT_TRUE(page->playTimer()->isActive());
    EXPECT_TRUE(page->stopButton()->isEnabled());
    page->OnPlayTimerOut();
    EXPECT_EQ(page->currentStep(), 2);
    page->OnPlayTimerOut();
    EXPECT_FALSE(page->started());
    EXPECT_EQ(page->currentStep(), 3);
    EXPECT_FALSE(page->playTimer()->isActive());
    // Pause and resume; Stop returns to step 1; leaving the tab pauses.
    page->OnBtnPlayClicked();
    page->OnBtnForwardClicked();
    page->OnBtnPlayClicked();
    EXPECT_TRUE(page->paused());
    EXPECT_FALSE(page->playTimer()->isActive());
    page->OnBtnPlayClicked();
    EXPECT_FALSE(page->paused());
    page->setVideoVisible(false);
    EXPECT_TRUE(page->paused());
    page->OnBtnStopClicked();
    EXPECT_FALSE(page->started());
    EXPECT_EQ(page->currentStep(), 1);
    // A search while running is refused.
    page->OnBtnPlayClicked();
    const int before = faces.sent.size();
    page->OnBtnSearchClicked();
    EXPECT_EQ(faces.sent.size(), before);
}

TEST_F(Tracking, video_playback_plays_each_sighting_and_moves_on_when_its_clip_ends)
{
    open();
    searchTrack();
    QCheckBox *check = page->playbackCheck();
    KvEmapPlaybackWidget *panel = page->playbackPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(check->isEnabled());
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(panel->isVisible());
    // The panel holds the current sighting: channel and span.
    const auto holds = [&](quint64 ch, qint64 start, qint64 end) {
        const auto span = KvFacePlaybackWidget::faceSpan(kvemaptrack::deviceTime(start), kvemaptrack::deviceTime(end));
        return panel->GetChannel() == channel(ch) && panel->player()->beginTime() == span.first &&
               panel->player()->endTime() == span.second;
    };
    EXPECT_TRUE(holds(201, 900, 910));
    page->OnBtnForwardClicked();
    EXPECT_TRUE(holds(201, 1000, 1003));
    page->OnBtnBackClicked();
    EXPECT_TRUE(holds(201, 900, 910));

    // Checked: the panel shows over the map; play runs on clip ends, not the timer.
    page->SetPlaySpeed(4);
    check->setChecked(true);
    EXPECT_EQ(page->speed(), 1);
    EXPECT_TRUE(panel->isVisible());
    // A window of its own, placed over the page the first time it shows.
    EXPECT_TRUE(QRect(page->mapToGlobal(QPoint()), page->size()).contains(panel->geometry()));
    page->OnBtnPlayClicked();
    EXPECT_TRUE(page->started());
    EXPECT_FALSE(page->playTimer()->isActive());
    EXPECT_FALSE(page->fastButton()->isEnabled());
    emit panel->FilePlayEndSig(false);
    EXPECT_EQ(page->currentStep(), 2);
    EXPECT_TRUE(holds(201, 1000, 1003));
    // A clip end while paused is ignored.
    page->OnBtnPlayClicked();
    ASSERT_TRUE(page->paused());
    emit panel->FilePlayEndSig(false);
    EXPECT_EQ(page->currentStep(), 2);
    page->OnBtnPlayClicked();
    EXPECT_FALSE(page->playTimer()->isActive());
    // Reaching the last sighting ends the run, which stays on that step.
    emit panel->FilePlayEndSig(false);
    EXPECT_EQ(page->currentStep(), 3);
    EXPECT_TRUE(holds(101, 1000, 1005));
    EXPECT_FALSE(page->started());
    EXPECT_EQ(page->stepLabel()->text(), "3/3");
    // A clip end after the run stopped moves nothing.
    emit panel->FilePlayEndSig(false);
    EXPECT_EQ(page->currentStep(), 3);
    page->grab().save(kvtest::pictureDir() + QStringLiteral("/emap_tracking_playback.png"));

    // Unchecked during a run (the panel's own hide button): the timer takes over at speed 1.
    page->OnBtnPlayClicked();
    EXPECT_TRUE(holds(201, 900, 910));
    panel->hideButton()->click();
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(page->playTimer()->isActive());
    EXPECT_TRUE(page->speedLabel()->isVisibleTo(page.get()));
    EXPECT_TRUE(page->fastButton()->isEnabled());
    // Checked again during the timed run: the timer stops.
    page->OnBtnFastClicked();
    check->setChecked(true);
    EXPECT_EQ(page->speed(), 1);
    EXPECT_FALSE(page->playTimer()->isActive());
    EXPECT_FALSE(page->speedLabel()->isVisibleTo(page.get()));

    // Leaving the tab hides the panel and pauses; coming back shows it, still paused.
    page->setVideoVisible(false);
    EXPECT_FALSE(panel->isVisible());
    EXPECT_TRUE(page->paused());
    page->setVideoVisible(true);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(page->paused());
    // Stop returns to the first sighting.
    page->OnBtnForwardClicked();
    page->OnBtnStopClicked();
    EXPECT_TRUE(holds(201, 900, 910));
    // Unchecked, coming back to the tab keeps the panel hidden.
    check->setChecked(false);
    page->setVideoVisible(true);
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(Tracking, the_track_root_or_a_changed_map_leaves_the_panel_without_a_sighting)
{
    open();
    searchTrack();
    KvEmapPlaybackWidget *panel = page->playbackPanel();
    ASSERT_EQ(panel->GetChannel(), channel(201));
    // The tree's root becoming current leaves no map and no sighting.
    page->SetSelEmap(maps->getRootItemEmap(), false);
    EXPECT_EQ(panel->GetChannel(), nullptr);
    EXPECT_FALSE(page->playButton()->isEnabled());
    // Opening the map again holds its first sighting.
    page->OpenSelEmap(floor);
    ASSERT_EQ(panel->GetChannel(), channel(201));
    // An object added to the map drops its track, and the panel its sighting.
    auto *o = hotSpot(floor->getID(), 301, 200, 60);
    o->setParent(maps.get());
    ASSERT_TRUE(maps->addemapObject(o));
    maps->changeemapObject(floor, o, KvEMapsModel::OBJ_ADD);
    EXPECT_TRUE(page->track(floor).isEmpty());
    EXPECT_EQ(panel->GetChannel(), nullptr);
    EXPECT_TRUE(panel->channelLabel()->text().isEmpty());
}

// The track exported over earlier files onto a disk with no room left: as
// CSV over an empty file (the write fails at the close) and as a workbook
// over one that holds a page (the workbook needs more than that page). Each
// export says the disk is full, the earlier file stays as it was and no part
// of the new one is left.
TEST_F(Tracking, an_export_the_disk_cannot_take_whole_is_told_and_keeps_the_file_before)
{
    KV_RUN_IN_MOUNT_NAMESPACE();
    open();
    searchTrack();
    const QString disk = dbs->dir() + "/small";
    QString error;
    ASSERT_TRUE(kvtest::mountSmallDisk(disk, 1LL << 20, &error)) << error.toStdString();
    const QList<QPair<QString, QByteArray>> files{{"track.csv", QByteArray()},
                                                  {"track.xlsx", "the workbook of last week"}};
    for (const auto &file : files) {
        QFile f(disk + "/" + file.first);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly) && f.write(file.second) == file.second.size());
    }
    ASSERT_TRUE(kvtest::fillDisk(disk, 0));
    Model_MsgHelper messages;
    Model_MsgHelper::setInstance(&messages);
    for (const auto &file : files) {
        SCOPED_TRACE(file.first.toStdString());
        const QString path = disk + "/" + file.first;
        if (messages.popup())
            messages.popup()->hide();
        EXPECT_FALSE(page->exportTrack(path));
        ASSERT_TRUE(messages.popup() && messages.popup()->isVisible());
        EXPECT_EQ(messages.popup()->getUrlText(), kvwritefolder::diskFullText(disk));
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), file.second);
    }
    Model_MsgHelper::setInstance(nullptr);
    EXPECT_EQ(QDir(disk).entryList(QDir::Files | QDir::Hidden),
              (QStringList{".filler", "track.csv", "track.xlsx"}));
}

TEST_F(Tracking, export_rows_and_columns_read_back_by_openpyxl_and_csv)
{
    open();
    searchTrack();
    const QString csv = dbs->dir() + "/track.csv";
    const QString xlsx = dbs->dir() + "/track.xlsx";
    ASSERT_TRUE(page->exportTrack(csv));
    ASSERT_TRUE(page->exportTrack(xlsx));
    EXPECT_FALSE(page->exportTrack(dbs->dir() + "/track.txt"));
    EXPECT_FALSE(QFile::exists(dbs->dir() + "/track.txt"));
    const QString script = QStringLiteral(
        "import csv, json, sys, openpyxl\n"
        "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
        "    c = list(csv.reader(f))\n"
        "ws = openpyxl.load_workbook(sys.argv[2]).active\n"
        "x = [[cell.value for cell in row] for row in ws.iter_rows()]\n"
        "print(json.dumps({'csv': c, 'xlsx': x}))\n");
    QProcess py;
    py.start("/usr/bin/python3", {"-c", script, csv, xlsx});
    ASSERT_TRUE(py.waitForFinished(kvtest::deadlineMs(60000)));
    ASSERT_EQ(py.exitCode(), 0) << py.readAllStandardError().toStdString();
    const QJsonObject out = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
    const QJsonArray c = out.value("csv").toArray();
    const QJsonArray x = out.value("xlsx").toArray();
    ASSERT_EQ(c.size(), 4);
    ASSERT_EQ(x.size(), 4);
    const QString format = KvDateTime::DisplayDateTimeFormat(0);
    const KvEmapTrack t = page->track(floor);
    int row = 1;
    for (const KvEmapFaceData &d : t) {
        const QJsonArray cr = c.at(row).toArray();
        const QJsonArray xr = x.at(row).toArray();
        ASSERT_EQ(cr.size(), 6);
        ASSERT_EQ(xr.size(), 6);
        EXPECT_EQ(cr.at(0).toString(), QString::number(row));
        EXPECT_EQ(xr.at(0).toInt(), row);
        EXPECT_EQ(cr.at(1).toString(), KvDateTime::display(d.startTime, format));
        EXPECT_EQ(xr.at(2).toString(), KvDateTime::display(d.endTime, format));
        const bool gate = d.channel->getID() == 201;
        EXPECT_EQ(cr.at(3).toString(), gate ? "192.0.2.2" : "192.0.2.1");
        EXPECT_EQ(cr.at(4).toString(), gate ? "Gate, \"north\"" : "NVR-1");
        // The formula-like name is text in both files.
        EXPECT_EQ(cr.at(5).toString(), gate ? "'=HYPERLINK(\"x\")" : "Lobby");
        EXPECT_EQ(xr.at(5).toString(), d.channel->itemName());
        ++row;
    }
    EXPECT_EQ(c.at(0).toArray().at(5).toString(), LoadStringFromID(479));
    // The header row: number, start, end, address or P2P id, device, channel;
    // the address column's title is not the device name column's.
    const int headerIds[] = {154, 264, 77, 65, 480, 479};
    for (int col = 0; col < 6; ++col) {
        EXPECT_EQ(c.at(0).toArray().at(col).toString(), LoadStringFromID(headerIds[col])) << col;
        EXPECT_EQ(x.at(0).toArray().at(col).toString(), LoadStringFromID(headerIds[col])) << col;
    }
    EXPECT_NE(LoadStringFromID(65), LoadStringFromID(480));
}

// The client's file dialog asks for the compare face: in the last folder the
// client used, for one existing picture; a picture outside the size limits
// is refused with a confirm box, and Yes asks again.
TEST_F(Tracking, the_add_button_asks_for_the_face_with_the_clients_dialog_and_asks_again_after_a_refused_picture)
{
    open();
    const QString start = dbs->dir() + QStringLiteral("/start");
    const QString pics = dbs->dir() + QStringLiteral("/pics");
    ASSERT_TRUE(QDir().mkpath(start));
    ASSERT_TRUE(QDir().mkpath(pics));
    const QString small = pics + QStringLiteral("/small.png");
    {
        QFile f(small);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(picture(79, 100));
    }
    const QString good = dbs->dir() + QStringLiteral("/face.png");
    const QString oldFolder = Model_ServiceLocator::s_bcurPath;
    Model_ServiceLocator::s_bcurPath = start;
    emaptest::FileDialogAnswers answers({{small, {}}, {good, {}}, {QString(), {}}});
    QStringList refusals;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        auto *box = dialog->findChild<Widget_ConfirmBox *>();
        EXPECT_TRUE(box);
        refusals << dialog->windowTitle() + QLatin1Char('|') + (box ? box->messageLabel()->text() : QString());
        return int(ResultConfirmed);
    });
    wait.steps << [this] {
        for (int d : {0, 1})
            faces.reply(devices[d], {{"MsgId", "EmapTracking_Add_ComparePic_VMS"},
                                     {"FaceInfo", QJsonArray{QJsonObject{{"Image1", QString::fromLatin1(picture(90, 110).toBase64())}}}}});
    };
    page->addFaceButton()->click();
    // Yes queues the question again.
    EXPECT_TRUE(kvtest::waitUntil([&] { return answers.asked.size() == 2; }, 5000));
    QCoreApplication::processEvents();
    kvwidgets::setDialogRunner(nullptr);
    ASSERT_EQ(answers.asked.size(), 2);
    EXPECT_EQ(refusals, QStringList{LoadStringFromID(KvEmapTracking::kPictureRefusedTitle) + QLatin1Char('|')
                                    + LoadStringFromID(KvEmapTracking::kPictureRefusedText)});
    // The first question opens in the folder used last; the second in the
    // folder of the refused picture.
    EXPECT_EQ(answers.asked[0].folder, QDir(start).absolutePath());
    EXPECT_EQ(answers.asked[1].folder, QDir(pics).absolutePath());
    for (const auto &a : answers.asked) {
        EXPECT_EQ(a.filters.join(QLatin1Char(';')).trimmed(), QStringLiteral("*.jpg *.jpeg *.png *.bmp"));
        EXPECT_EQ(a.fileMode, QFileDialog::ExistingFile);
        EXPECT_EQ(a.acceptMode, QFileDialog::AcceptOpen);
        EXPECT_TRUE(a.widgetDialog);
        EXPECT_TRUE(a.listedWithMainWindow);
    }
    EXPECT_EQ(Model_ServiceLocator::s_bcurPath, QFileInfo(good).absolutePath());
    // The accepted picture went to both face devices.
    QFile f(good);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    for (int d : {0, 1}) {
        const auto sent = faces.to(devices[d], "/API/AI/CompareFaces/Add");
        ASSERT_EQ(sent.size(), 1);
        const QJsonObject info =
            sent.first().body.value("data").toObject().value("FaceInfo").toArray().first().toObject();
        EXPECT_EQ(QByteArray::fromBase64(info.value("Image1").toString().toLatin1()), bytes);
    }
    EXPECT_TRUE(page->searchButton()->isEnabled());
    // Cancel: nothing is sent, nothing is asked, the folder stays.
    page->addFaceButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(answers.asked.size(), 3);
    EXPECT_TRUE(answers.allAnswered());
    EXPECT_EQ(faces.to(devices[0], "/API/AI/CompareFaces/Add").size(), 1);
    EXPECT_EQ(Model_ServiceLocator::s_bcurPath, QFileInfo(good).absolutePath());
    Model_ServiceLocator::s_bcurPath = oldFolder;
}

// The export asks where to save with the client's save dialog; a name typed
// without a suffix takes the one of the chosen filter.
TEST_F(Tracking, the_export_asks_with_the_clients_save_dialog_and_takes_the_suffix_of_the_chosen_filter)
{
    open();
    searchTrack();
    const QString out = dbs->dir() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(out));
    const QString oldFolder = Model_ServiceLocator::s_bcurPath;
    Model_ServiceLocator::s_bcurPath = dbs->dir();
    const struct {
        const char *typed;
        const char *filter;
        const char *written; // empty: nothing is written
    } cases[] = {
        {"plain", "*.csv", "plain.csv"},
        {"book", "*.xlsx", "book.xlsx"},
        {"named.csv", "*.xlsx", "named.csv"},
        {"notes.txt", "*.csv", ""},
    };
    for (const auto &c : cases) {
        Model_ServiceLocator::s_bcurPath = dbs->dir();
        emaptest::FileDialogAnswers answers({{out + QLatin1Char('/') + QLatin1String(c.typed), QLatin1String(c.filter)}});
        page->exportButton()->click();
        ASSERT_EQ(answers.asked.size(), 1) << c.typed;
        const auto &a = answers.asked.first();
        EXPECT_EQ(a.folder, QDir(dbs->dir()).absolutePath());
        EXPECT_EQ(a.filters, (QStringList{"*.xlsx", "*.csv"}));
        EXPECT_EQ(a.acceptMode, QFileDialog::AcceptSave);
        EXPECT_EQ(a.fileMode, QFileDialog::AnyFile);
        EXPECT_EQ(a.viewMode, QFileDialog::Detail);
        EXPECT_TRUE(a.widgetDialog);
        EXPECT_TRUE(a.listedWithMainWindow);
        EXPECT_EQ(Model_ServiceLocator::s_bcurPath, QDir(out).absolutePath()) << c.typed;
        if (*c.written)
            EXPECT_TRUE(QFileInfo::exists(out + QLatin1Char('/') + QLatin1String(c.written))) << c.typed;
    }
    EXPECT_EQ(QDir(out).entryList(QDir::Files), (QStringList{"book.xlsx", "named.csv", "plain.csv"}));
    // Cancel writes nothing and keeps the folder.
    Model_ServiceLocator::s_bcurPath = dbs->dir();
    {
        emaptest::FileDialogAnswers answers({{QString(), {}}});
        page->exportButton()->click();
        EXPECT_EQ(answers.asked.size(), 1);
    }
    EXPECT_EQ(Model_ServiceLocator::s_bcurPath, dbs->dir());
    EXPECT_EQ(QDir(out).entryList(QDir::Files).size(), 3);
    Model_ServiceLocator::s_bcurPath = oldFolder;
}

TEST_F(Tracking, a_month_change_asks_each_face_device_and_marks_the_days_it_has)
{
    open();
    emit page->startEdit()->monthChanged(QDate(2026, 2, 1));
    ASSERT_EQ(faces.months.size(), 3);
    const QJsonObject data = faces.months.first().body.value("data").toObject();
    EXPECT_EQ(data.value("search_type").toString(), "FD");
    EXPECT_EQ(data.value("start_date").toString(), "02/01/2026");
    EXPECT_EQ(data.value("channel").toArray().size(), 1);
    emit faces.monthReply(devices[0], {{"data", QJsonObject{{"is_has_rec", QJsonArray{0, 1, 0, 1}}}}}, 0,
                          faces.monthRequests[0]);
    emit faces.monthReply(devices[1], {{"data", QJsonObject{{"is_has_rec", QJsonArray{0, 0, 0, 0, 1}}}}}, 5,
                          faces.monthRequests[1]);
    // A repeated answer is dropped.
    emit faces.monthReply(devices[0], {{"data", QJsonObject{{"is_has_rec", QJsonArray{1}}}}}, 0, faces.monthRequests[0]);
    EXPECT_EQ(page->markedDays(true), (QSet<QDate>{QDate(2026, 2, 2), QDate(2026, 2, 4)}));
    EXPECT_TRUE(page->markedDays(false).isEmpty());
    // A new month clears the marks of its field.
    emit page->startEdit()->monthChanged(QDate(2026, 3, 1));
    EXPECT_TRUE(page->markedDays(true).isEmpty());
}

TEST_F(Tracking, with_the_persian_calendar_each_answering_device_is_asked_for_the_month_before)
{
    // The calendar is chosen when the page is made.
    const kvtest::PersianDisplay persian;
    ASSERT_TRUE(KvDate::isPersianMode());
    open();
    emit page->endEdit()->monthChanged(QDate(2026, 3, 1));
    ASSERT_EQ(faces.months.size(), 3);
    // A failed answer asks nothing more; a good one asks its device for February.
    emit faces.monthReply(devices[1], {}, 5, faces.monthRequests[1]);
    EXPECT_EQ(faces.months.size(), 3);
    emit faces.monthReply(devices[0], {{"data", QJsonObject{{"is_has_rec", QJsonArray{0, 1}}}}}, 0,
                          faces.monthRequests[0]);
    ASSERT_EQ(faces.months.size(), 4);
    EXPECT_EQ(faces.months[3].device, devices[0]);
    EXPECT_EQ(faces.months[3].body.value("data").toObject().value("start_date").toString(), "02/01/2026");
    // The month before is asked once only; its days go to the same field.
    emit faces.monthReply(devices[0], {{"data", QJsonObject{{"is_has_rec", QJsonArray{0, 0, 1}}}}}, 0,
                          faces.monthRequests[3]);
    EXPECT_EQ(faces.months.size(), 4);
    EXPECT_EQ(page->markedDays(false), (QSet<QDate>{QDate(2026, 3, 2), QDate(2026, 2, 3)}));
    EXPECT_TRUE(page->markedDays(true).isEmpty());
}

TEST_F(Tracking, a_double_clicked_channel_lists_its_sightings_in_pages_of_twelve)
{
    open();
    searchTrack();
    page->OnHotSpotDbClicked(channel(201));
    KvEmapTrackPopup *popup = page->popup();
    EXPECT_TRUE(popup->isVisible());
    EXPECT_EQ(popup->table()->rowCount(), 2);
    page->OnHotSpotDbClicked(channel(301));
    EXPECT_EQ(popup->table()->rowCount(), 0);

    QList<KvEmapFaceData> many;
    for (int i = 0; i < 13; ++i)
        many << KvEmapFaceData{channel(101), kvemaptrack::deviceTime(1000 + i), kvemaptrack::deviceTime(1001 + i)};
    popup->SetData(many);
    EXPECT_EQ(popup->pageCount(), 2);
    EXPECT_EQ(popup->pageCountLabel()->text(), "/2");
    EXPECT_EQ(popup->table()->rowCount(), 12);
    popup->prevButton()->click();
    EXPECT_EQ(popup->currentPage(), 1);
    popup->nextButton()->click();
    EXPECT_EQ(popup->currentPage(), 2);
    ASSERT_EQ(popup->table()->rowCount(), 1);
    EXPECT_EQ(popup->table()->item(0, 0)->text(), "13");
    popup->nextButton()->click();
    EXPECT_EQ(popup->currentPage(), 2);
    // The same channel again keeps its page; another channel starts on page 1.
    popup->SetData(many);
    EXPECT_EQ(popup->currentPage(), 2);
    QList<KvEmapFaceData> other = many;
    for (KvEmapFaceData &d : other)
        d.channel = channel(201);
    popup->SetData(other);
    EXPECT_EQ(popup->currentPage(), 1);
    // Return in the page box shows the typed page.
    popup->pageBox()->setValue(2);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(popup->pageBox(), &enter);
    EXPECT_EQ(popup->currentPage(), 2);
    popup->grab().save(kvtest::pictureDir() + QStringLiteral("/emap_track_popup.png"));

    // The play button opens a playback window on the sighting, tagged from
    // 10 s before it (entry 13: 00:16:52 to 00:16:53); a channel whose device
    // has no session starts no search, and the window goes at once.
    ASSERT_TRUE(popup->playButton(0));
    QMetaObject::invokeMethod(popup->playButton(0), "click");
    const QList<Widget_Playback_Fisheye *> windows = popup->findChildren<Widget_Playback_Fisheye *>();
    ASSERT_EQ(windows.size(), 1);
    QPointer<Widget_Playback_Fisheye> window = windows.first();
    EXPECT_EQ(window->type(), qint64(Widget_Playback_Fisheye::Item));
    EXPECT_EQ(window->size(), QSize(KvEmapTrackPopup::kPlayerWidth, KvEmapTrackPopup::kPlayerHeight));
    EXPECT_EQ(window->span().tagBegin.time(), QTime(0, 16, 42));
    EXPECT_EQ(window->span().tagEnd.time(), QTime(0, 16, 53));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window.isNull());

    // A search's answer: nothing found leaves no window; found recordings
    // run in a frame titled 422, which takes the window along when it closes.
    QStringList framed;
    kvwidgets::setDialogRunner([&](Dialog_Base *dialog) {
        framed << dialog->windowTitle();
        EXPECT_TRUE(dialog->findChild<Widget_Playback_Fisheye *>());
        return int(ResultCancelled);
    });
    for (const bool found : {false, true}) {
        window = new Widget_Playback_Fisheye(popup, Widget_Playback_Fisheye::Item);
        QObject::connect(window, &Widget_Playback_Fisheye::getRecSuccess, popup, &KvEmapTrackPopup::openFisheyeVideo);
        emit window->getRecSuccess(found);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(window.isNull()) << found;
    }
    EXPECT_EQ(framed, QStringList{LoadStringFromID(KvEmapTrackPopup::kPlayerTitle)});
    kvwidgets::setDialogRunner(nullptr);
}

// The pop-up may go while its playback frame runs (the page closing under
// it): the frame ends with it and nothing writes into the gone pop-up. The
// pop-up lives in storage the test keeps and fills once the pop-up is gone,
// so a write after the run shows in a plain build as well as under the
// sanitizers.
TEST_F(Tracking, a_pop_up_gone_while_its_playback_frame_runs_is_not_touched_after_the_run)
{
    QWidget page;
    constexpr unsigned char kFill = 0xA5;
    alignas(KvEmapTrackPopup) unsigned char storage[sizeof(KvEmapTrackPopup)];
    KvEmapTrackPopup *held = new (storage) KvEmapTrackPopup(&page);
    QPointer<KvEmapTrackPopup> popup = held;
    QPointer<Widget_Playback_Fisheye> window = new Widget_Playback_Fisheye(popup, Widget_Playback_Fisheye::Item);
    // Queued, as the pop-up connects the window it opens.
    QObject::connect(window, &Widget_Playback_Fisheye::getRecSuccess, popup, &KvEmapTrackPopup::openFisheyeVideo,
                     Qt::QueuedConnection);
    int runs = 0;
    kvwidgets::setDialogRunner([&](Dialog_Base *) {
        ++runs;
        held->~KvEmapTrackPopup();
        std::memset(storage, kFill, sizeof storage);
        return int(ResultCancelled);
    });
    emit window->getRecSuccess(true);
    EXPECT_TRUE(kvtest::waitUntil([&] { return runs == 1; }, 5000));
    kvwidgets::setDialogRunner(nullptr);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(popup.isNull());
    EXPECT_TRUE(window.isNull());
    EXPECT_TRUE(std::all_of(std::begin(storage), std::end(storage), [](unsigned char b) { return b == kFill; }))
        << "the gone pop-up was written into after its frame's run";
}

} // namespace
