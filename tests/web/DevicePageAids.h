#pragma once
// Aids of the tests that drive the client's device pages in the real web
// engine, offscreen: the engine's start-up needs, a script's result, and
// the pages opened over a web channel object that stands for the client.
#include "CXmlLanguage.h"
#include "KvDevicePages.h"
#include "KvTestSupport.h"
#include "KvWebAddressRules.h"
#include "KvWebEngineEnvironment.h"
#include "Model_ServiceLocator.h"
#include "kvDevThread.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QSignalSpy>
#include <QUrl>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <gtest/gtest.h>

#include <functional>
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

// Runs the jobs posted to the device worker so far and delivers their results.
inline void settleWorker()
{
    for (int i = 0; i < 2; ++i) {
        Model_ServiceLocator::GetDevThread()->sendWork([] { return true; }, QSharedPointer<kvconRef>());
        for (int k = 0; k < 3; ++k)
            QCoreApplication::processEvents();
    }
}

// What a test page of the device page window has received, as it keeps it:
// {"kind": raw|json|enc, "text": ...} (none when it does not answer in time).
inline QJsonArray pageReceived(QWebEnginePage *page)
{
    return QJsonDocument::fromJson(pageText(page, QStringLiteral("JSON.stringify(window.received || [])")).toUtf8())
        .array();
}

// The messages such a page received, each parsed.
inline QList<QJsonObject> pageMessages(QWebEnginePage *page)
{
    QList<QJsonObject> out;
    for (const QJsonValue &v : pageReceived(page))
        out << QJsonDocument::fromJson(v.toObject().value("text").toString().toUtf8()).object();
    return out;
}

// Waits until the page has received a message that `match`es.
inline bool waitPageMessage(QWebEnginePage *page, const std::function<bool(const QJsonObject &)> &match,
                            int timeoutMs = kWaitMs)
{
    return kvtest::waitUntil(
        [&] {
            for (const QJsonObject &m : pageMessages(page))
                if (match(m))
                    return true;
            return false;
        },
        timeoutMs);
}

// Whether `m` is the client's envelope of that main and sub type.
inline bool isEnvelope(const QJsonObject &m, int mainType, int subType)
{
    return m.contains("MainType") && m.value("MainType").toInt() == mainType && m.value("SubType").toInt() == subType;
}

// Runs `script` in the page, waiting until it has run.
inline void pageRuns(QWebEnginePage *page, const QString &script)
{
    auto done = std::make_shared<bool>(false);
    page->runJavaScript(script, [done](const QVariant &) { *done = true; });
    ASSERT_TRUE(kvtest::waitUntil([&] { return *done; }, kWaitMs)) << script.toStdString();
}

// The page's script sends `message` to the client, as the device's pages do.
inline void pageSends(QWebEnginePage *page, const QJsonObject &message)
{
    pageRuns(page,
             QStringLiteral("send(%1)").arg(QString::fromUtf8(QJsonDocument(message).toJson(QJsonDocument::Compact))));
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
