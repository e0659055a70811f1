#pragma once
// The bridge an online map page talks to over the web channel, published as
// "context". It keeps no state: signals reach page functions, and the page's
// calls are forwarded as the *Recv signals that the owning view connects.
//
// Marker ids travel as decimal strings: the stored ids are 64 bits wide and a
// page-script number is neither an int nor exact above 2^53.
//
// The map keys and the providers' script addresses are client settings, empty
// until the installation fills them; nothing of a provider is built in.
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QVariant>
#include <QWebEngineView>

class MapChannel : public QObject
{
    Q_OBJECT
public:
    // Client settings read each time a page asks for its key.
    static constexpr const char *kFirstKeySetting = "emap/mapKeyFirst";
    static constexpr const char *kFirstEditionKeySetting = "emap/mapKeyFirstEdition";
    static constexpr const char *kSecondKeySetting = "emap/mapKeySecond";
    static constexpr const char *kAltKeyEditionSetting = "emap/altMapKeyEdition";
    static constexpr const char *kFirstScriptSetting = "emap/mapScriptFirst";
    static constexpr const char *kSecondScriptSetting = "emap/mapScriptSecond";

    // Page start-up asks with these kinds.
    static constexpr int kFirstKind = 0;
    static constexpr int kSecondKind = 1;

    static constexpr int kAlertMs = 3000;
    static constexpr int kUnknownAlertText = 291;

    explicit MapChannel(QObject *parent = nullptr);

    // The provider script address for a page kind, with the key and the
    // provider's parameters; empty when no usable address is configured. Only
    // TLS addresses are used, except on the loopback host.
    static QString providerScriptUrl(int kind, const QString &key);
    // The key a page of this kind gets.
    static QString mapKey(int kind);
    // The UI string shown for a page's failure text.
    static int alertTextId(const QString &message);

    // Client to page.
    void markerDrop(const QJsonObject &data);
    void removeMarkerClicked(const QString &id) { emit removeMarkerSig(id); }
    void modifyMarkerClicked(const QJsonObject &data) { emit modifyMarkerSig(data); }
    void removeAllMarker() { emit removeAllMarkSig(); }
    void sendAlarm(int alarmType, const QString &id) { emit sendAlarmSig(alarmType, id); }
    void clearAllAlarm() { emit clearAllAlarmSig(); }
    void setMarkerVisible(const QString &id, bool visible) { emit setVisibleSig(id, visible); }
    // The page expression that looks up a typed place: LocatedCity('...').
    static QString locatedCityScript(const QString &text);
    // text as a single-quoted page-script string literal that holds exactly
    // text: quotes, backslashes, line terminators and "</" are escaped.
    static QString scriptString(const QString &text);

signals:
    void markerDropSig(const QJsonObject &data);
    void removeMarkerSig(const QString &ID);
    void modifyMarkerSig(const QJsonObject &data);
    void removeAllMarkSig();
    void sendAlarmSig(int alarmType, const QString &ID);
    void clearAllAlarmSig();
    void sendMapKey(const QString &key, const QString &scriptUrl);
    void setVisibleSig(const QString &ID, bool visible);

    void ProcessEmapObjectPressRecv(const QString &ID);
    void ProcessEmapObjectDBPressRecv(const QString &ID);
    void removeMarkerRecv(const QString &name, const QString &ID);
    void modifyMarkerRecv(const QString &ID);
    void onMarkerDragEndRecv(double x, double y, quint64 id);
    void LoadEmapRecv();
    void ChangeEmapCenterAndScaleRecv(const QVariant &record);
    void getSearchLocationRecv();

public slots:
    void ProcessEmapObjectPress(const QString &ID) { emit ProcessEmapObjectPressRecv(ID); }
    void ProcessEmapObjectDBPress(const QString &ID) { emit ProcessEmapObjectDBPressRecv(ID); }
    void removeMarker(const QString &name, const QString &ID) { emit removeMarkerRecv(name, ID); }
    void modifyMarker(const QString &ID) { emit modifyMarkerRecv(ID); }
    void onMarkerDragEnd(const QVariantMap &position);
    void InitLoadEmap() { emit LoadEmapRecv(); }
    void ChangeEmapCenterAndScale(const QVariant &record) { emit ChangeEmapCenterAndScaleRecv(record); }
    void getSearchLocation() { emit getSearchLocationRecv(); }
    void LoadMapJS(int type);
    void alert(const QString &msg);
};

class QWebChannel;
class QWebEnginePage;
class QWebEngineProfile;

// A browser view for an online map page: its own off-the-record profile with
// a memory cache (nothing of the provider reaches the disk, and the
// process-wide default profile stays as it is), and the bridge published as
// "context" on the page's web channel.
class KvMapView : public QWebEngineView
{
    Q_OBJECT
public:
    explicit KvMapView(QWidget *parent = nullptr);
    ~KvMapView() override;

    MapChannel *bridge() const { return m_bridge; }
    QWebEngineProfile *profile() const { return m_profile; }
    QWebEnginePage *mapPage() const { return m_page; }

private:
    QWebEngineProfile *m_profile = nullptr;
    QWebEnginePage *m_page = nullptr;
    MapChannel *m_bridge = nullptr;
    QWebChannel *m_channel = nullptr;
};
