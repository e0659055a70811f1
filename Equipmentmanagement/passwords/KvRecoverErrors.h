#pragma once
// The device's verdict on a recovered password: the message for the
// "error_code" of a refused "/API/RecoverPassword/Authorization/Set".
#include <QString>

namespace kvrecover {
// Text id of the first phrase that errorCode contains (case-sensitive), in
// the order the devices' phrases are checked; 0 for none. "param_error" is
// known only to the found-device list; the login dialog shows nothing for it.
int errorTextId(const QString &errorCode, bool withParamError = true);
} // namespace kvrecover
