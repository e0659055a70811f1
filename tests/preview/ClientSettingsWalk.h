#pragma once
// The built client under a window manager against the demo's recorder
// (every settings page answered, what is saved kept): the walks of the
// channel settings dialog and of the recorder's remote configuration. The
// remote configuration's pages are a web page inside the client: the test
// finds its controls through the web engine's remote debugging and works
// them with X input, as an operator does.
#include "ClientMenuWalk.h"
#include "DevToolsPage.h"
#include "DevicePagesParams.h"

#include <QJsonArray>
#include <QJsonObject>

#include <memory>

namespace clientx {

const QString kDemoRecorder = QStringLiteral("Simulated recorder");

class ClientSettingsWalk : public ClientMenuWalk {
protected:
    ClientSettingsWalk() { picturePrefix = QStringLiteral("settings_walk"); }
    void SetUp() override
    {
        debugPort = DevToolsPage::freePort();
        ASSERT_NE(debugPort, 0);
        // The client's web engine lets the test read its pages.
        qputenv("QTWEBENGINE_REMOTE_DEBUGGING", QByteArray("127.0.0.1:") + QByteArray::number(debugPort));
        ClientMenuWalk::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        std::string error;
        recorder = pagesim::installDemoRecorder(device.sim(), device.facts(), &error);
        ASSERT_TRUE(recorder) << error;
    }

    // Presses the entry `text` of the menu that `open` brings up.
    void pressNamed(const std::function<bool()> &open, const QString &text)
    {
        QString menu;
        Item entry;
        const bool found = waitFor(
            [&] {
                closeMenus();
                const QList<Item> now = openMenu(open, &menu);
                for (const Item &i : now)
                    if (i.text == text && enabled(i)) {
                        entry = i;
                        return true;
                    }
                return false;
            },
            kStartMs);
        ASSERT_TRUE(found) << "no entry " << text.toStdString() << "\n" << output().right(4000).constData();
        ASSERT_TRUE(click(entry.rect.center()));
        waitFor([&] { return menuWindows().isEmpty(); }, kCloseMs);
    }
    // The top-level window of class `cls` that shows, waiting for it.
    bool waitForWindow(const QString &cls, Item *found, int ms = kStartMs)
    {
        return waitForItem([&](const Item &i) { return i.kind == QLatin1String("window") && i.cls == cls; }, found, ms);
    }

    // ---- the web page of the remote configuration ----

    // The page's value of a JavaScript expression.
    QJsonValue js(const QString &expression) { return page ? page->evaluate(expression) : QJsonValue(); }
    // Polls `expression` until it is true.
    bool jsUntil(const QString &expression, int ms = kPictureMs)
    {
        return waitFor([&] { return js(expression).toBool(); }, ms);
    }
    // Where the page's element `id` shows on the screen: its box brought
    // into view, moved by the browser view's place.
    QRect elementRect(const QString &id)
    {
        const QJsonObject r =
            js(QStringLiteral("(function () { var e = document.getElementById('%1'); if (!e) return null;"
                              " e.scrollIntoView({block: 'nearest', inline: 'nearest'});"
                              " var b = e.getBoundingClientRect(); return {x: b.left, y: b.top, w: b.width, h: b.height}; })()")
                   .arg(id))
                .toObject();
        if (r.isEmpty())
            return QRect();
        Item view;
        if (!waitForItem([&](const Item &i) { return i.kind == QLatin1String("widget") && i.cls == QLatin1String("KvWebEngineView"); },
                         &view))
            return QRect();
        return QRect(view.rect.x() + int(r.value("x").toDouble()), view.rect.y() + int(r.value("y").toDouble()),
                     int(r.value("w").toDouble()), int(r.value("h").toDouble()));
    }
    bool clickElement(const QString &id)
    {
        const QRect r = elementRect(id);
        return r.isValid() && click(r.center());
    }
    // Opens the recorder's remote configuration from the live tree and
    // attaches to its page once it has the device's answers.
    void openRemoteConfiguration()
    {
        const auto open = [&] {
            Item r;
            return row(QStringLiteral("PreviewTree"), kDemoRecorder, &r) && rightClick(r.rect.center());
        };
        ASSERT_NO_FATAL_FAILURE(pressNamed(open, QStringLiteral("Remote configuration")));
        ASSERT_TRUE(waitForWindow(QStringLiteral("kvWebPage"), &webWindow)) << output().right(4000).constData();
        page = std::make_unique<DevToolsPage>(debugPort);
        ASSERT_TRUE(page->attach(QStringLiteral("/www"), clientWaitMs(kStartMs)))
            << "no page to read on port " << debugPort << ": " << page->lastTargets().constData();
        ASSERT_TRUE(jsUntil(QStringLiteral("document.getElementById('state').textContent === 'Connected'"), kStartMs))
            << js(QStringLiteral("document.getElementById('state').textContent")).toString().toStdString();
    }
    void closeRemoteConfiguration()
    {
        if (page)
            page->detach();
        page.reset();
        EXPECT_TRUE(closeWindow(webWindow.window));
    }

    std::shared_ptr<devsim::DemoRecorder> recorder;
    quint16 debugPort = 0;
    std::unique_ptr<DevToolsPage> page;
    Item webWindow;
};

} // namespace clientx
