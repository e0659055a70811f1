/*
 * Connects an online map page with the client: page calls become signals, and client settings
 * become the key and script address the page loads its map with. A page asks through LoadMapJS,
 * which picks the key, builds the address from it and answers both in one sendMapKey signal. Text
 * headed for page script is first turned into a quoted literal. The view at the end owns the
 * profile, page, bridge and web channel, and takes them down in a fixed order.
 */
#include "MapChannel.h"

#include "CXmlLanguage.h"
#include "KvAppSettingItem.h"
#include "Model_MsgHelper.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QSettings>
#include <QUrl>
#include <QUrlQuery>
#include <QDebug>
#include <QWebChannel>
#include <QWebEnginePage>
#include <QWebEngineProfile>

// Q_INIT_RESOURCE declares its function where it is used: the global namespace.
static void registerOnlineMapPages() { Q_INIT_RESOURCE(kv_emap_online); }

namespace {
QString setting(const char *key)
{
    // Missing settings, a missing value and a value of blanks all come back as an empty string, so
    // callers have one case to test.
    QSettings *s = KvAppSettingItemBase::settings();
    return s ? s->value(QLatin1String(key)).toString().trimmed() : QString();
}

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}
} // namespace

MapChannel::MapChannel(QObject *parent) : QObject(parent) {}

QString MapChannel::mapKey(int kind)
{
    QSettings *s = KvAppSettingItemBase::settings();
    const bool edition = s && s->value(QLatin1String(kAltKeyEditionSetting), false).toBool();
    // The edition flag chooses between the two first-kind keys; the second kind has one key and
    // replaces either choice. Any kind other than kSecondKind gets a first-kind key.
    QString key = setting(edition ? kFirstEditionKeySetting : kFirstKeySetting);
    if (kind == kSecondKind)
        key = setting(kSecondKeySetting);
    return key;
}

QString MapChannel::providerScriptUrl(int kind, const QString &key)
{
    QUrl url(setting(kind == kSecondKind ? kSecondScriptSetting : kFirstScriptSetting), QUrl::StrictMode);
    // An unset address ends here too, since an empty URL is not valid.
    if (!url.isValid() || url.host().isEmpty())
        return QString();
    const bool tls = url.scheme() == QLatin1String("https");
    if (!tls && !(url.scheme() == QLatin1String("http") && isLoopback(url.host())))
        return QString();
    // Trailing slashes go so that the fixed part joins with a single one: a configured path of
    // /base// becomes /base/api for the second kind.
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    QUrlQuery query;
    if (kind == kSecondKind) {
        url.setPath(path + QStringLiteral("/api"));
        query.addQueryItem(QStringLiteral("v"), QStringLiteral("3.0"));
        query.addQueryItem(QStringLiteral("ak"), key);
        // The callback names a function the provider's script calls once loaded, so it must match
        // the one the page defines; the same holds for initialize below.
        query.addQueryItem(QStringLiteral("callback"), QStringLiteral("onBMapCallback"));
    } else {
        url.setPath(path + QStringLiteral("/maps/api/js"));
        query.addQueryItem(QStringLiteral("key"), key);
        query.addQueryItem(QStringLiteral("sensor"), QStringLiteral("false"));
        query.addQueryItem(QStringLiteral("language"), QStringLiteral("en-US"));
        query.addQueryItem(QStringLiteral("libraries"), QStringLiteral("places,drawing,geometry"));
        query.addQueryItem(QStringLiteral("callback"), QStringLiteral("initialize"));
    }
    // Replaces any query the configured address had. Both steps use the fully encoded form, so the
    // key is not decoded on the way.
    url.setQuery(query.query(QUrl::FullyEncoded), QUrl::StrictMode);
    return url.toString(QUrl::FullyEncoded);
}

int MapChannel::alertTextId(const QString &message)
{
    // The texts are matched whole and with case: "Request Denied" gives 2404, while "request
    // denied" falls through to kUnknownAlertText.
    static const struct {
        const char *text;
        int id;
    } kTexts[] = {
        {"Invalid Request", 2403},
        {"Request Denied", 2404},
        {"Request TimeOut", 2405},
        {"Request come to nothing", 2406},
    };
    for (const auto &t : kTexts)
        if (message == QLatin1String(t.text))
            return t.id;
    return kUnknownAlertText;
}

QString MapChannel::scriptString(const QString &text)
{
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('\'');
    // Works on UTF-16 units, so a character outside the basic plane passes through as its two
    // halves. For example, it's becomes 'it\'s' and </b> becomes '<\/b>'.
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\'': out += QLatin1String("\\'"); break;
        case '"': out += QLatin1String("\\\""); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\r': out += QLatin1String("\\r"); break;
        // Line terminators inside a string literal end it in older engines.
        case 0x2028: out += QLatin1String("\\u2028"); break;
        case 0x2029: out += QLatin1String("\\u2029"); break;
        case '/':
            // "</" could close a script element if the text ever lands in markup.
            out += (i > 0 && text.at(i - 1) == QLatin1Char('<')) ? QLatin1String("\\/") : QLatin1String("/");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
            break;
        }
    }
    out += QLatin1Char('\'');
    return out;
}

QString MapChannel::locatedCityScript(const QString &text)
{
    return QStringLiteral("LocatedCity(") + scriptString(text) + QLatin1Char(')');
}

void MapChannel::markerDrop(const QJsonObject &data)
{
    qDebug().noquote() << "markerDrop" << QJsonDocument(data).toJson(QJsonDocument::Compact);
    emit markerDropSig(data);
}

void MapChannel::onMarkerDragEnd(const QVariantMap &position)
{
    bool ok = false;
    // The id is parsed from its decimal text to keep all 64 bits. A missing, negative or
    // non-numeric id drops the whole event; a missing coordinate reads as 0.
    const quint64 id = position.value(QStringLiteral("id")).toString().toULongLong(&ok);
    if (!ok)
        return;
    emit onMarkerDragEndRecv(position.value(QStringLiteral("x")).toDouble(),
                             position.value(QStringLiteral("y")).toDouble(), id);
}

void MapChannel::LoadMapJS(int type)
{
    // Any type other than kSecondKind is treated as the first kind. The answer is sent even when
    // key or address is empty, so the page gets a reply in every case.
    const int kind = type == kSecondKind ? kSecondKind : kFirstKind;
    const QString key = mapKey(kind);
    emit sendMapKey(key, providerScriptUrl(kind, key));
}

void MapChannel::alert(const QString &msg)
{
    // Without a message helper the alert is dropped.
    if (Model_MsgHelper *helper = Msg())
        helper->setMsg(LoadStringFromID(alertTextId(msg)), kAlertMs);
}

KvMapView::KvMapView(QWidget *parent) : QWebEngineView(parent)
{
    registerOnlineMapPages();
    // A profile without a storage name is off the record.
    m_profile = new QWebEngineProfile(this);
    m_profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    m_page = new QWebEnginePage(m_profile, this);
    setPage(m_page);
    m_bridge = new MapChannel(this);
    m_channel = new QWebChannel(this);
    // Registered before the page gets the channel, so "context" is there when page script
    // connects.
    m_channel->registerObject(QStringLiteral("context"), m_bridge);
    m_page->setWebChannel(m_channel);
}

KvMapView::~KvMapView()
{
    // The bridge leaves the channel while it is still whole. Leaving these objects to the parent's
    // child cleanup would not ensure this order.
    m_channel->deregisterObject(m_bridge);
    delete m_bridge;
    m_bridge = nullptr;
    // The page goes before the profile it runs in.
    delete m_page;
    m_page = nullptr;
}
