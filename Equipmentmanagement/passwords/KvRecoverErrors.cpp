#include "KvRecoverErrors.h"

namespace kvrecover {
namespace {
struct Phrase {
    const char *text;
    int id;
};
// In the order they are checked: a code holding two phrases shows the earlier one.
constexpr Phrase kPhrases[] = {
    {"The request data error", 2959},
    {"Not support", 2514},
    {"Authentication failed", 2513},
    {"The password is empty", 2960},
    {"The password length error", 2961},
    {"The password is not conform to rules", 2962},
    {"Save parameter failed", 2963},
};
constexpr Phrase kParamError = {"param_error", 2509};
} // namespace

int errorTextId(const QString &errorCode, bool withParamError)
{
    for (const Phrase &p : kPhrases)
        if (errorCode.contains(QLatin1String(p.text)))
            return p.id;
    if (withParamError && errorCode.contains(QLatin1String(kParamError.text)))
        return kParamError.id;
    return 0;
}
} // namespace kvrecover
