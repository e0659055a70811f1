#pragma once
// What the alarm configuration page and its models read of the rest of the
// client: the device model, the device tree, the channel alarm service, the
// schedule list, the edition flags and whether the page is in front. By
// default from the service registry and the settings; tests and the shell
// replace single entries.
#include <QList>
#include <QMap>

#include <functional>

class DeviceIteminfo;
class KvEquipmentModel;
class KvScheduleModel;
class QAction;
class QLineEdit;
class QWidget;
class kvChannelAlarm;
class kvTreeModel;

namespace kvalarmpage {

struct Editions {
    bool tolva = false;
    bool denvar = false;
    bool quarn = false;
    bool vexlor = false;
    bool silver = false;    // face and plate alarms are no AI types
    bool graphite = false;
    bool charcoal = false;
    bool orange = false;
    bool dark = false;
    bool pngImages = false;
    bool ipSpeakers = false;
};

// Where the main window stands for a page.
enum class FrontState { NoMainWindow, PageInFront, OtherInFront };

struct Env {
    std::function<KvEquipmentModel *()> devices;
    std::function<kvTreeModel *()> tree;
    std::function<kvChannelAlarm *()> channelAlarm;
    std::function<KvScheduleModel *()> schedules;
    std::function<Editions()> editions;
    std::function<bool()> emailSupported;
    std::function<unsigned()> languageCurrent;
    std::function<int()> loginType;
    std::function<FrontState(const QWidget *page)> frontState;
};

// The installed entries, each falling back to the default when empty.
Env &env();
void resetEnv();

KvEquipmentModel *devices();
kvTreeModel *tree();
kvChannelAlarm *channelAlarm();
KvScheduleModel *schedules();
Editions editions();

// The device model's devices by ascending identifier, and in list order.
QMap<quint64, DeviceIteminfo *> deviceMap();
QList<DeviceIteminfo *> deviceList();

// Gives a filter field the magnifier action at its trailing end, whose
// trigger runs the same filter as a text change; with placeholder also the
// search placeholder and the clear button.
QAction *addSearchAction(QLineEdit *edit, bool placeholder);

} // namespace kvalarmpage
