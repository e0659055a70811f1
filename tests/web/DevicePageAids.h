#pragma once
// Aids of the tests that drive the client's device pages in the real web
// engine, offscreen: the engine's start-up needs, a script's result, and
// the pages opened over a web channel object that stands for the client.
#include "CXmlLanguage.h"
#include "KvDevicePages.h"
#include "KvTestSupport.h"
#include "KvWebAddressRules.h"
#include "KvWebEngineEnvironment.h"

#include <QCoreApplication>
#include <QObject>
#include <QSignalSpy>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <memory>
#include <utility>

namespace devicepages {

constexpr int kPageWaitMs = 90000; // the engine starts slowly on a loaded machine
constexpr int kWaitMs = 30000;

// A test program holds one, made at static initialisation.
using EngineEnvironment = kvtest::WebEngineEnvironment;

// What a script gives, as text (empty when it gives nothing in time).
inline QString pageText(QWebEnginePage *page, const QString &expression)
{
    auto state = std::make_shared<std::pair<bool, QString>>(false, QString());
    page->runJavaScript(expression, [state](const QVariant &v) {
        state->second = v.toString();
        state->first = true;
    });
    kvtest::waitUntil([&] { return state->first; }, kWaitMs);
    return state->second;
}

// The client's device pages from its resources, talking to `bridge` (the
// object "kvWebConext") and to the client's address rules, once they have
// their login reply.
inline void openDevicePage(QWebEngineView &view, QWebChannel &channel, QObject &bridge)
{
    kvweb::registerDevicePages();
    // The client's texts, which its address rules answer the pages with.
    InitXmlLanguage(kvtest::programDir() + QStringLiteral("/Language/ENU.xml"));
    channel.registerObject(QStringLiteral("kvWebConext"), &bridge);
    // The client's own address rules, as the device page window publishes them.
    channel.registerObject(QStringLiteral("kvAddressRules"), new KvWebAddressRules(&channel));
    view.page()->setWebChannel(&channel);
    QSignalSpy loaded(view.page(), &QWebEnginePage::loadFinished);
    view.resize(1000, 700);
    view.load(QUrl(QStringLiteral("qrc:/www/res/www4/index.html")));
    view.show();
    ASSERT_TRUE(kvtest::waitUntil([&] { return !loaded.isEmpty(); }, kPageWaitMs));
    ASSERT_TRUE(loaded.first().value(0).toBool());
    ASSERT_TRUE(kvtest::waitUntil([&] { return pageText(view.page(), "document.getElementById('state').textContent") ==
                                              QStringLiteral("Connected"); },
                                  kWaitMs));
}

} // namespace devicepages
