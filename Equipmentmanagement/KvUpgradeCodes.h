#pragma once
// Results of one firmware upgrade attempt, common to every upgrader, and the
// mapping of the devices' "error_code" texts and the SDK's status codes onto
// them.
#include <QMetaType>
#include <QString>

namespace kvupgrade {

enum UpgradeStatusCode {
    ConnectFailed = 0,
    Accepted = 1,
    FileError = 2,
    FileInvalid = 3,
    Upgrading = 4,
    SameVersion = 5,
    NoNeedUpgrade = 6,
    NotSupported = 7,
    OtherFailure = 8,
    NotJson = 9,
    PasswordWrong = 10,
    InUserInterface = 11,
    WritingFlash = 12,
    TokenInvalid = 13,
    SizeError = 14,
    LackMemory = 15,
    LanguageError = 16,
    VersionError = 17,
    DeviceError = 18,
    Restarting = 19,
    PayloadTooLarge = 20,
};

// The upgrade head: the first bytes of a firmware file that the device
// checks before it accepts the file; shorter files are refused.
constexpr int kHeadBytes = 1024;

// HTTPS replies: the whole text must match; anything else is DeviceError.
int codeForErrorExact(const QString &errorCode);
// Plain HTTP replies: the first listed text the reply contains wins.
int codeForErrorContains(const QString &errorCode);

// SDK status of the remote upgrade session.
constexpr unsigned kSdkPercent = 394;
constexpr unsigned kSdkIpcPercent = 402;
bool isSdkProgress(unsigned sdkCode);
int codeForSdk(unsigned sdkCode);

} // namespace kvupgrade

Q_DECLARE_METATYPE(kvupgrade::UpgradeStatusCode)
