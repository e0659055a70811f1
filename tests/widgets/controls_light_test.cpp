// Deterrence light pop-up against a fake device.
#include "ControlsFixture.h"
#include "KvClientSvgPushBtn.h"
#include "KvLightWidget.h"

#include <QJsonArray>
#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTimer>

// The device object as the light pop-up sees it: it answers light requests
// with SendHttpLightInfo. (The test binary does not link the device layer.)
class DeviceIteminfo : public QObject {
    Q_OBJECT
public:
    // One posted request as the widget handed it to the bridge; it stays in the list so that tests
    // can count requests and look into the body.
    struct Request {
        QString path;
        QJsonObject body;
        int type;
    };
    QList<Request> requests;

    // Emits a reply holding CH1 up to the given channel count. CH1 carries the seconds under test
    // and the others carry 9, so answer(245, 2, flood, 60) yields CH1 = 60 and CH2 = 9, and a
    // later write can be checked for leaving CH2 alone.
    void answer(int type, int channels, const QString &key, int seconds, int status = 200)
    {
        QJsonObject info;
        for (int i = 1; i <= channels; ++i)
            info.insert(QStringLiteral("CH%1").arg(i), QJsonObject{{key, i == 1 ? seconds : 9}});
        const QJsonObject reply{{QStringLiteral("htt_status"), status},
                                {QStringLiteral("data"), QJsonObject{{QStringLiteral("channel_info"), info}}}};
        emit SendHttpLightInfo(type, reply, 0);
    }

signals:
    void SendHttpLightInfo(int type, QJsonObject answer, int code);
};

namespace {

class Light : public ControlsFixture {
protected:
    void SetUp() override
    {
        ControlsFixture::SetUp();
        // Installed in two parts: the second keeps the first one's call.
        KvLightDeviceBridge answers;
        // Here the device double is itself the QObject that sends the answers, so the bridge hands
        // it back unchanged.
        answers.object = [](DeviceIteminfo *d) -> QObject * { return d; };
        KvLightWidget::setDeviceBridge(answers);
        KvLightDeviceBridge requests;
        // Requests are recorded instead of sent, and nothing answers on its own: a test decides
        // when, and whether, a reply arrives by calling answer().
        requests.postAPI = [](DeviceIteminfo *d, const QString &path, const QJsonObject &body, int type) {
            d->requests.append({path, body, type});
        };
        KvLightWidget::setDeviceBridge(requests);
    }
    void TearDown() override
    {
        // The bridge belongs to the class, not to one widget, so it would stay in force for later
        // tests if it were not cleared here.
        KvLightWidget::clearDeviceBridge();
        ControlsFixture::TearDown();
    }
    // Reads the CH1 value out of the newest request. At least one request must exist, because
    // last() needs a non-empty list. A missing key at any level reads as 0, not as an error.
    static int written(const DeviceIteminfo &d, const QString &key)
    {
        return d.requests.last()
            .body.value(QStringLiteral("data")).toObject()
            .value(QStringLiteral("channel_info")).toObject()
            .value(QStringLiteral("CH1")).toObject()
            .value(key).toInt();
    }
    // Ends the write delay at once, so tests need not wait for it. The timer must be running,
    // which proves that the slider move armed it. It is stopped first so that it cannot fire a
    // second time later. A failed assertion leaves only this helper, not the calling test.
    static void fireDelay(KvLightWidget &w)
    {
        ASSERT_TRUE(w.delayTimer()->isActive());
        w.delayTimer()->stop();
        w.onTimeout();
    }
    const QString flood = QStringLiteral("ruvozi_time");
    const QString vexlor = QStringLiteral("vexlor_ruvozi_time");
};

TEST_F(Light, binding_asks_for_the_settings_of_its_light_type)
{
    struct Case {
        int type;
        int msg;
    };
    // Light type 0 must ask with message 245 and type 1 with 246; the path and page type are the
    // same for both.
    for (const Case c : {Case{0, 245}, Case{1, 246}}) {
        DeviceIteminfo dev;
        KvLightWidget w;
        w.setLightType(c.type);
        w.getLightTime(&dev, 0);
        ASSERT_EQ(dev.requests.size(), 1);
        EXPECT_EQ(dev.requests[0].type, c.msg);
        EXPECT_EQ(dev.requests[0].path, QStringLiteral("/API/AlarmConfig/Deterrence/Get"));
        EXPECT_EQ(dev.requests[0].body.value(QStringLiteral("data")).toObject().value(QStringLiteral("page_type")),
                  QStringLiteral("ChannelConfig"));
    }
    KvLightWidget w;
    // Without a device the call is ignored as a whole: channel 3 is not taken over and the index
    // stays 0.
    w.getLightTime(nullptr, 3);
    EXPECT_EQ(w.channelIndex(), 0);
}

TEST_F(Light, answer_sets_slider_and_moves_write_once)
{
    DeviceIteminfo dev;
    KvLightWidget w;
    w.getLightTime(&dev, 0);
    dev.answer(245, 2, flood, 60);
    EXPECT_TRUE(w.slider()->isEnabled());
    EXPECT_EQ(w.slider()->value(), 60);
    EXPECT_EQ(w.secondsLabel()->text(), QStringLiteral("60s"));
    EXPECT_FALSE(w.delayTimer()->isActive()); // setting from an answer writes nothing
    // Three moves within one delay must end in a single write with the last value, 90. Together
    // with the read made on binding that gives two requests.
    w.slider()->setValue(70);
    w.slider()->setValue(80);
    w.slider()->setValue(90);
    EXPECT_EQ(w.secondsLabel()->text(), QStringLiteral("90s"));
    fireDelay(w);
    ASSERT_EQ(dev.requests.size(), 2);
    EXPECT_EQ(dev.requests[1].type, 247);
    EXPECT_EQ(dev.requests[1].path, QStringLiteral("/API/AlarmConfig/Deterrence/Set"));
    EXPECT_EQ(written(dev, flood), 90);
    // The other channel's values travel back unchanged.
    EXPECT_EQ(dev.requests[1].body.value(QStringLiteral("data")).toObject().value(QStringLiteral("channel_info"))
                  .toObject().value(QStringLiteral("CH2")).toObject().value(flood).toInt(), 9);
}

TEST_F(Light, bad_or_foreign_answers_change_nothing)
{
    struct Case {
        const char *name;
        int type;
        int channels;
        int seconds;
        int status;
        // Whether the widget keeps the reply although it cannot show it: true for valid read
        // answers that do not fit its light type or channel.
        bool stored;
    };
    const Case cases[] = {
        {"http error", 245, 1, 60, 500, false},
        {"write answer", 247, 1, 60, 200, false},
        {"vexlor answer to flood light", 246, 1, 60, 200, true},
        {"too few channels", 245, 1, 60, 200, true},
    };
    for (const Case &c : cases) {
        DeviceIteminfo dev;
        KvLightWidget w;
        // Only the last case binds to channel index 1; its reply holds CH1 alone, so there is no
        // entry for the bound channel.
        w.getLightTime(&dev, c.channels == 1 && QByteArray(c.name) == "too few channels" ? 1 : 0);
        dev.answer(c.type, c.channels, c.type == 246 ? vexlor : flood, c.seconds, c.status);
        EXPECT_FALSE(w.slider()->isEnabled()) << c.name;
        // 5 and "5 s" are what an unanswered widget shows. The blank tells this text from an
        // applied value such as "60s".
        EXPECT_EQ(w.slider()->value(), 5) << c.name;
        EXPECT_EQ(w.secondsLabel()->text(), QStringLiteral("5 s")) << c.name;
        EXPECT_EQ(!w.storedSettings().isEmpty(), c.stored) << c.name;
    }
}

TEST_F(Light, zero_time_disables_and_large_time_is_clamped)
{
    DeviceIteminfo dev;
    KvLightWidget w;
    w.getLightTime(&dev, 0);
    // 300 is past the slider's end: the label shows the device's real value while the slider stops
    // at 180. The clamping itself must not hide the 300 from the user.
    dev.answer(245, 1, flood, 300);
    EXPECT_EQ(w.secondsLabel()->text(), QStringLiteral("300s"));
    EXPECT_EQ(w.slider()->value(), 180);
    w.slider()->setValue(170);
    fireDelay(w);
    EXPECT_EQ(written(dev, flood), 170);

    dev.answer(245, 1, flood, 0);
    EXPECT_FALSE(w.slider()->isEnabled());
    QSignalSpy spy(&w, &KvLightWidget::openLight);
    // With a time of 0 the light goes on but no switch-off timer starts, whereas 30 seconds would
    // start one of 30000 ms.
    w.openorCloseLight();
    EXPECT_TRUE(w.openStatus());
    EXPECT_FALSE(w.lightOnTimer()->isActive()); // stays on until switched off
}

TEST_F(Light, switching_on_starts_the_light_timer)
{
    DeviceIteminfo dev;
    KvLightWidget w;
    w.setLightType(1);
    w.getLightTime(&dev, 0);
    dev.answer(246, 1, vexlor, 30);
    QSignalSpy spy(&w, &KvLightWidget::openLight);
    w.switchButton()->click();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(0).toBool());
    EXPECT_EQ(spy.at(0).at(1).toInt(), 1);
    EXPECT_EQ(w.iconName(), QStringLiteral("preview/Light_on"));
    ASSERT_TRUE(w.lightOnTimer()->isActive());
    EXPECT_EQ(w.lightOnTimer()->interval(), 30000);

    w.slider()->setValue(40); // restarts the timer after the delay
    fireDelay(w);
    EXPECT_EQ(w.lightOnTimer()->interval(), 40000);

    w.switchButton()->click(); // off at once; the timer still fires later
    EXPECT_FALSE(spy.at(1).at(0).toBool());
    EXPECT_TRUE(w.lightOnTimer()->isActive());
    w.lightOnTimer()->stop();
    // QTimer's timeout is a private signal, so it is raised by name. The direct connection runs
    // the slots before the next line checks their effect.
    QMetaObject::invokeMethod(w.lightOnTimer(), "timeout", Qt::DirectConnection);
    // The timeout reports "off" once more although the button had already switched the light off,
    // hence three signals: on, off, off.
    ASSERT_EQ(spy.count(), 3);
    EXPECT_FALSE(spy.at(2).at(0).toBool());
    EXPECT_EQ(w.iconName(), QStringLiteral("preview/Light_off"));
}

TEST_F(Light, settings_of_one_device_never_reach_another)
{
    DeviceIteminfo first;
    DeviceIteminfo second;
    KvLightWidget w;
    w.getLightTime(&first, 0);
    first.answer(245, 1, flood, 60);
    w.getLightTime(&second, 0);
    // The second device has been asked but has not answered. The delay still runs out, yet nothing
    // may be written, because the only settings received so far came from the first device.
    w.slider()->setValue(100);
    fireDelay(w);
    EXPECT_EQ(second.requests.size(), 1); // only its read
    EXPECT_EQ(first.requests.size(), 1);
    first.answer(245, 1, flood, 20); // unbound: not received
    EXPECT_EQ(w.slider()->value(), 100);
    // Once the second device has answered, a move may be written, and it goes to that device only.
    second.answer(245, 1, flood, 50);
    w.slider()->setValue(55);
    fireDelay(w);
    ASSERT_EQ(second.requests.size(), 2);
    EXPECT_EQ(written(second, flood), 55);
}

TEST_F(Light, closing_unbinds_and_hides)
{
    DeviceIteminfo dev;
    KvLightWidget w;
    w.getLightTime(&dev, 0);
    w.show();
    w.close();
    EXPECT_TRUE(w.isHidden());
    dev.answer(245, 1, flood, 60);
    EXPECT_FALSE(w.slider()->isEnabled());
    // After closing, a slider move still arms the delay, but with no device bound its end posts
    // nothing; the one request is the read from binding.
    w.slider()->setValue(50);
    fireDelay(w);
    EXPECT_EQ(dev.requests.size(), 1);
}

TEST_F(Light, picture)
{
    DeviceIteminfo dev;
    KvLightWidget w;
    // As a plain widget it is drawn without pop-up window behaviour, which keeps the picture
    // independent of the window system.
    w.setWindowFlags(Qt::Widget);
    w.getLightTime(&dev, 0);
    dev.answer(245, 1, flood, 45);
    w.setOpenStatus(true);
    w.resize(38, 190);
    save(w, "control_light");
}

} // namespace

#include "controls_light_test.moc"
