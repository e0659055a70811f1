/*
 * Turns a firmware answer, received as JSON over one of two routes, into a plain UpgradeNotice
 * that says what to do with the upgrade button and which texts to show. Both notice functions
 * store the answer in the record before they decide anything, so the record is updated even when
 * nothing is shown. The record's checkStatus steers the result: an automatic check can stay
 * silent, while one started by the operator also reports that nothing new was found.
 */
#include "KvUpgradeNotice.h"

namespace kvshell {

namespace {
enum TextId {
    kNoNewFileText = 533, kNoNewFirmwareText = 553, kModelText = 554, kOldVersionText = 555, kNewVersionText = 556,
    kNewFileText = 557, kNewVersionUnknownText = 2470, kNoNewFirmwareTolvaText = 2681,
};
} // namespace

UpgradeNotice httpUpgradeNotice(const QJsonObject &info, bool popup, UpgradeRecord &record, bool miradOrTolva,
                                bool tolva, const QString &languageCode, const TextById &text)
{
    UpgradeNotice n;
    const QString oldVersion = info.value(QStringLiteral("OldVersion")).toString();
    const QString newVersion = info.value(QStringLiteral("NewVersion")).toString();
    const QString model = info.value(QStringLiteral("model")).toString();
    const QString message = info.value(QStringLiteral("message")).toString();
    const bool hasNew = info.value(QStringLiteral("has_new_firmware")).toBool(false);
    const QJsonObject notes = info.value(QStringLiteral("lang_strs")).toObject();
    record.lastData = info;
    record.newData = false;
    record.httpInfo = true;
    // With a version missing and no new-firmware flag there is nothing to compare; setButton stays
    // false, so the button is left as it is.
    if ((oldVersion.isEmpty() || newVersion.isEmpty()) && !hasNew)
        return n;
    const bool differs = oldVersion != newVersion || hasNew;
    n.setButton = true;
    if (record.checkStatus == 1) {
        n.buttonOn = differs;
        // An automatic check from "1.0" to "1.1" with popup false and miradOrTolva false lights
        // the button and returns without a notice.
        if (!popup && (!differs || !miradOrTolva))
            return n;
    } else {
        n.buttonOn = false;
    }
    n.show = true;
    if (differs && notes.isEmpty()) {
        n.labels = true;
        const QString trimmed = model.trimmed();
        n.model = trimmed.isEmpty() ? QString() : text(kModelText).arg(trimmed);
        n.oldVersion = oldVersion.isEmpty() ? QString() : text(kOldVersionText).arg(oldVersion);
        n.newVersion = newVersion.isEmpty() ? text(kNewVersionUnknownText) : text(kNewVersionText).arg(newVersion);
        n.message = message;
    } else if (differs) {
        n.labels = true;
        n.newVersion = notes.value(languageCode).toString();
        // Notes without an entry for the current language fall back to the "ENU" entry.
        if (n.newVersion.isEmpty())
            n.newVersion = notes.value(QStringLiteral("ENU")).toString();
    } else {
        n.info = text(tolva ? kNoNewFirmwareTolvaText : kNoNewFirmwareText);
    }
    // Needs both signs: a new-firmware flag with equal versions shows the offer but does not mark
    // it.
    n.markOnDecline = oldVersion != newVersion && hasNew;
    return n;
}

// A matching answer without the number gives 0, so callers must treat both 0 and -1 as no new
// file.
int analysisData(const QJsonObject &info)
{
    if (info.value(QStringLiteral("msgType")).toString() != QLatin1String("getFtpUpgradeInfo"))
        return -1;
    return info.value(QStringLiteral("data")).toObject().value(QStringLiteral("NewFtpUpgradeFile")).toInt();
}

UpgradeNotice ftpUpgradeNotice(const QJsonObject &info, UpgradeRecord &record, bool miradOrTolva,
                               const TextById &text)
{
    UpgradeNotice n;
    const int file = analysisData(info);
    record.lastData = info;
    record.newData = false;
    record.httpInfo = false;
    const bool automatic = record.checkStatus == 1;
    if (file != 0 && file != -1) {
        n.setButton = true;
        n.buttonOn = automatic;
        if (automatic && !miradOrTolva)
            return n;
        n.show = true;
        n.ftp = true;
        n.labels = true;
        n.model = text(kNewFileText);
        return n;
    }
    // Nothing new on an automatic check: no notice, and the button keeps its picture.
    if (automatic)
        return n;
    n.show = true;
    n.info = text(kNoNewFileText);
    return n;
}

} // namespace kvshell
