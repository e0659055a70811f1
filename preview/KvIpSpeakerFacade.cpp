/*
 * Forwards each speaker and spoken-text call of the live view to one process-wide set of
 * functions, which setBackend replaces as a whole. Each function is tested before use, so an unset
 * one, like a null speaker, turns the call into a no-op or into a false, null or empty result. The
 * manager objects keep no state of their own here, so a call has an effect only once a back end is
 * installed.
 */
#include "KvIpSpeakerFacade.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "KvPreview.h"
#include "PreviewVideo.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Built on first use, so setBackend works whatever the order of static initialization.
KvIpSpeakerBackend &speakerBackend()
{
    static KvIpSpeakerBackend b;
    return b;
}
} // namespace

DeviceIteminfo *IPSpeakerManager::relatedSpeaker(kvChannelData *channel)
{
    const KvIpSpeakerBackend &b = speakerBackend();
    return channel && b.relatedSpeaker ? b.relatedSpeaker(channel) : nullptr;
}

// Created without a parent and never deleted here, so the pointer stays valid up to process exit.
// As a QObject it belongs to the thread that made the first call.
IPSpeakerManager *IPSpeakerManager::getIPSpeakerManager()
{
    static IPSpeakerManager *manager = new IPSpeakerManager;
    return manager;
}

void IPSpeakerManager::setBackend(KvIpSpeakerBackend backend) { speakerBackend() = std::move(backend); }

const KvIpSpeakerBackend &IPSpeakerManager::backend() { return speakerBackend(); }

bool IPSpeakerManager::startIntercom(DeviceIteminfo *speaker, qint64 channel, QString &error, QObject *receiver)
{
    const KvIpSpeakerBackend &b = speakerBackend();
    // The && chain stops at a null speaker or an unset function: the result is then false and
    // `error` keeps whatever the caller had in it.
    return speaker && b.startIntercom && b.startIntercom(speaker, channel, error, receiver);
}

void IPSpeakerManager::stopIntercom(DeviceIteminfo *speaker)
{
    if (speaker && speakerBackend().stopIntercom)
        speakerBackend().stopIntercom(speaker);
}

bool IPSpeakerManager::startPlayAudioFile(DeviceIteminfo *speaker, qint64 channel, QString &error, const QString &path,
                                          int plays, QObject *receiver)
{
    const KvIpSpeakerBackend &b = speakerBackend();
    return speaker && b.startPlayAudioFile && b.startPlayAudioFile(speaker, channel, error, path, plays, receiver);
}

void IPSpeakerManager::stopPlayAudioFile(DeviceIteminfo *speaker)
{
    if (speaker && speakerBackend().stopPlayAudioFile)
        speakerBackend().stopPlayAudioFile(speaker);
}

textToAudioFileManager *textToAudioFileManager::getTextToAudioFile()
{
    static textToAudioFileManager manager;
    return &manager;
}

QString textToAudioFileManager::textToAudioFile(const QString &text)
{
    return speakerBackend().textToAudioFile ? speakerBackend().textToAudioFile(text) : QString();
}

void textToAudioFileManager::textToAudioFile(const QString &text, QObject *context,
                                             std::function<void(const QString &)> done)
{
    // Without a context or a callback nothing is spoken and nothing is reported.
    if (!context || !done)
        return;
    if (speakerBackend().textToAudioFileLater)
        speakerBackend().textToAudioFileLater(text, context, std::move(done));
    else
        done(textToAudioFile(text));
}

void textToAudioFileManager::removeText(const QString &text)
{
    if (speakerBackend().removeText)
        speakerBackend().removeText(text);
}

void textToAudioFileManager::dropUnusedText(const QString &text)
{
    if (speakerBackend().dropUnusedText)
        speakerBackend().dropUnusedText(text);
}

bool IPSpeakerManager::alarmUsesText(const QString &text)
{
    // Without a back end the answer is false, the same as for a text that no alarm row names.
    return speakerBackend().existedAudioText && speakerBackend().existedAudioText(text);
}

void IPSpeakerManager::insertPlayTask(DeviceIteminfo *speaker, qint64 channel, const QString &path, int plays)
{
    if (speaker && speakerBackend().insertPlayTask)
        speakerBackend().insertPlayTask(speaker, channel, path, plays);
}

void IPSpeakerManager::insertSpokenPlayTask(DeviceIteminfo *speaker, qint64 channel, const QString &text, int plays)
{
    if (speaker && speakerBackend().insertSpokenPlayTask)
        speakerBackend().insertSpokenPlayTask(speaker, channel, text, plays);
}

void IPSpeakerManager::clearPlayTask(DeviceIteminfo *speaker, const QList<qint64> &channels)
{
    if (speaker && speakerBackend().clearPlayTask)
        speakerBackend().clearPlayTask(speaker, channels);
}

bool IPSpeakerManager::querySpeakerOccupancyStatus(DeviceIteminfo *speaker, qint64 channel, int models) const
{
    const KvIpSpeakerBackend &b = speakerBackend();
    return speaker && b.querySpeakerOccupancyStatus && b.querySpeakerOccupancyStatus(speaker, channel, models);
}
