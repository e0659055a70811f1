#include "KvUpgradeCodes.h"

#include <QLatin1String>

namespace kvupgrade {
namespace {
struct ErrorRow {
    const char *text;
    int code;
};

// Order matters for the substring match: the first text found wins.
constexpr ErrorRow kContainsRows[] = {
    {"file_error", FileError},           {"no_need_upgrade", NoNeedUpgrade}, {"token_invalid", TokenInvalid},
    {"file_invalid", FileInvalid},       {"in_user_interface", InUserInterface}, {"size_error", SizeError},
    {"lack_memory", LackMemory},         {"updating", Upgrading},           {"current_pwd_error", PasswordWrong},
    {"payload_too_large", PayloadTooLarge},
};

constexpr ErrorRow kExactRows[] = {
    {"in_user_interface", InUserInterface}, {"lack_memory", LackMemory},   {"file_error", FileError},
    {"no_need_upgrade", NoNeedUpgrade},     {"size_error", SizeError},     {"file_invalid", FileInvalid},
    {"updating", Upgrading},                {"current_pwd_error", PasswordWrong},
    {"payload_too_large", PayloadTooLarge},
};

struct SdkRow {
    unsigned sdk;
    int code;
};

constexpr SdkRow kSdkRows[] = {
    {390, ConnectFailed}, {391, Accepted},      {392, FileError},       {393, FileInvalid},
    {395, VersionError},  {396, Upgrading},     {397, SameVersion},     {398, LanguageError},
    {399, InUserInterface}, {764, WritingFlash},
};
} // namespace

int codeForErrorExact(const QString &errorCode)
{
    for (const ErrorRow &row : kExactRows)
        if (errorCode == QLatin1String(row.text))
            return row.code;
    return DeviceError;
}

int codeForErrorContains(const QString &errorCode)
{
    for (const ErrorRow &row : kContainsRows)
        if (errorCode.contains(QLatin1String(row.text)))
            return row.code;
    return DeviceError;
}

bool isSdkProgress(unsigned sdkCode) { return sdkCode == kSdkPercent || sdkCode == kSdkIpcPercent; }

int codeForSdk(unsigned sdkCode)
{
    for (const SdkRow &row : kSdkRows)
        if (row.sdk == sdkCode)
            return row.code;
    return OtherFailure;
}

} // namespace kvupgrade
