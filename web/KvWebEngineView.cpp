#include "KvWebEngineView.h"

#include "KvWebRules.h"

#include <QDebug>
#include <QMetaEnum>

KvWebEnginePageNoSslErr::KvWebEnginePageNoSslErr(QWebEngineProfile *profile, QObject *parent)
    : QWebEnginePage(profile, parent)
{
    connect(this, &QWebEnginePage::linkHovered, this, [this](const QString &url) { m_hoveredUrl = url; });
}

bool KvWebEnginePageNoSslErr::certificateError(const QWebEngineCertificateError &) { return false; }

bool KvWebEnginePageNoSslErr::acceptNavigationRequest(const QUrl &url, NavigationType type, bool)
{
    qInfo() << "--------------" << url.toString() << "type: "
            << QMetaEnum::fromType<QWebEnginePage::NavigationType>().valueToKey(type);
    if (type != QWebEnginePage::NavigationTypeLinkClicked)
        return true;
    if (objectName() == QLatin1String("NewSubWebPage")) {
        kvweb::openExternalUrl(url);
        if (QObject *view = parent())
            view->deleteLater();
        return false;
    }
    if (url.toString() == m_hoveredUrl) {
        kvweb::openExternalUrl(url);
        return false;
    }
    return true;
}

KvWebEngineView::KvWebEngineView(QWidget *parent) : QWebEngineView(parent) {}

QWebEngineView *KvWebEngineView::createWindow(QWebEnginePage::WebWindowType type)
{
    if (type != QWebEnginePage::WebBrowserTab)
        return nullptr;
    auto *view = new KvWebEngineView(parentWidget());
    view->setObjectName(QStringLiteral("NewSubWebView"));
    view->hide();
    auto *page = new KvWebEnginePageNoSslErr(this->page() ? this->page()->profile() : nullptr, view);
    page->setObjectName(QStringLiteral("NewSubWebPage"));
    view->setPage(page);
    return view;
}
