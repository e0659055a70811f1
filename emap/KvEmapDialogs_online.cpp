// The create dialog's online maps: the first kind's map page in the dialog,
// the place search through the bridge, the shared search cache, and the map
// made from the page's centre and zoom.
#include "KvEmapDialogs.h"

#include "CXmlLanguage.h"
#include "KvEditWebEmapWidget.h"
#include "KvEmap.h"
#include "KvEmapTreeModel.h"
#include "KvEmapTreeView.h"
#include "MapChannel.h"

#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QButtonGroup>
#include <QStackedWidget>
#include <QWebEnginePage>

namespace {
bool readCentre(const QVariant &answer, kvemap::PlaceCentre *out)
{
    const QVariantMap m = answer.toMap();
    bool okX = false;
    bool okY = false;
    bool okZ = false;
    out->x = m.value(QStringLiteral("x")).toDouble(&okX);
    out->y = m.value(QStringLiteral("y")).toDouble(&okY);
    out->zoom = int(m.value(QStringLiteral("scale")).toDouble(&okZ));
    return okX && okY && okZ && m.contains(QStringLiteral("x"));
}
} // namespace

QMap<QString, kvemap::PlaceCentre> &kvemap::placeSearches()
{
    static QMap<QString, PlaceCentre> places;
    return places;
}

void kvemap::makeRoomForPlace()
{
    QMap<QString, PlaceCentre> &places = placeSearches();
    while (places.size() >= kMaxPlaces)
        places.erase(places.begin());
}

bool KvCreateEmapWidget::onlineMapsEnabled()
{
    return !MapChannel::providerScriptUrl(MapChannel::kFirstKind, MapChannel::mapKey(MapChannel::kFirstKind)).isEmpty();
}

void KvCreateEmapWidget::setUpOnline()
{
    auto *group = new QButtonGroup(this);
    group->setExclusive(true);
    group->addButton(m_btnOnline);
    group->addButton(m_btnPicture);
    const bool enabled = onlineMapsEnabled();
    m_btnOnline->setCheckable(enabled);
    m_btnOnline->setChecked(enabled);
    m_btnOnline->setVisible(enabled);
    m_btnPicture->setChecked(!enabled);
    if (enabled) {
        // The browser engine starts only when online maps can be made.
        m_webView = new KvMapView(m_onlinePage);
        m_webView->setObjectName(QStringLiteral("m_subWebView"));
        m_onlinePage->layout()->addWidget(m_webView);
        connect(m_webView->bridge(), &MapChannel::getSearchLocationRecv, this, &KvCreateEmapWidget::getSearchLocation);
        m_webView->mapPage()->load(QUrl(KvEditWebEmapWidget::pageUrl(KvEmap::OnlineMapFirst)));
    }
    showOnline(enabled);
    connect(m_btnSearch, &QPushButton::clicked, this, &KvCreateEmapWidget::onbtnSearchRespond);
    connect(m_btnOnline, &QRadioButton::toggled, this, &KvCreateEmapWidget::SwitchMap);
    connect(m_btnPicture, &QRadioButton::toggled, this, &KvCreateEmapWidget::SwitchMap);
}

void KvCreateEmapWidget::showOnline(bool online)
{
    m_fileButton->setVisible(!online);
    m_btnSearch->setVisible(online);
    m_location->setReadOnly(!online);
    m_location->setText(online ? QString() : m_picture);
    m_locationLabel->setText(LoadStringFromID(online ? kPlaceText : kPictureLocationText));
    m_stack->setCurrentWidget(online ? m_onlinePage : m_preview->parentWidget());
}

void KvCreateEmapWidget::SwitchMap()
{
    if (sender() == m_btnOnline && m_btnOnline->isChecked())
        showOnline(true);
    else if (sender() == m_btnPicture && m_btnPicture->isChecked())
        showOnline(false);
    update();
}

void KvCreateEmapWidget::onbtnSearchRespond()
{
    const QString text = m_location->text();
    if (text.isEmpty() || !m_webView)
        return;
    const auto found = kvemap::placeSearches().constFind(text);
    if (found != kvemap::placeSearches().constEnd()) {
        m_webView->mapPage()->runJavaScript(QStringLiteral("SetCenterAndScale(%1)")
                                                .arg(QStringLiteral("{x:%1, y:%2, scale:%3}")
                                                         .arg(found->x)
                                                         .arg(found->y)
                                                         .arg(found->zoom)));
        return;
    }
    kvemap::makeRoomForPlace();
    // The typed text is escaped into a string literal: it reaches the page as
    // exactly that text and none of it runs.
    m_webView->mapPage()->runJavaScript(MapChannel::locatedCityScript(text));
}

void KvCreateEmapWidget::getSearchLocation()
{
    if (!m_webView)
        return;
    const QString text = m_location->text();
    QPointer<KvCreateEmapWidget> self(this);
    m_webView->mapPage()->runJavaScript(QStringLiteral("GetCenterAndScale()"), [self, text](const QVariant &answer) {
        kvemap::PlaceCentre centre;
        if (!self || text.isEmpty() || !readCentre(answer, &centre))
            return;
        if (!kvemap::placeSearches().contains(text))
            kvemap::makeRoomForPlace();
        kvemap::placeSearches().insert(text, centre);
    });
}

void KvCreateEmapWidget::makeOnlineMap(const QString &name)
{
    if (!m_webView)
        return;
    QPointer<KvCreateEmapWidget> self(this);
    m_webView->mapPage()->runJavaScript(QStringLiteral("GetCenterAndScale()"), [self, name](const QVariant &answer) {
        kvemap::PlaceCentre centre;
        // A page whose map never loaded gives no centre: the dialog stays open.
        if (!self || self->m_emap || !readCentre(answer, &centre))
            return;
        auto *map = new KvEmap(name, KvEditWebEmapWidget::pageUrl(KvEmap::OnlineMapFirst));
        map->setItemType(KvEmap::OnlineMapFirst);
        map->setCenterZoom(centre.x, centre.y, centre.zoom);
        self->m_parent = self->m_tree->objectFromIndex(self->m_parentView->currentIndex());
        if (self->m_parent && self->m_tree->isRootItem(self->m_parent))
            self->m_parent = nullptr;
        map->setParentID(self->m_parent ? self->m_parent->getID() : 0);
        self->m_emap = map;
        emit self->doneRequest(ResultAccepted, map);
    });
}
