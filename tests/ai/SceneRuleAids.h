/*
 * Builds nested JSON objects for the ranges and values of a cross-count page, puts them into a
 * scene and drives the real page against it. SetUp writes the scene first, then starts the peer
 * and adds the device; a test then calls open() before it drags on the page. What the page sent is
 * read back from the peer's request list, not from the page itself.
 */
#pragma once
// Aids of the cross-count rule page tests: the scenario store's range and
// channel records, and a fixture with a page for channel 0 of a recorder
// served by the scenario store, with mouse drags on its picture.
#include "AiSceneAids.h"
#include "kvSceneCCountWidget.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <memory>

namespace scenerule {

using namespace scenetest;


// Only the first point carries limits: x1 and y1 run from 0 to x and y, and no entry is made for
// x2, y2 or later points.
inline QJsonObject maxima(int x, int y)
{
    return QJsonObject{{"items", QJsonObject{{"x1", QJsonObject{{"min", 0}, {"max", x}}},
                                             {"y1", QJsonObject{{"min", 0}, {"max", y}}}}}};
}

// CH1 and CH2 get the same items, and the line and the rectangle share one maximum on both axes;
// CH3 has no range here.
inline QJsonObject ccRange(int max = 10000)
{
    const QJsonObject rule{{"rule_line", maxima(max, max)},
                           {"rule_rect", maxima(max, max)},
                           {"rule_type", QJsonObject{{"items", QJsonArray{"A->B", "B->A", "A<->B"}}}}};
    const QJsonObject items{{"switch", QJsonObject{}},
                            {"type", QJsonObject{{"items", QJsonArray{"Person", "Vehicle", "Non-motorized Vehicle"}}}},
                            {"sensitivity", QJsonObject{{"items", QJsonArray{1, 2, 3, 4, 5}}}},
                            {"start_time", QJsonObject{}},
                            {"end_time", QJsonObject{}},
                            {"iva_lines", QJsonObject{}},
                            {"rule_info", QJsonObject{{"items", QJsonObject{{"rule_number1", QJsonObject{{"items", rule}}}}}}}};
    return QJsonObject{{"channel_info", QJsonObject{{"items", QJsonObject{{"CH1", QJsonObject{{"items", items}}},
                                                                          {"CH2", QJsonObject{{"items", items}}}}}}},
                       {"page_type", "ChannelConfig"}};
}

// A rule with nothing drawn: both points of the line and all four corners of the rectangle are 0.
inline QJsonObject emptyRule()
{
    return QJsonObject{{"rule_number", "rule_number1"},
                       {"rule_type", "A->B"},
                       {"rule_line", QJsonObject{{"x1", 0}, {"y1", 0}, {"x2", 0}, {"y2", 0}}},
                       {"rule_rect", QJsonObject{{"x1", 0}, {"y1", 0}, {"x2", 0}, {"y2", 0},
                                                 {"x3", 0}, {"y3", 0}, {"x4", 0}, {"y4", 0}}}};
}

inline QJsonObject ccChannel(const QString &type, int sensitivity, const QJsonObject &rule = emptyRule())
{
    return QJsonObject{{"switch", true},        {"type", type},           {"sensitivity", sensitivity},
                       {"start_time", "08:00:00"}, {"end_time", "20:00:00"}, {"iva_lines", false},
                       {"alarm_num", 4},          {"reset_count", true},    {"rule_info", QJsonObject{{"rule_number1", rule}}}};
}

class RulePage : public SceneTest {
protected:
    void SetUp() override
    {
        SceneTest::SetUp();
        QJsonObject scene = defaultScene();
        scene.insert("cc_range", ccRange());
        // The two good channels differ in type and sensitivity, so a mix-up between them shows.
        // CH3 holds a reason instead of settings.
        scene.insert("channel_info", QJsonObject{{"CH1", ccChannel("Vehicle", 3)},
                                                 {"CH2", ccChannel("Person", 1)},
                                                 {"CH3", QJsonObject{{"reason", "no such channel"}}}});
        writeScene(scene);
        // A fatal failure in startPeer ends SetUp here, which leaves device null.
        ASSERT_NO_FATAL_FAILURE(startPeer());
        device = addDevice(1, "nvr");
        device->m_devType = 0;
    }
    void TearDown() override
    {
        // The page goes first, while the picture clock and what the base fixture set up still
        // exist.
        page.reset();
        kvSceneCCountWidget::setPictureClock(nullptr);
        SceneTest::TearDown();
    }
    // A page for channel 0 that has shown the channel's settings.
    void open()
    {
        page = std::make_unique<kvSceneCCountWidget>(device, 0);
        page->show();
        ASSERT_TRUE(wait([&] { return page->saveButton()->isVisible() && page->saveButton()->isEnabled() && !busy; }));
        // Paints at once, since widgetPoint() relies on the page's picture origin.
        page->repaint();
    }
    // Later matches overwrite earlier ones, so the newest Set wins; with no Set the object is
    // empty.
    QJsonObject lastSetBody() const
    {
        QJsonObject body;
        for (const Request &r : requests())
            if (r.path.endsWith("CrossCount/Set"))
                body = r.body;
        return body;
    }
    int sets() const
    {
        int n = 0;
        for (const Request &r : requests())
            n += r.path.endsWith("CrossCount/Set") ? 1 : 0;
        return n;
    }
    QPoint widgetPoint(QPoint picture) const { return page->pictureOrigin() + picture; }
    // Both points are in picture coordinates. From (0,0) to (80,40) the moves go to (10,5),
    // (20,10) and so on, and the eighth lands exactly on the end point before the release.
    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(page.get(), Qt::LeftButton, {}, widgetPoint(from));
        const int steps = 8;
        for (int i = 1; i <= steps; ++i) {
            // The event names the left button as held, so the page sees a drag and not a hover.
            QMouseEvent move(QEvent::MouseMove, widgetPoint(from + (to - from) * i / steps), Qt::LeftButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(page.get(), &move);
        }
        QTest::mouseRelease(page.get(), Qt::LeftButton, {}, widgetPoint(to));
    }
    DeviceIteminfo *device = nullptr;
    std::unique_ptr<kvSceneCCountWidget> page;
};


} // namespace scenerule
