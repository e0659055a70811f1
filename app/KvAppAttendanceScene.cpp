#include "KvAppAttendanceScene.h"

#include "KvAppLocalRecording.h"
#include "KvShellServices.h"
#include "KvWindBase.h"
#include "MainWindow.h"
#include "kvAISceneAttendance.h"
#include "kvAISceneEnv.h"
#include "DeviceIteminfo.h"
#include "kvDiskWorkThreadWrap.h"
#include "kvLocalDiskMng.h"

namespace kvappattendancescene {

void install()
{
    // The disk worker reports the change of day.
    kvaiscene::env().dayTicker = []() -> QObject * {
        kvLocalDiskMng *disks = kvapplocalrec::disks();
        return disks ? disks->worker() : nullptr;
    };
    KvShellServices::instance()->registerPage(kvAISceneAttendance::kPageNumber, [](QWidget *parent) -> QWidget * {
        auto *page = new kvAISceneAttendance(parent);
        if (auto *main = qobject_cast<MainWindow *>(parent)) {
            QObject::connect(page, &kvAISceneAttendance::toSearchWidget, main, &MainWindow::quickOpenAISearch,
                             Qt::UniqueConnection);
            QObject::connect(page, &kvAISceneAttendance::toSetupWidget, main, &MainWindow::quickOpenAIConfig,
                             Qt::UniqueConnection);
        }
        if (auto *window = qobject_cast<KvWindBase *>(parent)) {
            QObject::connect(window, &KvWindBase::windowBaseMove, page, &kvAISceneAttendance::windowBaseMoveRes,
                             Qt::UniqueConnection);
        }
        return page;
    });
}

} // namespace kvappattendancescene
