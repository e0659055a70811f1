#include "KvIpSpeakerLiveView.h"

#include "IPSpeakerManager.h"
#include "KvIpSpeakerFacade.h"
#include "textToAudioFileManager.h"

#include <QPointer>

namespace kvspeaker {

namespace {
QPointer<IPSpeakerManager> &installed()
{
    static QPointer<IPSpeakerManager> m;
    return m;
}

// The installed manager, else the shared one made on first use (the device
// model exists by then); its reports reach the live windows through the
// facade's signal.
IPSpeakerManager *manager()
{
    IPSpeakerManager *real = installed() ? installed().data() : IPSpeakerManager::getIPSpeakerManager();
    QObject::connect(real, &IPSpeakerManager::ipSpeakerStatusSig, ::IPSpeakerManager::getIPSpeakerManager(),
                     &::IPSpeakerManager::ipSpeakerStatusSig, Qt::UniqueConnection);
    return real;
}
} // namespace

void installLiveViewSpeakers(IPSpeakerManager *given)
{
    installed() = given;
    KvIpSpeakerBackend b = ::IPSpeakerManager::backend();
    b.startIntercom = [](DeviceIteminfo *speaker, qint64 id, QString &error, QObject *receiver) {
        return manager()->startIntercom(speaker, id, error, receiver);
    };
    b.stopIntercom = [](DeviceIteminfo *speaker) { manager()->stopIntercom(speaker); };
    b.startPlayAudioFile = [](DeviceIteminfo *speaker, qint64 id, QString &error, const QString &path, int count,
                              QObject *receiver) {
        return manager()->startPlayAudioFile(speaker, id, error, path, count, receiver);
    };
    b.stopPlayAudioFile = [](DeviceIteminfo *speaker) { manager()->stopPlayAudioFile(speaker); };
    b.textToAudioFile = [](const QString &text) {
        return textToAudioFileManager::getTextToAudioFile()->textToAudioFile(text);
    };
    b.textToAudioFileLater = [](const QString &text, QObject *context, std::function<void(const QString &)> done) {
        textToAudioFileManager::getTextToAudioFile()->textToAudioFile(text, context, std::move(done));
    };
    // Giving a file back never makes the manager: without it there is none.
    b.removeText = [](const QString &text) {
        if (textToAudioFileManager *speech = textToAudioFileManager::instance())
            speech->removeText(text);
    };
    b.dropUnusedText = [](const QString &text) {
        if (textToAudioFileManager *speech = textToAudioFileManager::instance())
            speech->dropUnusedText(text);
    };
    b.insertPlayTask = [](DeviceIteminfo *speaker, qint64 id, const QString &path, int count) {
        manager()->insertPlayTask(speaker, id, path, count);
    };
    b.insertSpokenPlayTask = [](DeviceIteminfo *speaker, qint64 id, const QString &text, int count) {
        manager()->insertSpokenPlayTask(speaker, id, text, count);
    };
    b.clearPlayTask = [](DeviceIteminfo *speaker, const QList<qint64> &ids) { manager()->clearPlayTask(speaker, ids); };
    b.querySpeakerOccupancyStatus = [](DeviceIteminfo *speaker, qint64 id, int models) {
        return manager()->querySpeakerOccupancyStatus(speaker, id, IPSpeaker_playModels(models));
    };
    ::IPSpeakerManager::setBackend(b);
    // The alarm rows' texts keep their files for the next alarm.
    textToAudioFileManager::setKeptTexts([](const QString &text) { return ::IPSpeakerManager::alarmUsesText(text); });
}

} // namespace kvspeaker
