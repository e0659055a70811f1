#include "kvFaceSideDialogs.h"

#include "CXmlLanguage.h"
#include "DeviceIteminfo.h"
#include "Dialog_Base.h"
#include "KvDialogRunner.h"
#include "KvLicensePlateInfo.h"
#include "TimeList.h"
#include "Widget_VoicePrompts.h"
#include "kvAlarmOutWidget.h"
#include "FaceOperateObj.h"
#include "kvFaceRules.h"
#include "KvRepeatSelSnapedFacePicDialog.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace kvfaces {

int runFramed(QWidget *content, const QString &title, QWidget *parent)
{
    Dialog_Base frame(content, title, parent, true, 0);
    return kvwidgets::runDialog(&frame);
}

namespace {

// The frame activated (and, when centred, moved to the middle of the primary
// screen) and raised before its modal run, so it never waits unseen.
int runActivated(QWidget *content, const QString &title, QWidget *parent, bool centred)
{
    Dialog_Base frame(content, title, parent, true, 0);
    frame.activateWindow();
    if (centred) {
        if (QScreen *screen = QGuiApplication::primaryScreen())
            frame.move(screen->availableGeometry().center() - frame.rect().center());
    }
    frame.raise();
    return kvwidgets::runDialog(&frame);
}

} // namespace

int runFramedRaised(QWidget *content, const QString &title, QWidget *parent)
{
    return runActivated(content, title, parent, false);
}

bool runChannelAlarm(QWidget *parent, DeviceIteminfo *dev, const QJsonArray &fallback, QJsonArray &bytes)
{
    if (!dev)
        return false;
    const QStringList names = dev->getChannelListString();
    const QJsonArray current = bytes.isEmpty() ? fallback : bytes;
    QStringList checked;
    for (int channel : alarmChannels(current))
        checked << dev->getBoardChName(channel);
    auto *selector = new kvAlarmOutWidget(names, checked, false, nullptr);
    QPointer<kvAlarmOutWidget> guard(selector);
    Dialog_Base frame(selector, LoadStringFromID(1425), parent, true, 0);
    if (kvwidgets::runDialog(&frame) != ResultConfirmed || !guard)
        return false;
    bytes = mergeAlarmBytes(bytes, guard->getValueSelectedItems(), names.size());
    return true;
}

int runSnapshotPicker(QWidget *parent, DeviceIteminfo *dev, bool single, QList<QJsonObject> &chosen)
{
    FaceOperateObj::s_EngineType = 1;
    auto *picker = new KvRepeatSelSnapedFacePicDialog(dev, nullptr);
    if (single)
        picker->m_nSelMode = 1;
    picker->hideChk(false);
    QPointer<KvRepeatSelSnapedFacePicDialog> guard(picker);
    QObject::connect(picker, &Widget_DialogBase::doneRequest, [&chosen, guard](ResultType r, QObject *) {
        if (r == ResultAccepted && guard)
            guard->getSelPic(chosen);
    });
    // The picker opens as its other openers open it: activated, in the middle
    // of the primary screen, raised. It goes with its frame, which gives back
    // the engine flag it found, before the flag is reset.
    const int result = runActivated(picker, LoadStringFromID(610), parent, true);
    FaceOperateObj::s_EngineType = 0;
    return result;
}

bool runVoicePrompts(QWidget *parent, DeviceIteminfo *dev, VoicePrompts &prompts,
                     const std::function<void(Widget_VoicePrompts *)> &attach)
{
    if (!dev)
        return false;
    _LICENSEPLATEINFO record;
    record.pDevice = dev;
    record.VoicePromptsTm = prompts.tm;
    record.VoicePromptsChn = prompts.chn;
    record.VoicePromptsSel = prompts.sel;
    auto *editor = new Widget_VoicePrompts(&record, 1, nullptr);
    if (attach)
        attach(editor);
    Dialog_Base frame(editor, LoadStringFromID(2233), parent, true, 0);
    if (kvwidgets::runDialog(&frame) != ResultAccepted)
        return false;
    prompts.tm = record.VoicePromptsTm;
    prompts.chn = record.VoicePromptsChn;
    prompts.sel = record.VoicePromptsSel;
    return true;
}

} // namespace kvfaces
