#pragma once
// The alarm configuration page on real parts: Alarm.db in a temporary folder
// on the "Alarm" worker, the channel alarm service with its stored records,
// a device tree on a fake environment, the device model and the schedule list.
//   devices: 1 "NVR-A" (recorder, channels 101-104), 2 "Cam-B" (camera,
//   channel 201), 3 "NVR-C" (recorder, channels 301-302), 4 "Switch" (PoE
//   switch), 5 "Far" (recorder, offline, channel 501); all others online.
#include "AlarmDbFixture.h"
#include "AlarmUiAids.h"
#include "AlarmConfigPage.h"
#include "DeviceIteminfo.h"
#include "KvAlarmPageEnv.h"
#include "KvChannelAlarmConfigTable.h"
#include "KvEquipmentModel.h"
#include "KvScheduleModel.h"
#include "KvThemeResources.h"
#include "KvDialogRunner.h"
#include "ResFun.h"
#include "kvChannelAlarm.h"
#include "AlarmTreeAids.h"
#include "tree_fixture.h"

#include <memory>

class AlarmPageTest : public AlarmDbTest {
protected:
    void SetUp() override
    {
        AlarmDbTest::SetUp();
        alarmui::loadLanguage();
        alarmui::clearMessage();
        kvInitThemeResources();
        ResFun::SetCurTheme(0);
        db()->sendSqlexec([](kvDataBase *d) { KvChannelAlarmConfigTable::repairAlarmObjTable(d); });
        service = std::make_unique<kvChannelAlarm>();
        kvTreeEnv::install(&env);
        struct Dev {
            quint64 id;
            const char *name;
            int type;
            int channels;
            bool online;
        };
        const Dev devs[] = {{1, "NVR-A", 3, 4, true}, {2, "Cam-B", 4, 1, true}, {3, "NVR-C", 3, 2, true},
                            {4, "Switch", 7, 0, true}, {5, "Far", 3, 1, false}};
        env.storedGroups = {treetest::groupRow(1, QStringLiteral("Devices"), 0),
                            treetest::groupRow(2, QStringLiteral("Custom"), 0, 10)};
        for (const Dev &d : devs) {
            DeviceIteminfo *dev = env.addDevice(d.id, 9 + d.id, QLatin1String(d.name), d.type, d.channels);
            dev->m_connectStatus = d.online ? 1 : 0;
            dev->m_address = QStringLiteral("10.1.0.%1").arg(d.id);
            if (d.online)
                env.online << d.id;
            env.storedGroups.append(treetest::groupRow(9 + d.id, QLatin1String(d.name), 1));
            for (int no = 0; no < d.channels; ++no)
                env.storedChannels.append(treetest::channelRow(d.id * 100 + 1 + no,
                                                               QStringLiteral("%1 ch%2").arg(QLatin1String(d.name)).arg(no + 1),
                                                               9 + d.id, d.id, quint64(no)));
        }
        tree = alarmtree::loadTree(env);
        equipment = alarmtree::deviceModel(env);
        QList<KvChannelAlarmConfigTable::ChannelRef> refs;
        for (kvChannelData *ch : tree->getmChannel())
            refs << KvChannelAlarmConfigTable::ChannelRef(ch->getID(), ch->getDeviceID());
        db()->sendSqlexec([&](kvDataBase *d) { KvChannelAlarmConfigTable::addAlarmConfig(d, refs); });
        // 8 channels and their 4 devices.
        ASSERT_TRUE(kvtest::waitUntil([] { return kvChannelAlarm::m_alarmChs.size() == 12; }, 10000));
        schedules = std::make_unique<KvScheduleModel>(service.get());
        kvalarmpage::Env &e = kvalarmpage::env();
        e.devices = [this] { return equipment.get(); };
        e.tree = [this] { return tree.get(); };
        e.channelAlarm = [this] { return service.get(); };
        e.schedules = [this] { return schedules.get(); };
        e.editions = [this] { return editions; };
        e.emailSupported = [this] { return email; };
        e.languageCurrent = [] { return 1u; };
        e.loginType = [] { return 0; };
    }
    void TearDown() override
    {
        kvwidgets::setDialogRunner(nullptr);
        page.reset();
        kvalarmpage::resetEnv();
        equipment.reset();
        kvTreeModel::setGroupModel(nullptr);
        tree.reset();
        kvTreeEnv::install(nullptr);
        schedules.reset();
        service.reset();
        qDeleteAll(kvChannelAlarm::m_alarmChs);
        kvChannelAlarm::m_alarmChs.clear();
        AlarmDbTest::TearDown();
    }
    AlarmConfigPage *makePage()
    {
        page = std::make_unique<AlarmConfigPage>();
        page->resize(1280, 600);
        return page.get();
    }
    static KvChannelAlarmConfig *stored(quint64 id, bool isChannel)
    {
        return kvChannelAlarm::m_alarmChs.value(kvChannelAlarm::Key(id, isChannel));
    }
    DeviceIteminfo *device(quint64 id) { return env.deviceById(id); }
    QList<kvChannelData *> channelsOf(quint64 deviceId) { return tree->getChannelbyDevID(deviceId); }
    // The names of the rows, in order.
    QStringList rowNames() const
    {
        QStringList out;
        for (const KvChannelAlarmConfig *c : page->linkModel()->configs())
            out << (c->chName.isEmpty() ? c->devName : c->chName);
        return out;
    }

    treetest::FakeEnv env;
    std::unique_ptr<kvTreeModel> tree;
    std::unique_ptr<KvEquipmentModel> equipment;
    std::unique_ptr<kvChannelAlarm> service;
    std::unique_ptr<KvScheduleModel> schedules;
    std::unique_ptr<AlarmConfigPage> page;
    kvalarmpage::Editions editions;
    bool email = true;
};
