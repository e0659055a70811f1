#pragma once
// The picture playback panel: one page of pictures as tiles that wrap in
// rows inside a scroll area, made from the caller's JSON objects (device
// pictures of the parameter channel, pictures of the device HTTP API, or
// local picture files). Each tile's check state is written back into its
// object ("chk_state"), so the caller keeps selections across pages. A
// tile can be selected, viewed, downloaded into the capture folder and,
// for local files, revealed in the file manager.
#include "Widget_DialogBase.h"

#include <QDateTime>
#include <QFrame>
#include <QJsonArray>
#include <QJsonObject>
#include <QMap>
#include <QPointer>
#include <QWidget>

class KvClientSvgPushBtn;
class KvFacePicWidget;
class KvFlowlayout;
class QCheckBox;
class QLabel;
class KvWidgetAction;
class kvPopMenuWidget;

class KvPlayBackImageWidget : public QFrame {
    Q_OBJECT
public:
    KvPlayBackImageWidget(const QByteArray &picture, int channel, const QJsonArray &time, QWidget *parent = nullptr);
    KvPlayBackImageWidget(const QByteArray &picture, const QString &channel, const QString &time,
                          QWidget *parent = nullptr);
    KvPlayBackImageWidget(const QString &path, QWidget *parent = nullptr);
    ~KvPlayBackImageWidget() override;

    // [year - 2000, month, day, hour, minute, second]; missing elements are 0.
    static QDateTime deviceTime(const QJsonArray &time);
    // A channel name of 19 characters or more is cut to 15 and "...".
    static QString shortName(const QString &name);
    // A name made of the capture time as "yyyy_MM_dd_hh_mm_ss", or of the
    // present time when the capture time is not known.
    static QString downloadBaseName(const QDateTime &captured);
    // The base of a downloaded picture's name: the tile's time text with
    // "/", ":" and blanks made "_"; for an empty text the capture time as
    // "yyyy_MM_dd_hh_mm_ss", empty when that is not known either.
    static QString downloadBaseName(const QString &timeText, const QDateTime &captured);
    static KvPlayBackImageWidget *selectedTile() { return m_BackImageWidget; }
    static void clearSelectedTile(KvPlayBackImageWidget *tile);

    bool isSelPic() const;
    void setChkState(bool checked);
    void DrawColorRect();
    QString timeText() const { return m_timeText; }
    QDateTime captureTime() const { return m_dateTime; }
    QString channelText() const;
    QLabel *timeLabel() const { return m_pLabTime; }
    QCheckBox *checkBox() const { return m_CheSelbox; }
    bool isRemote() const { return m_remote; }
    // Local tiles only; null for the others.
    kvPopMenuWidget *menu() const { return m_menu; }
    KvWidgetAction *revealAction() const { return m_revealAction; }

public slots:
    // Saves the picture into "<capture folder>/Download Capture/"; the path
    // written, or an empty text on failure.
    QString DownLoadPic();
    void showInFolder();

signals:
    void sendImageChkStatus();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    void buildForm();
    void setBorder(bool selected);

    QByteArray m_picture;
    QString m_path;
    int m_channel = 0;
    QDateTime m_dateTime;
    QString m_timeText;
    bool m_remote = true;
    kvPopMenuWidget *m_menu = nullptr;
    KvWidgetAction *m_revealAction = nullptr;
    QLabel *m_pLabTime = nullptr;
    QCheckBox *m_CheSelbox = nullptr;
    KvFacePicWidget *m_pPlayBackPic = nullptr;
    QLabel *m_pLabChannel = nullptr;
    KvClientSvgPushBtn *m_pBtnDownload = nullptr;

    static KvPlayBackImageWidget *m_BackImageWidget;
};

class KvPicPlayBackWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxColumns = 6;

    explicit KvPicPlayBackWidget(QWidget *parent = nullptr);
    ~KvPicPlayBackWidget() override;

    struct TileSize {
        int width = 0;
        int height = 0;
        int columns = 0;
    };
    // Tiles of a usable width: 6, 5 or 3 columns wider than the minimum, else the minimum; 4:3.
    static TileSize calcPicSizeByUsable(int usable, int spacing, int minimumWidth);
    TileSize calcPicSize() const;

    void AddPlayBackPicWidget(const QList<QJsonObject *> &objects);
    void AddAPIPlayBackPicWidget(const QList<QJsonObject *> &objects);
    void AddLocalPlayBackPicWidget(const QList<QJsonObject *> &objects);
    void clearAllPic();
    void setAllImageChkStates(bool checked);
    void changePicSize();
    QList<KvPlayBackImageWidget *> tiles() const;
    int minimumTileWidth() const;

signals:
    void addPicPlayBackFinish();
    void picSelImageReq(Qt::CheckState state);

public slots:
    void checkAllState();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Source { Device, Api, Local };
    void addTiles(const QList<QJsonObject *> &objects, Source source);

    KvFlowlayout *m_layout = nullptr;
    QMap<KvPlayBackImageWidget *, QJsonObject *> m_tiles;
    bool m_hasTiles = false;
    QPointer<QWidget> m_viewport;
};

// The picture viewer: 800 x 600, the picture scaled to fill it.
class kvOpenPlayBackPic : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit kvOpenPlayBackPic(QWidget *parent = nullptr);
    void showPic(const QByteArray &picture);
    void showPic(const QString &path);
    QLabel *imageLabel() const { return m_labImage; }

private:
    QLabel *m_labImage = nullptr;
};
