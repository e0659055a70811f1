#pragma once
// The pixel size pair of the detection pages: a smallest object size that is
// not below the largest one describes no object, so the page says so and
// keeps the pair from the device.
#include "CXmlLanguage.h"
#include "Model_MsgHelper.h"

#include <QSpinBox>

namespace kvaisetup {

constexpr int kTextPixelOrder = 1701;
constexpr int kPixelNoticeMs = 3000;

// True when the pair may be sent; otherwise the operator is told (string
// 1701 for three seconds).
inline bool pixelOrderKept(const QSpinBox *minimum, const QSpinBox *maximum)
{
    if (minimum->value() < maximum->value())
        return true;
    if (Model_MsgHelper *msg = Msg())
        msg->setMsg(LoadStringFromID(kTextPixelOrder), false, 0, false, kPixelNoticeMs, true);
    return false;
}

} // namespace kvaisetup
