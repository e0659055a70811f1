#pragma once
// The browser of a device's own web interface: KvWebEnginePageNoSslErr keeps
// navigations inside the page except the links the user clicks, which go to
// the desktop's browser (web addresses only), and never overrides a
// certificate error; KvWebEngineView answers new-tab requests with a hidden
// view whose first link click goes to the desktop, and drops other windows.
#include <QString>
#include <QWebEnginePage>
#include <QWebEngineView>

class KvWebEnginePageNoSslErr : public QWebEnginePage {
    Q_OBJECT
public:
    explicit KvWebEnginePageNoSslErr(QWebEngineProfile *profile, QObject *parent = nullptr);

    QString hoveredUrl() const { return m_hoveredUrl; }

protected:
    bool certificateError(const QWebEngineCertificateError &error) override;
    bool acceptNavigationRequest(const QUrl &url, NavigationType type, bool isMainFrame) override;

private:
    QString m_hoveredUrl;
};

class KvWebEngineView : public QWebEngineView {
    Q_OBJECT
public:
    explicit KvWebEngineView(QWidget *parent = nullptr);

protected:
    QWebEngineView *createWindow(QWebEnginePage::WebWindowType type) override;
};
