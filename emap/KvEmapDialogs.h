#pragma once
// The create and modify dialogs of maps (contents of a Dialog_Base), and the
// copy of a chosen picture into the installation's "E-Map" folder.
#include <QMap>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QPointer>
#include <QSize>
#include <QString>

#include "Widget_DialogBase.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class KvEmap;
class KvEmapTreeModel;
class KvEmapTreeView;

class QStackedWidget;
class KvMapView;

namespace kvemap {
// The centres of the places searched in the create dialogs, shared by all of
// them for the life of the process, ordered by text, at most kMaxPlaces.
struct PlaceCentre {
    double x = 0; // longitude
    double y = 0; // latitude
    int zoom = 0;
};
constexpr int kMaxPlaces = 10;
QMap<QString, PlaceCentre> &placeSearches();
// Makes room for a new search: the text that sorts first goes.
void makeRoomForPlace();

// Copies the picture into `folder` under a name of the program's own making
// (the map's name never becomes a path), with the mode the operator's umask
// gives a new file; empty on failure.
QString copyPicture(const QString &source, const QString &folder);
// The largest map picture taken: decoded, each pixel takes four bytes in
// memory, for the editor and every canvas that shows the map.
constexpr qint64 kMaxPictureMegapixels = 64;
constexpr int kMaxPictureSide = 16384;
enum class PictureCheck { Taken, NotPicture, TooLarge };
// Whether the file is a picture of a size a map can take, judged by its
// header before anything is decoded; `size` gets its size when known.
PictureCheck checkPicture(const QString &path, QSize *size = nullptr);
// A map's stored picture, decoded only when its header gives a size a map
// can take: a map stored before the check may hold a larger one, which is
// not decoded (null), and `refused` gets its size.
QPixmap loadMapPicture(const QString &path, QSize *refused = nullptr);
// A refused field of the e-map dialogs: the focus goes there and a tooltip
// under it says what is asked.
void showFieldTip(QWidget *field, int textId);
} // namespace kvemap

class KvCreateEmapWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    static constexpr int kNameMissingText = 1085;
    static constexpr int kNotPictureText = 4421;
    static constexpr int kPictureTooLargeText = 4730;
    static constexpr int kPictureMissingText = 1086;
    static constexpr int kFolderFailedText = 1088;
    static constexpr int kCopyFailedText = 1089;
    static constexpr int kOnlineText = 2332;
    static constexpr int kPictureText = 2331;
    static constexpr int kMapTypeText = 2328;
    static constexpr int kPlaceText = 2329;
    static constexpr int kSearchText = 475;
    static constexpr int kPictureLocationText = 2333;
    static constexpr int kDialogWidth = 435;
    static constexpr int kStackWidth = 415;
    static constexpr int kStackHeight = 220;
    static constexpr int kSearchWidth = 65;
    static constexpr int kFileIconSide = 24;

    explicit KvCreateEmapWidget(QWidget *parent = nullptr);
    // Online maps can be made when the installation names a map provider.
    static bool onlineMapsEnabled();
    void setComboxBoxIndexbyEmap(KvEmap *map);
    KvEmap *getEmap() const { return m_emap; }
    KvEmap *getParentEmap() const { return m_parent; }
    // The form, for the operator and for tests.
    QLineEdit *nameEdit() const { return m_name; }
    QLineEdit *locationEdit() const { return m_location; }
    KvEmapTreeView *parentView() const { return m_parentView; }
    void setPictureFile(const QString &path);
    // The tooltip of a picture too large for a map.
    static QString tooLargeText(const QSize &size);
    QRadioButton *onlineButton() const { return m_btnOnline; }
    QRadioButton *pictureButton() const { return m_btnPicture; }
    QPushButton *searchButton() const { return m_btnSearch; }
    QPushButton *fileButton() const { return m_fileButton; }
    QLabel *preview() const { return m_preview; }
    KvMapView *mapView() const { return m_webView; }

public slots:
    void onbtnOKRespond();
    void onbtnCancelRespond();
    void openFile();
    void onbtnSearchRespond();
    void getSearchLocation();
    void SwitchMap();

private:
    QLineEdit *m_name = nullptr;
    QLineEdit *m_location = nullptr;
    QLabel *m_preview = nullptr;
    QComboBox *m_parentBox = nullptr;
    KvEmapTreeModel *m_tree = nullptr;
    KvEmapTreeView *m_parentView = nullptr;
    QString m_picture;
    KvEmap *m_emap = nullptr;
    KvEmap *m_parent = nullptr;
    void tellTooLarge();
    // The online part (KvEmapDialogs_online.cpp).
    void setUpOnline();
    void showOnline(bool online);
    void makeOnlineMap(const QString &name);
    QRadioButton *m_btnOnline = nullptr;
    QRadioButton *m_btnPicture = nullptr;
    QPushButton *m_btnSearch = nullptr;
    QPushButton *m_fileButton = nullptr;
    QLabel *m_locationLabel = nullptr;
    QStackedWidget *m_stack = nullptr;
    QWidget *m_onlinePage = nullptr;
    KvMapView *m_webView = nullptr;
};

class KvModifyEmapWidget : public Widget_DialogBase
{
    Q_OBJECT
public:
    explicit KvModifyEmapWidget(QWidget *parent = nullptr);
    void setComboxBoxIndexbyEmap(KvEmap *map);
    KvEmap *getParentEmap() const { return m_newParent; }
    // The name the map takes once its change is stored.
    QString newName() const { return m_newName; }
    QLineEdit *nameEdit() const { return m_name; }
    KvEmapTreeView *parentView() const { return m_parentView; }

public slots:
    void onbtnOKRespond();

private:
    QLineEdit *m_name = nullptr;
    QComboBox *m_parentBox = nullptr;
    KvEmapTreeModel *m_tree = nullptr;
    KvEmapTreeView *m_parentView = nullptr;
    KvEmap *m_map = nullptr;
    QPersistentModelIndex m_parentAtOpening;
    KvEmap *m_newParent = nullptr;
    QString m_newName;
};
