#pragma once
#include <QByteArray>

// The device session interface over the device libraries.
class devBase {
public:
    // Hands a JSON text of network parameters to the device libraries.
    static int initMiradNetParam(const QByteArray &json);
};
