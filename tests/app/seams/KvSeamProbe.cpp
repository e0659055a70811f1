// The seam probe: loaded into the built client (LD_PRELOAD) by the start-up
// seam test. When KV_SEAM_REPORT names a file, it waits until the main
// window is first shown (main has run every installer by then), writes one
// line per seam of the client, "seam<TAB>what it is now", and ends the
// client:
//   a virtual function of an installed hooks object: "base" while it is the
//   class's own default, else "override <the installed class>";
//   a function member: "empty", or the demangled type of the installed
//   function (a lambda names the function it was written in).
// startup_seams_check.py compares the lines with the defaults it reads in
// the sources. With KV_SEAM_FISHEYE naming a folder, the probe then releases
// a fisheye renderer (as a live window does when it closes) with the
// player's cache folder there, and adds the notice the client shows within
// KV_SEAM_NOTICE_MS as a last line "fisheye notice<TAB>text" (empty when it
// showed none) before it ends the client. With KV_SEAM_CLOSE set, the probe
// instead closes the main window at once, as a window manager's close
// reaches it, and answers the confirmation with its OK button, as the
// operator does; the client then has to end by itself.
#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "FaceOperateObj.h"
#include "KvAlarmLinkageEnv.h"
#include "KvAlarmPageEnv.h"
#include "KvAppSettings.h"
#include "KvDeviceHooks.h"
#include "KvEmapTable.h"
#include "KvEquipmentModelEnv.h"
#include "KvFaceAlarmReport.h"
#include "KvGlSurface.h"
#include "KvPlayer.h"
#include "Model_MsgHelper.h"
#include "PreViewFaceListItem.h"
#include "kvAISceneEnv.h"
#include "kvFacesEnv.h"
#include "kvPicSelwidget.h"
#include "kvTreeEnv.h"
#include "customlayout/kvcustomcutwidget.h"
#include "textToAudioFileManager.h"
#include "render/AppleRender.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QWidget>

#include <cxxabi.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <typeinfo>
#include <vector>

namespace {

// OK of the confirmation box.
constexpr int kOkText = 312;

QString demangled(const char *name)
{
    int status = 0;
    std::unique_ptr<char, void (*)(void *)> text(abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
    return QString::fromLatin1(status == 0 && text ? text.get() : name);
}

// The vtable slot of a virtual function, from its member pointer (the
// Itanium C++ ABI: an odd pointer is one plus the slot's byte offset).
template <class M>
std::ptrdiff_t slotOf(M member)
{
    struct Parts {
        std::uintptr_t ptr;
        std::ptrdiff_t adj;
    } parts;
    static_assert(sizeof(member) == sizeof(parts), "an Itanium member function pointer");
    std::memcpy(&parts, &member, sizeof parts);
    return (parts.ptr & 1) ? std::ptrdiff_t((parts.ptr - 1) / sizeof(void *)) : -1;
}

void *const *vtableOf(const void *object) { return *static_cast<void *const *const *>(object); }

// Whether the installed object still runs the class's own function: the
// same entry in the slot as a plain object of the class (made here, so each
// of its functions is the class's own).
template <class Base, class M>
QString virtualState(const Base *installed, const Base &plain, M member)
{
    if (!installed)
        return QStringLiteral("missing");
    const std::ptrdiff_t slot = slotOf(member);
    if (slot < 0)
        return QStringLiteral("not virtual");
    if (vtableOf(installed)[slot] == vtableOf(&plain)[slot])
        return QStringLiteral("base");
    return QStringLiteral("override ") + demangled(typeid(*installed).name());
}

template <class F>
QString functionState(const std::function<F> &f)
{
    return f ? demangled(f.target_type().name()) : QStringLiteral("empty");
}

void report(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return;
    QTextStream out(&file);
    auto line = [&](const char *seam, const QString &what) { out << seam << '\t' << what << '\n'; };

    {
        const KvDeviceHooks plain;
        const KvDeviceHooks *h = DeviceIteminfo::hooks();
#define KV_DEVICE_HOOK(name) line("KvDeviceHooks::" #name, virtualState(h, plain, &KvDeviceHooks::name))
        KV_DEVICE_HOOK(updateChStates);
        KV_DEVICE_HOOK(updateChStatesForRealDev);
        KV_DEVICE_HOOK(refreshTreemodel);
        KV_DEVICE_HOOK(updateGrpIconStatusForDev);
        KV_DEVICE_HOOK(openPreviewForChLogin);
        KV_DEVICE_HOOK(addChannel);
        KV_DEVICE_HOOK(setGroupHttpApiMark);
        KV_DEVICE_HOOK(setGroupSingleCamera);
        KV_DEVICE_HOOK(insertJsonAlarmData);
        KV_DEVICE_HOOK(videoLossRsp);
        KV_DEVICE_HOOK(processDelRealDev);
        KV_DEVICE_HOOK(hasAlarmDialog);
        KV_DEVICE_HOOK(addUrgentAlarm);
        KV_DEVICE_HOOK(addAlarmLog);
        KV_DEVICE_HOOK(addAlarmConfig);
        KV_DEVICE_HOOK(initAlarmHandling);
        KV_DEVICE_HOOK(createFaceOperate);
        KV_DEVICE_HOOK(sharedFaceOperate);
        KV_DEVICE_HOOK(picOperate);
        KV_DEVICE_HOOK(getGroupInfo);
        KV_DEVICE_HOOK(getLicensePlateGroup);
        KV_DEVICE_HOOK(parseFaceAlarmData);
        KV_DEVICE_HOOK(analysisSwitchAlarmEvent);
        KV_DEVICE_HOOK(refreshRemotePlaybackMonth);
        KV_DEVICE_HOOK(openRemoteConfig);
        KV_DEVICE_HOOK(startRemoteSettingPage);
        KV_DEVICE_HOOK(offersWindow);
        KV_DEVICE_HOOK(openWindow);
        KV_DEVICE_HOOK(p2pHelperWatcher);
#undef KV_DEVICE_HOOK
    }
    {
        const KvEquipmentModelEnv plain;
        const KvEquipmentModelEnv *e = &KvEquipmentModelEnv::get();
#define KV_MODEL_ENV(name) line("KvEquipmentModelEnv::" #name, virtualState(e, plain, &KvEquipmentModelEnv::name))
        KV_MODEL_ENV(AddDeviceOperation);
        KV_MODEL_ENV(ModifyDeviceOperation);
        KV_MODEL_ENV(DelDeviceOperation);
        KV_MODEL_ENV(ClearDevice);
        KV_MODEL_ENV(deleteAlarmDevice);
        KV_MODEL_ENV(removeAlarmDev);
#undef KV_MODEL_ENV
    }
    {
        const KvAlarmLinkageEnv plain;
        const KvAlarmLinkageEnv *e = KvAlarmLinkageEnv::get();
#define KV_LINKAGE_ENV(name) line("KvAlarmLinkageEnv::" #name, virtualState(e, plain, &KvAlarmLinkageEnv::name))
        KV_LINKAGE_ENV(playOnSpeaker);
        KV_LINKAGE_ENV(markLiveWindows);
        KV_LINKAGE_ENV(startRecord);
        KV_LINKAGE_ENV(capturePath);
        KV_LINKAGE_ENV(queueCapture);
        KV_LINKAGE_ENV(discardCaptures);
        KV_LINKAGE_ENV(discardAllCaptures);
        KV_LINKAGE_ENV(requestDownload);
        KV_LINKAGE_ENV(endRecord);
#undef KV_LINKAGE_ENV
    }
    {
        const kvTreeEnv plain;
        const kvTreeEnv *e = kvTreeEnv::instance();
#define KV_TREE_ENV(name) line("kvTreeEnv::" #name, virtualState(e, plain, &kvTreeEnv::name))
        KV_TREE_ENV(deviceById);
        KV_TREE_ENV(deviceByGroupId);
        KV_TREE_ENV(devices);
        KV_TREE_ENV(loginMode);
        KV_TREE_ENV(deviceId);
        KV_TREE_ENV(deviceGroupId);
        KV_TREE_ENV(setDeviceGroupId);
        KV_TREE_ENV(deviceName);
        KV_TREE_ENV(deviceType);
        KV_TREE_ENV(channelCount);
        KV_TREE_ENV(analogChannelCount);
        KV_TREE_ENV(isOnlineDev);
        KV_TREE_ENV(isP2pLogin);
        KV_TREE_ENV(loginStatusText);
        KV_TREE_ENV(nameMax);
        KV_TREE_ENV(paramWrap);
        KV_TREE_ENV(deviceObject);
        KV_TREE_ENV(realProtocol);
        KV_TREE_ENV(abilities);
        KV_TREE_ENV(faceLibraries);
        KV_TREE_ENV(hasOpenStream);
        KV_TREE_ENV(releaseChannel);
        KV_TREE_ENV(renameOnDevice);
        KV_TREE_ENV(addImportedDevice);
        KV_TREE_ENV(sortDevices);
        KV_TREE_ENV(startStaggeredLogin);
        KV_TREE_ENV(insertDeviceRow);
        KV_TREE_ENV(dropDeviceTableChannel);
        KV_TREE_ENV(localRecordRight);
        KV_TREE_ENV(playbackRight);
        KV_TREE_ENV(addAlarmConfigRows);
        KV_TREE_ENV(relatedSpeaker);
#undef KV_TREE_ENV
    }
    line("kvlivefaces::Env::openPlayback", functionState(kvlivefaces::env().openPlayback));
    line("FaceOperateObj::Env::logEntry", functionState(FaceOperateObj::env().logEntry));
    line("FaceOperateObj::Env::linkageEdition", functionState(FaceOperateObj::env().linkageEdition));
    line("FaceOperateObj::Env::linkage", functionState(FaceOperateObj::env().linkage));
    line("kvfaces::Env::topWindow", functionState(kvfaces::env().topWindow));
    line("kvPicSelwidget::ExtraFaceHooks::pickSnapped", functionState(kvPicSelwidget::extraFaceHooks().pickSnapped));
    line("kvaiscene::Env::dayTicker", functionState(kvaiscene::env().dayTicker));
    line("kvalarmpage::Env::languageCurrent", functionState(kvalarmpage::env().languageCurrent));
    line("KvFaceAlarmReport::Hooks::isMainWindow", functionState(KvFaceAlarmReport::hooks().isMainWindow));
    line("KvFaceAlarmReport::Hooks::bindTitleBar", functionState(KvFaceAlarmReport::hooks().bindTitleBar));
    // Not a seam: the C library's decimal sign once main has set up the
    // process, whatever locale the client was started in.
    line("decimal point", QString::fromLatin1(std::localeconv()->decimal_point));
    // Not seams either: the folders of the files that go with the settings,
    // as their readers name them in the running client.
    line("configuration folder", KvAppSettings::configFolder());
    line("e-map folder", KvEmapTable::emapFolder());
    line("layout file", kvcustomcutwidget::screenFilePath());
    line("spoken texts folder", kvspeaker::textToAudioFileManager::getTextToAudioFile()->folder());
    out.flush();
}

// A fisheye renderer of the client's player shown one grey picture and
// released, with the player's cache folder at `folder`: the release stores
// the window's fisheye attributes there. False without a GL surface.
bool releaseFisheyeRenderer(const QString &folder)
{
    const QByteArray name = QFile::encodeName(folder);
    KvPlayInitMoreInfoParam more{};
    more.cache_folder = name.constData();
    KvPlayInitMoreInfo(&more);
    constexpr int kSide = 64;
    auto surface = kv::createOffscreenGlSurface(kSide, kSide);
    if (!surface)
        return false;
    auto render = std::make_unique<CAppleRender>(nullptr, false, std::move(surface));
    render->setDeviceKey("probe", 1);
    render->FishSetMode(0);
    std::vector<uint8_t> y(kSide * kSide, 128);
    std::vector<uint8_t> uv(kSide * kSide / 4, 128);
    kv::VideoPicture picture;
    picture.width = kSide;
    picture.height = kSide;
    picture.y = y.data();
    picture.u = uv.data();
    picture.v = uv.data();
    picture.stride_y = kSide;
    picture.stride_uv = kSide / 2;
    render->update(picture);
    render.reset();
    return true;
}

void appendLine(const QString &path, const char *what, const QString &value)
{
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(QByteArray(what) + '\t' + value.toUtf8().replace('\n', "\\n") + '\n');
}

// The text of the notice the client shows, once it shows one.
QString shownNotice()
{
    Model_MsgHelper *m = Msg();
    if (!m || !m->popup() || !m->popup()->isVisible() || !m->popup()->textLabel())
        return QString();
    return m->popup()->textLabel()->text();
}

void reportFisheyeNotice(const QString &path, const QString &folder)
{
    if (!releaseFisheyeRenderer(folder)) {
        appendLine(path, "fisheye notice", QStringLiteral("(no GL surface)"));
        ::_exit(0);
    }
    const int waitMs = qEnvironmentVariableIntValue("KV_SEAM_NOTICE_MS");
    auto *poll = new QTimer(qApp);
    auto *since = new QElapsedTimer;
    since->start();
    QObject::connect(poll, &QTimer::timeout, qApp, [path, poll, since, waitMs] {
        const QString text = shownNotice();
        if (text.isEmpty() && since->elapsed() < waitMs)
            return;
        poll->stop();
        appendLine(path, "fisheye notice", text);
        ::_exit(0);
    });
    poll->start(20);
}

// The confirmation the close asks, answered with OK once it shows.
void closeAsOperator(QWidget *mainWindow)
{
    auto *answer = new QTimer(qApp);
    QObject::connect(answer, &QTimer::timeout, qApp, [answer] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            const QList<QWidget *> inside = top->findChildren<QWidget *>();
            if (!top->isVisible() || std::none_of(inside.cbegin(), inside.cend(), [](const QWidget *w) {
                    return w->inherits("Widget_ConfirmBox");
                }))
                continue;
            for (QPushButton *button : top->findChildren<QPushButton *>()) {
                if (button->isVisible() && button->text() == LoadStringFromID(kOkText)) {
                    answer->stop();
                    button->click();
                    return;
                }
            }
        }
    });
    answer->start(20);
    mainWindow->close();
}

// Waits for the main window's first show; the installers have run then.
class MainWindowWatch : public QObject {
public:
    explicit MainWindowWatch(QString path) : m_path(std::move(path)) {}

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && !m_seen && watched->isWidgetType()
            && watched->inherits("MainWindow")) {
            m_seen = true;
            QPointer<QWidget> mainWindow = static_cast<QWidget *>(watched);
            QTimer::singleShot(0, qApp, [path = m_path, mainWindow] {
                report(path);
                if (qEnvironmentVariableIsSet("KV_SEAM_CLOSE") && mainWindow)
                    return closeAsOperator(mainWindow);
                const QString fisheye = qEnvironmentVariable("KV_SEAM_FISHEYE");
                if (!fisheye.isEmpty())
                    return reportFisheyeNotice(path, fisheye);
                // The test needs nothing more of this client.
                ::_exit(0);
            });
        }
        return false;
    }

private:
    QString m_path;
    bool m_seen = false;
};

void installProbe()
{
    const QString path = qEnvironmentVariable("KV_SEAM_REPORT");
    // Processes the client starts load nothing of this.
    qunsetenv("LD_PRELOAD");
    if (path.isEmpty())
        return;
    qApp->installEventFilter(new MainWindowWatch(path));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)
