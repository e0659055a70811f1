#pragma once
// The built client under a window manager against the demo's recorder
// (every settings page answered, what is saved kept): the walks of the
// channel settings dialog and of the recorder's remote configuration. The
// remote configuration's pages are a web page inside the client, worked
// as ClientWebWalk works one.
#include "ClientWebWalk.h"
#include "DevicePagesParams.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace clientx {

const QString kDemoRecorder = QStringLiteral("Simulated recorder");

class ClientSettingsWalk : public ClientWebWalk {
protected:
    ClientSettingsWalk() { picturePrefix = QStringLiteral("settings_walk"); }
    void SetUp() override
    {
        ClientWebWalk::SetUp();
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

    bool clickElement(const QString &id) { return ClientWebWalk::clickElement(id, webWindow.window); }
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
        ASSERT_TRUE(attachPage(QStringLiteral("/www")))
            << "no page to read on port " << debugPort << ": " << (page ? page->lastTargets().constData() : "");
        ASSERT_TRUE(jsUntil(QStringLiteral("document.getElementById('state').textContent === 'Connected'"), kStartMs))
            << js(QStringLiteral("document.getElementById('state').textContent")).toString().toStdString();
        // Every page asks the device once connected: the operator starts
        // once they are all answered.
        ASSERT_TRUE(jsUntil(QStringLiteral("Object.keys(window.devicePage.asked).length === 0"), kStartMs))
            << "unanswered: " << QJsonDocument(jsAnswer(QStringLiteral("window.devicePage.asked")).toObject()).toJson().constData();
        // The window waited for its page in front: it holds the keyboard.
        ASSERT_TRUE(waitFor([&] { return holdsKeyboard(webWindow.window); }, kFrontMs))
            << "the remote configuration is not in front once connected";
    }
    void closeRemoteConfiguration()
    {
        detachPage();
        EXPECT_TRUE(closeWindow(webWindow.window));
    }

    std::shared_ptr<devsim::DemoRecorder> recorder;
    Item webWindow;
};

} // namespace clientx
