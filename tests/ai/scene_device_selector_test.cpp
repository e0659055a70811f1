// The recorder chooser of the AI scene pages: which devices it lists and in
// which order, the first device it picks, its answers to logins and logouts,
// same-named recorders, and the life of its pop-up.
#include "AiSceneAids.h"

#include "GlobalArg.h"
#include "KvAppSettingItem.h"
#include "KvAppSettings.h"
#include "KvConnectionBurst.h"
#include "kvSelectDeviceLabel.h"

#include <QListWidget>
#include <QSettings>
#include <QTest>

using namespace scenetest;

namespace {

// Gives each test its own settings file and its own selector over the devices of the base fixture.
class Selector : public SceneTest {
protected:
    // The open settings are closed before the path changes, since they would otherwise stay bound
    // to the previous file. The metatype is registered so that QSignalSpy can record the device
    // pointer.
    void SetUp() override
    {
        SceneTest::SetUp();
        ASSERT_TRUE(home.isValid());
        savedSettings = *GlobalArg::settingConfigPath();
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = home.path() + QStringLiteral("/client.ini");
        qRegisterMetaType<DeviceIteminfo *>();
    }
    // The selector goes first, while the settings and the devices it refers to still exist. The
    // temporary settings file is closed before the old path returns.
    void TearDown() override
    {
        selector.reset();
        KvAppSettingItemBase::closeSettings();
        *GlobalArg::settingConfigPath() = savedSettings;
        SceneTest::TearDown();
    }
    // A recorder that the selector lists unless a field is changed.
    DeviceIteminfo *recorder(quint64 id, const QString &name)
    {
        DeviceIteminfo *d = addDevice(id, name);
        d->m_supportFaceOp = true;
        d->m_faceGroups.insert(1, QJsonObject{{"name", "staff"}});
        return d;
    }
    // Writes the key from which setFirstDevice() takes its preferred device, so it has to run
    // before that call.
    void storeAttendanceDevice(qint64 id)
    {
        KvAppSettingItemBase::settings()->setValue(QStringLiteral("deviceid/sceneAttendance"), id);
    }
    QStringList listed() const
    {
        QStringList out;
        for (int i = 0; i < selector->deviceList()->count(); ++i)
            out << selector->deviceList()->item(i)->text();
        return out;
    }
    // The list is filled on construction, so device fields must be set before this. A second call
    // replaces the earlier selector.
    void make() { selector = std::make_unique<kvSelectDeviceLabel>(); }

    QTemporaryDir home;
    QString savedSettings;
    std::unique_ptr<kvSelectDeviceLabel> selector;
};

} // namespace

TEST_F(Selector, lists_online_face_recorders_by_id)
{
    // Added in the order 7, 3 but listed as 3, 7. Each of the other recorders differs from a
    // listed one in a single field, so each exclusion is tested on its own.
    recorder(7, "seven");
    recorder(3, "three");
    recorder(9, "camera")->m_devType = 4;
    recorder(11, "offline")->m_connectStatus = 0;
    recorder(12, "no groups")->m_faceGroups.clear();
    recorder(13, "no faces")->m_supportFaceOp = false;
    make();
    EXPECT_EQ(listed(), (QStringList{"three", "seven"}));
}

TEST_F(Selector, first_device_is_the_stored_one_else_the_first_entry_else_none)
{
    DeviceIteminfo *three = recorder(3, "three");
    DeviceIteminfo *offline = recorder(5, "offline");
    offline->m_connectStatus = 0;
    offline->m_logined = false;
    struct Case {
        qint64 stored;
        bool anyListed;
        DeviceIteminfo *chosen;
    };
    // A stored id that belongs to a known device wins even if that device is offline and not
    // listed, as 5 shows. The unknown 404 and the unset -1 fall back to the first entry.
    const Case cases[] = {{-1, true, three}, {5, true, offline}, {404, true, three}, {-1, false, nullptr}};
    for (const Case &c : cases) {
        storeAttendanceDevice(c.stored);
        // Without groups "three" drops out of the list, which leaves it empty for the last case.
        three->m_faceGroups.clear();
        if (c.anyListed)
            three->m_faceGroups.insert(1, QJsonObject{});
        make();
        QSignalSpy chosen(selector.get(), &kvSelectDeviceLabel::setCurDevice);
        selector->setFirstDevice();
        // The signal comes even when there is nothing to choose, then with a null device, so that
        // the page can clear itself.
        ASSERT_EQ(chosen.count(), 1) << c.stored;
        EXPECT_EQ(chosen.at(0).at(0).value<DeviceIteminfo *>(), c.chosen) << c.stored;
    }
}

// Two recorders may carry the same name: the entry chooses its own device
// only.
TEST_F(Selector, an_entry_chooses_its_own_device_among_same_named_recorders)
{
    recorder(2, "lobby");
    DeviceIteminfo *second = recorder(4, "lobby");
    make();
    ASSERT_EQ(listed(), (QStringList{"lobby", "lobby"}));
    QSignalSpy chosen(selector.get(), &kvSelectDeviceLabel::setCurDevice);
    QTest::mouseClick(selector.get(), Qt::LeftButton);
    ASSERT_TRUE(selector->popup()->isVisible());
    // Emitted directly in place of a real click. Entries are sorted by id, so row 1 is the
    // recorder with id 4.
    emit selector->deviceList()->itemClicked(selector->deviceList()->item(1));
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.at(0).at(0).value<DeviceIteminfo *>(), second);
    EXPECT_EQ(selector->selectedDevice(), second);
    EXPECT_FALSE(selector->popup()->isVisible());
}

TEST_F(Selector, a_login_change_rebuilds_the_list_and_chooses_again)
{
    recorder(3, "three");
    DeviceIteminfo *late = recorder(1, "late");
    late->m_connectStatus = 0;
    make();
    ASSERT_EQ(listed(), QStringList{"three"});
    QStringList order;
    QObject::connect(selector.get(), &kvSelectDeviceLabel::setCurDevice, [&](DeviceIteminfo *d) { order << "device:" + d->m_name; });
    QObject::connect(selector.get(), &kvSelectDeviceLabel::setCurDevStatus, [&] { order << "status"; });
    // The field changes before the signal, because the selector reads the devices anew when the
    // signal arrives. With id 1 "late" sorts before "three" and becomes the new choice.
    late->m_connectStatus = 1;
    emit model->devConnectStatusChange(1);
    EXPECT_EQ(listed(), (QStringList{"late", "three"}));
    // The device is announced before the status.
    EXPECT_EQ(order, (QStringList{"device:late", "status"}));
}

// A whole site coming back on line: a burst of login changes rebuilds the
// list and chooses again at once and once more after the burst, with the
// devices as they are then; not once per change.
TEST_F(Selector, a_burst_of_login_changes_rebuilds_the_list_a_few_times_not_once_per_change)
{
    QList<DeviceIteminfo *> recorders;
    for (quint64 id = 1; id <= 50; ++id) {
        // Padded to two digits, so id 1 gives "NVR 01".
        recorders << recorder(id, QStringLiteral("NVR %1").arg(id, 2, 10, QLatin1Char('0')));
        recorders.back()->m_connectStatus = 0;
    }
    make();
    ASSERT_TRUE(listed().isEmpty());
    // setCurDevStatus comes once per rebuild, which makes it a counter for rebuilds.
    QSignalSpy rebuilds(selector.get(), &kvSelectDeviceLabel::setCurDevStatus);
    const auto change = kvtest::backOnLineInTurn(recorders);
    // In turn: the rebuilds so far, the check at the first of them, when only the first recorder
    // is back, and the condition that the final list is complete.
    const kvtest::BurstRebuilds pageShows{
        [&] { return rebuilds.count(); },
        [&] { EXPECT_EQ(listed(), QStringList{"NVR 01"}) << "the list as it was at the first change"; },
        [&] { return listed().size() == 50; }};
    ASSERT_NO_FATAL_FAILURE(kvtest::expectBurstRebuilds(model.get(), change, pageShows));
    EXPECT_EQ(listed().last(), QStringLiteral("NVR 50"));
    EXPECT_EQ(selector->selectedDevice(), recorders.first());
}

TEST_F(Selector, the_pop_up_hides_on_close_and_goes_with_the_selector)
{
    make();
    // QPointer turns null when the widget is destroyed, which shows at the end that the pop-up
    // went with its selector.
    QPointer<kvCustomEventWidget> popup = selector->popup();
    QTest::mouseClick(selector.get(), Qt::LeftButton);
    ASSERT_TRUE(popup->isVisible());
    // close() returns false because the widget refuses the close event; it must survive to be
    // shown again.
    EXPECT_FALSE(popup->close()); // hides instead
    EXPECT_FALSE(popup->isVisible());
    QTest::mouseClick(selector.get(), Qt::LeftButton);
    EXPECT_TRUE(popup->isVisible());
    selector.reset();
    EXPECT_TRUE(popup.isNull());
}

TEST_F(Selector, list_colours_follow_the_edition)
{
    kvaiscene::Editions none;
    kvaiscene::setEditionsOverride(&none);
    // With no flag set the dark colours apply.
    EXPECT_EQ(kvSelectDeviceLabel::listStyle(), "background-color:#2b3741;color:#336ed3;font-size: 20px;");
    kvaiscene::Editions light;
    light.jade = true;
    light.teal = true; // the first flag in the order decides
    kvaiscene::setEditionsOverride(&light);
    EXPECT_EQ(kvSelectDeviceLabel::listStyle(), "background-color:#FFFFFF;color:#000000;font-size: 20px;");
}
