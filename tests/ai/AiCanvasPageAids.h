#pragma once
// The common ground of the tests of pages with a rule canvas: the page shown
// on offscreen Qt, painted so that its picture origin is known, the mouse at
// picture coordinates and the page's children by object name.
#include "AiSetupDriver.h"
#include "KvTestSupport.h"

#include <gtest/gtest.h>
#include <memory>

namespace aisetuptest {

template <class Page>
class CanvasPageTest : public ::testing::Test {
protected:
    void showPage(QSize size)
    {
        loadTexts();
        page = std::make_unique<Page>();
        page->resize(size);
        page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(page.get(), kvtest::deadlineMs(5000)));
    }
    // Paints now: the paint places the picture and shows the rule.
    void paint()
    {
        QApplication::sendPostedEvents();
        page->repaint();
        mouse = PictureMouse{page.get(), page->pictureOrigin()};
    }
    template <class W = QWidget>
    W *child(const char *name)
    {
        W *w = page->template findChild<W *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The channel's entry of the Set body.
    QJsonObject sent(const char *channel)
    {
        return page->getJsonObject()["data"].toObject()["channel_info"].toObject()[channel].toObject();
    }

    std::unique_ptr<Page> page;
    PictureMouse mouse{nullptr, QPoint()};
};

} // namespace aisetuptest
