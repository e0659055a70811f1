#include "KvAlarmPageEnv.h"

#include "DeviceIteminfo.h"
#include "KvAppSettingItem.h"
#include "KvAlarmSchemes.h"
#include "KvAppSettings.h"
#include "KvEMailManager.h"
#include "KvEquipmentModel.h"
#include "Model_ServiceLocator.h"
#include "kvChannelAlarm.h"
#include "kvTreeModel.h"
#include "CXmlLanguage.h"
#include "ResFun.h"

#include <QAction>
#include <QLineEdit>

#include <QSettings>

namespace kvalarmpage {

namespace {
Env s_env;

Editions defaultEditions()
{
    Editions e;
    if (const KvAppSettings *s = KvAppSettings::instance()) {
        e.tolva = s->isTolva;
        e.denvar = s->isDenvar;
        e.quarn = s->isQuarn;
        e.vexlor = s->isVexlor;
        e.ipSpeakers = s->ipSpeakerEnabled;
        e.pngImages = s->pngImageEdition;
    }
    const KvAlarmSchemes schemes = KvAlarmSchemes::fromSettings();
    e.silver = schemes.silver;
    e.graphite = schemes.graphite;
    e.charcoal = schemes.charcoal;
    e.orange = schemes.orange;
    e.dark = schemes.dark;
    return e;
}
} // namespace

Env &env() { return s_env; }
void resetEnv() { s_env = Env(); }

KvEquipmentModel *devices()
{
    return s_env.devices ? s_env.devices() : Model_ServiceLocator::getDevicesModel();
}

kvTreeModel *tree()
{
    if (s_env.tree)
        return s_env.tree();
    if (kvTreeModel *m = kvTreeModel::getGroupModel())
        return m;
    return Model_ServiceLocator::getGroupModel();
}

kvChannelAlarm *channelAlarm()
{
    if (s_env.channelAlarm)
        return s_env.channelAlarm();
    return dynamic_cast<kvChannelAlarm *>(Model_ServiceLocator::getChannelAlarmService());
}

KvScheduleModel *schedules()
{
    return s_env.schedules ? s_env.schedules() : Model_ServiceLocator::getAlarmScheduleModel();
}

Editions editions() { return s_env.editions ? s_env.editions() : defaultEditions(); }

QMap<quint64, DeviceIteminfo *> deviceMap()
{
    QMap<quint64, DeviceIteminfo *> map;
    for (DeviceIteminfo *d : deviceList())
        map.insert(d->deviceId(), d);
    return map;
}

QList<DeviceIteminfo *> deviceList()
{
    QList<DeviceIteminfo *> list;
    if (KvEquipmentModel *m = devices()) {
        for (DeviceIteminfo *d : m->devices()) {
            if (d)
                list << d;
        }
    }
    return list;
}

QAction *addSearchAction(QLineEdit *edit, bool placeholder)
{
    constexpr int kSearchText = 475;
    if (placeholder) {
        edit->setPlaceholderText(LoadStringFromID(kSearchText));
        edit->setClearButtonEnabled(true);
    }
    auto *action = new QAction(QIcon(ResFun::GetPngResUrlByName(QStringLiteral("preview/Zoom"))), QString(), edit);
    edit->addAction(action, QLineEdit::TrailingPosition);
    return action;
}

} // namespace kvalarmpage
