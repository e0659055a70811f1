/*
 * Gives the AI scene pages one place to reach the models, the busy indicator, messages, file
 * dialogs, the clock and the edition flags. The wrappers look in the shared Env for an installed
 * replacement at each call and otherwise take their default, so a replacement works from the next
 * call on. The edition flags follow the same pattern but keep their override in a slot of their
 * own, which resetEnv() does not clear.
 */
#include "kvAISceneEnv.h"

#include "KvAppSettings.h"
#include "KvEditionLook.h"
#include "KvLookEditions.h"
#include "KvFileDialog.h"
#include "Model_MsgHelper.h"
#include "Model_ServiceLocator.h"
#include "kvTreeModel.h"
#include "kvWaitingDialog.h"

namespace kvaiscene {

namespace {
constexpr int kMessageMs = 3000;
constexpr int kFileMessageKind = 3; // titled as a file message, the path a link
} // namespace

Env &env()
{
    static Env e;
    return e;
}

// Empties every member by assigning a fresh Env; references obtained from env() stay valid.
void resetEnv() { env() = Env(); }

KvEquipmentModel *devices() { return env().devices ? env().devices() : Model_ServiceLocator::getDevicesModel(); }

kvTreeModel *tree() { return env().tree ? env().tree() : Model_ServiceLocator::getGroupModel(); }

QList<kvChannelData *> channelsOf(quint64 deviceId)
{
    // A replacement answers alone, even with an empty list. Without one, a missing tree model
    // gives an empty list instead of a null access.
    if (env().channels)
        return env().channels(deviceId);
    kvTreeModel *model = tree();
    return model ? model->getChannelbyDevID(deviceId) : QList<kvChannelData *>();
}

void startBusy(QWidget *over, int seconds)
{
    if (env().startBusy) {
        env().startBusy(over, seconds);
        return;
    }
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->startWaitForDialg(over, seconds);
}

void stopBusy()
{
    if (env().stopBusy) {
        env().stopBusy();
        return;
    }
    if (kvWaitingDialog *wait = Model_ServiceLocator::getWaitingDialog())
        wait->stopWaitForDialg();
}

QObject *dayTicker()
{
    return env().dayTicker ? env().dayTicker() : nullptr;
}

QDateTime now()
{
    return env().now ? env().now() : QDateTime::currentDateTime();
}

void message(const QString &text, bool success)
{
    // Checked before the replacement is called, so that one never receives an empty text either.
    if (text.isEmpty())
        return;
    if (env().message) {
        env().message(text, success);
        return;
    }
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(text, success, 0, false, kMessageMs, true);
}

void fileMessage(const QString &path)
{
    if (env().fileMessage) {
        env().fileMessage(path);
        return;
    }
    // When only the plain message is replaced, the path goes there as a success text and the real
    // message helper is not touched.
    if (env().message) {
        env().message(path, true);
        return;
    }
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(path, true, kFileMessageKind, false, kMessageMs, true);
}

QString openFile(QWidget *parent, const QString &filter, const QString &folder)
{
    if (env().openFile)
        return env().openFile(parent, filter, folder);
    KvFileDialog dialog(parent);
    dialog.m_strFilter = filter;
    dialog.m_strDir = folder;
    dialog.m_fileMode = QFileDialog::ExistingFile;
    dialog.m_acceptMode = QFileDialog::AcceptOpen;
    dialog.showDialog();
    return dialog.m_strFile;
}

QString saveFile(const QString &filter)
{
    if (env().saveFile)
        return env().saveFile(filter);
    KvFileDialog dialog(nullptr);
    dialog.m_strFilter = filter;
    dialog.m_fileMode = QFileDialog::AnyFile;
    dialog.m_acceptMode = QFileDialog::AcceptSave;
    dialog.showDialog();
    return dialog.m_strFile;
}

Editions editions()
{
    if (const auto &o = kvEditionOverrideSlot<Editions>())
        return *o;
    // Some flags are named differently from their look: tan is set by Sand, vermilion by Flame and
    // red by Ruby. The two flags from the settings stay false when there is no settings instance.
    Editions e;
    e.coral = kvIsLook(KvLook::Coral);
    e.jade = kvIsLook(KvLook::Jade);
    e.slate = kvIsLook(KvLook::Slate);
    e.graphite = kvIsLook(KvLook::Graphite);
    e.gold = kvIsLook(KvLook::Gold);
    e.quarn = kvIsLook(KvLook::Quarn);
    e.violet = kvIsLook(KvLook::Violet);
    e.maroon = kvIsLook(KvLook::Maroon);
    e.tangerine = kvIsLook(KvLook::Tangerine);
    e.teal = kvIsLook(KvLook::Teal);
    e.tan = kvIsLook(KvLook::Sand);
    e.vermilion = kvIsLook(KvLook::Flame);
    e.red = kvIsLook(KvLook::Ruby);
    e.navy = kvIsLook(KvLook::Navy);
    if (const KvAppSettings *s = KvAppSettings::instance()) {
        e.layout64 = s->isLayout64Edition;
        e.quimbry = s->isQuimbry;
    }
    return e;
}

void setEditionsOverride(const Editions *editions)
{
    // The slot keeps a copy, so the caller's object may go away after the call.
    auto &slot = kvEditionOverrideSlot<Editions>();
    if (editions)
        slot = *editions;
    else
        slot.reset();
}

} // namespace kvaiscene
