#include "KvWebLink.h"

#include "KvAppSettings.h"

#include <QLabel>
#include <QUrl>

namespace kvwidgets {

void showWebLink(QLabel *label, bool edition)
{
    if (!label)
        return;
    label->setOpenExternalLinks(false);
    label->setTextFormat(Qt::RichText);
    const KvAppSettings *s = KvAppSettings::instance();
    const QString address = s ? s->function_customize_WebLink.value().trimmed() : QString();
    // Only web addresses: the setting is outside input and must not turn
    // the label into other markup or a local file link.
    const QUrl url(address, QUrl::StrictMode);
    const bool web = url.isValid() && (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
    if (!edition || !web) {
        label->clear();
        label->hide();
        return;
    }
    const QString escaped = address.toHtmlEscaped();
    label->setText(QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped));
    label->show();
}

} // namespace kvwidgets
