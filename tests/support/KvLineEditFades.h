// A line edit with a clear button fades the button in and out with an
// animation that has no parent: Qt frees it only when it has run out, with an
// event loop running. A test that types into such a field lets the fades end
// before its page goes, so that nothing outlives the test.
#pragma once

#include "KvTestSupport.h"

#include <QCoreApplication>
#include <QEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QWidget>

#include <gtest/gtest.h>

namespace kvtest {

inline void settleClearButtonFades(QWidget *root)
{
    if (!root)
        return;
    for (QLineEdit *edit : root->findChildren<QLineEdit *>()) {
        if (!edit->isClearButtonEnabled())
            continue;
        for (QToolButton *button : edit->findChildren<QToolButton *>()) {
            if (!button->property("opacity").isValid())
                continue;
            // A filled field's button ends fully shown; one never filled was
            // never faded and stays as it is.
            EXPECT_TRUE(waitUntil(
                [&] {
                    const qreal opacity = button->property("opacity").toReal();
                    return edit->text().isEmpty() ? opacity == 0.0 || opacity == 1.0 : opacity == 1.0;
                },
                10000));
        }
    }
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace kvtest
