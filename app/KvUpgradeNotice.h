#pragma once
#include <QJsonObject>
#include <QString>
#include <functional>

namespace kvshell {

// What the title bar keeps of the direct-login device's firmware checks.
struct UpgradeRecord {
    int checkStatus = 0; // 1 automatic check, 2 started by the operator
    QJsonObject lastData;
    bool newData = false;
    bool httpInfo = false;
};

// The outcome of one firmware answer: the upgrade button's picture and the
// notice to show, with its texts already resolved.
struct UpgradeNotice {
    bool setButton = false;
    bool buttonOn = false;
    bool show = false;
    bool ftp = false;       // the notice's FTP flag
    bool labels = false;    // four lines (SetLabel) rather than one text (SetInfo)
    QString model;
    QString oldVersion;
    QString newVersion;
    QString message;
    QString info;
    // When the operator declines the notice (-1): keep the offer marked.
    bool markOnDecline = false;
};

using TextById = std::function<QString(int)>;

// HTTP upgrade information ("OldVersion", "NewVersion", "model", "message",
// "has_new_firmware", "lang_strs"); updates the record.
UpgradeNotice httpUpgradeNotice(const QJsonObject &info, bool popup, UpgradeRecord &record, bool miradOrTolva,
                                bool tolva, const QString &languageCode, const TextById &text);
// The new-file number of an FTP answer; -1 when it is not one.
int analysisData(const QJsonObject &info);
UpgradeNotice ftpUpgradeNotice(const QJsonObject &info, UpgradeRecord &record, bool miradOrTolva,
                               const TextById &text);

} // namespace kvshell
