/*
 * Passes each fuzz input as a device reply to the window's recHttpResp() and requires that the
 * chosen device stays current. The window, its device and the picture dialog are built once, on
 * the first call of either entry point, and serve all later inputs. Window state can therefore
 * carry over from one reply to the next. The environment hooks are replaced before the window is
 * created.
 */
#include "ai_scene_fuzz_entry.h"

#include "DeviceIteminfo.h"
#include "KvEquipmentModel.h"
#include "kvAIScene.h"
#include "kvAISceneEnv.h"
#include "kvSceneImageWidget.h"
#include "kv_fuzz_check.h"

#include <QApplication>
#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>

#include <memory>

namespace {

// The first input byte indexes this table modulo its length: byte 15 gives 15 % 14 = 1, type 90.
// Reordering or extending it changes what saved inputs mean.
constexpr int kTypes[] = {89, 90, 91, 92, 93, 94, 116, 117, 118, 119, 120, 121, 122, 268};
constexpr int kTypeCount = int(sizeof(kTypes) / sizeof(kTypes[0]));
constexpr int kStatusCount = 3;

// One usable device chosen in the window; messages and the busy indicator
// are no-ops.
struct Surroundings {
    Surroundings()
    {
        // Static because QApplication keeps references to argc and argv for its whole life.
        static int argc = 1;
        static char name[] = "kv_ai_scene_fuzzer";
        static char *argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) {
            if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                qputenv("QT_QPA_PLATFORM", "offscreen");
            new QApplication(argc, argv);
        }
        kvaiscene::Env &e = kvaiscene::env();
        // Reads the model when called, so it can be installed before the model exists.
        e.devices = [this] { return model.get(); };
        e.tree = [] { return nullptr; };
        e.startBusy = [](QWidget *, int) {};
        e.stopBusy = [] {};
        e.message = [](const QString &, bool) {};
        model = std::make_unique<KvEquipmentModel>();
        device = std::make_unique<DeviceIteminfo>();
        device->m_id = 12;
        device->m_name = QStringLiteral("scene");
        device->m_realProtocol = 0;
        device->m_supportCcScenario = true;
        device->m_connectStatus = 1;
        device->m_logined = true;
        device->m_loginResult = 0;
        model->addDeviceInfo(device.get(), false);
        // Widgets only once the application exists.
        dialog = std::make_unique<kvSceneImageWidget>();
        window = std::make_unique<kvAIScene>();
        // Makes the only device current, which the check after each reply relies on.
        window->OnSingleClicked(window->deviceList()->item(0));
        // No timed poll may run between inputs.
        window->pollTimer()->stop();
        window->getImageSlot(dialog.get());
        window->deleteImageSlot({QStringLiteral("a.png"), QStringLiteral("b.png")}, dialog.get());
    }
    std::unique_ptr<KvEquipmentModel> model;
    std::unique_ptr<DeviceIteminfo> device;
    std::unique_ptr<kvSceneImageWidget> dialog;
    std::unique_ptr<kvAIScene> window;
};

Surroundings &surroundings()
{
    static Surroundings *s = new Surroundings; // lives to the end of the process
    return *s;
}

} // namespace

void kvfuzz_ai_scene_init() { surroundings(); }

int kvfuzz_ai_scene(const std::uint8_t *data, std::size_t size)
{
    if (size < 2)
        return 0;
    Surroundings &s = surroundings();
    const QByteArray text(reinterpret_cast<const char *>(data + 2), int(size - 2));
    // Text that is not a JSON object becomes an empty object and is still dispatched.
    const QJsonObject reply = QJsonDocument::fromJson(text).object();
    s.window->recHttpResp(kTypes[data[0] % kTypeCount], reply, data[1] % kStatusCount);
    kvfuzz::require(s.window->currentDevice() == s.device.get(), "a reply never changes the current device");
    return 0;
}
