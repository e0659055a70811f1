// The picture tab over the media protocol end to end: the device object
// logged in to the simulated recorder through the real session layer, the
// JSON parameter channel open; the page's "PIC_getPicture" requests reach
// the simulator, whose answers (fixture pictures) come back through the
// device object and the picture operation object to the tiles; the saved
// pictures decode (ffprobe as referee).
#include "AlarmSim.h"
#include "CXmlLanguage.h"
#include "Dialog_Base.h"
#include "KvCalendars.h"
#include "KvClientSvgPushBtn.h"
#include "KvDeviceHooks.h"
#include "KvDialogRunner.h"
#include "KvPicExportDlg.h"
#include "KvPicOperateObj.h"
#include "KvPicPlayBackWidget.h"
#include "KvTestSupport.h"
#include "Model_ServiceLocator.h"
#include "PicTestAids.h"
#include "PreviewSimDevice.h"
#include "PreviewTestEnv.h"
#include "Widget_Playback_Image.h"
#include "WrapperTestDevice.h"
#include "kvBaseLineEdit.h"
#include "kvDevThread.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

KV_WRAPPER_TEST_ENVIRONMENTS();

namespace {

// The longest wait in milliseconds, 20 seconds, for the login, for the simulator's messages, for
// the tiles and for the probe of a saved file.
constexpr int kSimWaitMs = 20000;

class PicRoute : public KvDeviceHooks {
public:
    // The object is looked up at the moment of the call, so the hook hands on whichever one is
    // installed then.
    QObject *picOperate() override { return Model_ServiceLocator::getPicOperateObj(); }
};

// Joins the simulated recorder, the logged-in device object and the picture page. The page's
// requests are read back from the simulator with requests(), and answer() sends pictures the other
// way over the same parameter channel.
class PicTabSim : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
        // The environment is installed before the login, and TearDown removes it last, after the
        // device object is gone.
        kvTreeEnv::install(&env);
        alarm.set_echo_heartbeats(true);
        ASSERT_TRUE(sim.login(device, 2, kSimWaitMs));
        // The device is entered under number 1, the same number its parameter wrapper is given
        // below.
        env.devs[1] = sim.dev.get();
        DeviceIteminfo *dev = sim.dev.get();
        QJsonObject login{{"support_ie_down_snap", true}};
        dev->m_paramWrap->init(1, login, 0, true);
        dev->m_realProtocol = Widget_Playback_Image::kMediaProtocol;
        pictures = KvPicOperateObj::installService(&registry);
        // The route is set before the parameter channel is started, so an answer arriving on that
        // channel finds its way to the picture object.
        DeviceIteminfo::setHooks(&route);
        dev->m_faceParamHandle = dev->m_conn->startHumanFaceParam(dev, dev);
        ASSERT_NE(dev->m_faceParamHandle, nullptr);
        // Starting the channel returns before the simulator need have seen it. answer() takes the
        // last link of this list, which must not be empty by then.
        ASSERT_TRUE(kvtest::waitUntil([&] { return !alarm.param_links().empty(); }, kSimWaitMs));
        QFile jpeg(kvtest::sourceDir() + QStringLiteral("/devsim/fixtures/picture.jpg"));
        ASSERT_TRUE(jpeg.open(QIODevice::ReadOnly));
        picture = QString::fromLatin1(jpeg.readAll().toBase64());
        page = std::make_unique<Widget_Playback_Image>();
        // Both channels count as checked, which is why the request below asks for channels 0 and
        // 1.
        page->setCheckedChannelSource([this] {
            return QList<kvChannelData *>{sim.channels[0].get(), sim.channels[1].get()};
        });
        // A fixed day makes the start and end times of the request predictable.
        page->calendar()->setSelectDate(QDate(2024, 3, 5));
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        // The page goes first, while the picture object and the device it works with are still
        // alive.
        page.reset();
        // SetUp may have stopped before the device or its channel existed, so both are checked.
        // The handle is cleared so that it cannot be stopped twice.
        if (sim.dev && sim.dev->m_faceParamHandle) {
            sim.dev->m_conn->stopHumanFaceParam(sim.dev->m_faceParamHandle);
            sim.dev->m_faceParamHandle = nullptr;
        }
        DeviceIteminfo::setHooks(nullptr);
        delete pictures;
        // An empty job goes to the device thread and the waiting events are handled while the
        // device object still exists; the channels and the device are released after that.
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        QCoreApplication::processEvents();
        sim.channels.clear();
        sim.dev.reset();
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        kvTreeEnv::install(nullptr);
    }
    // The picture requests the simulator received on the parameter channel.
    std::vector<QJsonObject> requests()
    {
        // The list is built anew from everything received so far, so it grows over a test: the
        // request for the second page is at index 1, not 0.
        std::vector<QJsonObject> out;
        for (const auto &m : device.sim().received()) {
            // The message number alone does not settle it; the "msgType" in the payload is checked
            // as well. A payload that is not JSON gives an empty object and is passed over.
            if (m.head.main != 283)
                continue;
            const QJsonObject o =
                QJsonDocument::fromJson(QByteArray(reinterpret_cast<const char *>(m.payload.data()), int(m.payload.size())))
                    .object();
            if (o.value("msgType").toString() == "PIC_getPicture")
                out.push_back(o.value("data").toObject());
        }
        return out;
    }
    // The device's answer: `count` fixture pictures of a search of `total`,
    // one a minute from 08:00 on the asked channels in turn.
    void answer(int total, int first, int count)
    {
        // `first` keeps channels and minutes running on from page to page: answer(33, 30, 3) sends
        // channels 0, 1, 0 at 08:30, 08:31 and 08:32. "Count" carries the total of the search, not
        // the length of this list.
        QJsonArray list;
        for (int i = 0; i < count; ++i)
            list << QJsonObject{{"Image", picture},
                                {"Channel", (first + i) % 2},
                                {"Time", QJsonArray{24, 3, 5, 8, (first + i) % 60, 0}}};
        const QJsonObject reply{
            {"msgType", "PIC_getPicture"},
            {"data", QJsonObject{{"MsgId", "PicPlayBack"}, {"Result", 0}, {"Count", total}, {"Picture", list}}}};
        ASSERT_TRUE(alarm.push_json(alarm.param_links().back(),
                                    QJsonDocument(reply).toJson(QJsonDocument::Compact).toStdString()));
    }
    // Waits for exactly n tiles, so it also tells a shorter last page from the full one before it.
    bool tilesShown(int n)
    {
        return kvtest::waitUntil([&] { return page->pictureView()->tiles().size() == n; }, kSimWaitMs);
    }

    // The order of these members matters: `alarm` is built on the simulator inside `device`, so
    // `device` stands before it and is destroyed after it.
    pvtest::Env env;
    kvwraptest::WrapperTestDevice device{pvsim::recorderFacts(2)};
    devsim::AlarmDevice alarm{device.sim()};
    pvsim::SimDevice sim;
    QObject registry;
    // Deleted by hand in TearDown, between the page and the device.
    KvPicOperateObj *pictures = nullptr;
    PicRoute route;
    QString picture;
    std::unique_ptr<Widget_Playback_Image> page;
};

TEST_F(PicTabSim, pages_of_fixture_pictures_over_the_parameter_channel)
{
    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return requests().size() == 1; }, kSimWaitMs));
    const QJsonObject first = requests()[0];
    EXPECT_EQ(first.value("MsgId").toString(), "PicPlayBack");
    EXPECT_EQ(first.value("StartTime").toString(), "2024-03-05 00:00:00");
    EXPECT_EQ(first.value("EndTime").toString(), "2024-03-05 23:59:59");
    EXPECT_EQ(first.value("Channel").toArray(), (QJsonArray{0, 1}));
    // The end index is one past the last picture: 0 to 30 asks for 30 pictures, and the next page
    // starts at 30.
    EXPECT_EQ(first.value("PicStartIndex").toInt(), 0);
    EXPECT_EQ(first.value("PicEndIndex").toInt(), 30);
    // 33 pictures at 30 a page make two pages, hence "/2" in the label.
    answer(33, 0, 30);
    ASSERT_TRUE(tilesShown(30));
    EXPECT_EQ(page->pageLabel()->text(), "/2");

    page->button("m_pBtnNext")->click();
    ASSERT_TRUE(kvtest::waitUntil([&] { return requests().size() == 2; }, kSimWaitMs));
    EXPECT_EQ(requests()[1].value("PicStartIndex").toInt(), 30);
    // The request asks for a full page up to 60 although 3 pictures are left; the short answer
    // decides how many tiles appear.
    EXPECT_EQ(requests()[1].value("PicEndIndex").toInt(), 60);
    answer(33, 30, 3);
    ASSERT_TRUE(tilesShown(3));
    EXPECT_EQ(page->pageField()->text(), "2");

    // Two checked pictures saved; both decode as the fixture.
    page->pictureView()->tiles()[0]->checkBox()->click();
    page->pictureView()->tiles()[2]->checkBox()->click();
    QTemporaryDir out;
    // Set up before the click, because the files are listed as soon as click() returns. The second
    // picture would take the same name and gets "_1" added.
    pictest::saveInto(out.path(), "sim");
    page->button("m_pBtnBackup")->click();
    const QStringList saved = QDir(out.path()).entryList(QDir::Files, QDir::Name);
    ASSERT_EQ(saved, (QStringList{"sim.jpg", "sim_1.jpg"}));
    for (const QString &name : saved) {
        // The probe gives codec, width and height, so a file that is cut short or holds something
        // else does not pass on its name alone.
        EXPECT_EQ(pictest::probe(out.filePath(name), kSimWaitMs), "mjpeg,64,48") << name.toStdString();
    }
}

TEST_F(PicTabSim, a_refused_answer_shows_nothing)
{
    page->searchRecFilesByDay();
    ASSERT_TRUE(kvtest::waitUntil([&] { return requests().size() == 1; }, kSimWaitMs));
    // "Result" as the text "0" is a refusal; a good answer after it is taken.
    const QJsonObject refused{
        {"msgType", "PIC_getPicture"},
        {"data", QJsonObject{{"MsgId", "PicPlayBack"}, {"Result", "0"}, {"Count", 5}, {"Picture", QJsonArray{}}}}};
    // The refusal goes out first on the same link, and no new request is made in between: the good
    // answer still belongs to the first search.
    ASSERT_TRUE(alarm.push_json(alarm.param_links().back(),
                                QJsonDocument(refused).toJson(QJsonDocument::Compact).toStdString()));
    answer(2, 0, 2);
    ASSERT_TRUE(tilesShown(2));
    EXPECT_EQ(page->pageLabel()->text(), "/1");
    // The page label would be "/1" for 5 pictures as well as for 2, so the count is what shows
    // that the refused answer's total was not taken over.
    EXPECT_EQ(page->pictureCount(), 2);
}

} // namespace
