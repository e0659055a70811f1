#pragma once
// The grid in which the operator composes a saved view or a cruise task:
// cells laid out by one grid layout, channels bound to them by dragging
// channels or groups from a channel tree, bindings moved between cells by
// dragging one cell onto another, a stream per bound channel, and the result
// read back as window index -> channel and stream. No video plays here.
#include "KvViewTable.h"

#include <QFrame>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QVector>
#include <functional>

class KvVideoScreenLayout;
class KvViewScreen;
class KvWidgetAction;
class QDrag;
class QLabel;
class kvChannelData;
class kvItemData;
class kvPopMenuWidget;

class KvViewFrame : public QFrame {
    Q_OBJECT
public:
    // The drag format of a bound cell dragged onto another cell: this
    // process's token and the source cell's index in its screen.
    static constexpr const char *kViewChFormat = "view-ch";

    explicit KvViewFrame(QWidget *parent = nullptr);
    void setChannel(kvChannelData *channel);
    void updateLabInfo(kvChannelData *channel);
    kvChannelData *channel() const { return m_pChannel; }
    QLabel *label() const { return m_pLabInfo; }
    // Runs a drag (QDrag::exec unless a test installs its own runner).
    static void setDragRunner(std::function<void(QDrag *)> runner);

signals:
    void switchViewFrame(KvViewFrame *from, KvViewFrame *to);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    KvViewScreen *screen() const;

    QLabel *m_pLabInfo = nullptr;
    kvChannelData *m_pChannel = nullptr;
    QPoint m_pressPos;
};

class KvViewScreen : public QFrame {
    Q_OBJECT
public:
    static constexpr int kMaxCells = 128;
    static constexpr int kMenuWidth = 240;
    static constexpr int kMenuHeight = 40;
    static constexpr int kMessageMs = 3000;
    // Edition flags of the editor's colours and menu text, read from the
    // edition string: "DARKFRAME", "GREYFRAME", "BLACKMENUTEXT".
    struct Editions {
        bool darkFrame = false;
        bool greyFrame = false;
        bool blackMenuText = false;
    };
    static Editions editions();

    explicit KvViewScreen(QWidget *parent = nullptr);

    void setLayout(KvVideoScreenLayout &layout);
    void openChannel(kvChannelData *channel);
    void openGroupRequest(kvItemData *group);
    void openChannels(const QList<kvChannelData *> &channels, int layoutIndex, bool request);
    void setChInofs(const QMap<kvChannelData *, qint64> &channelToWindow);
    void getChInfos(QMap<qint64, ViewChInfo> &out) const;
    void setSelectedFrame(KvViewFrame *cell);

    KvViewFrame *selectedFrame() const { return m_pSelected; }
    const QVector<KvViewFrame *> &cells() const { return m_cells; }
    int indexOf(const KvViewFrame *cell) const { return m_cells.indexOf(const_cast<KvViewFrame *>(cell)); }
    KvVideoScreenLayout *currentLayout() const { return m_pLayout; }
    int shownCells() const { return m_shown; }
    kvPopMenuWidget *menu() const { return m_pMenu; }
    KvWidgetAction *unbindAction() const { return m_pUnbind; }
    KvWidgetAction *unbindAllAction() const { return m_pUnbindAll; }
    KvWidgetAction *mainStreamAction() const { return m_pMainStream; }
    KvWidgetAction *subStreamAction() const { return m_pSubStream; }
    KvWidgetAction *mobileStreamAction() const { return m_pMobileStream; }
    // The frame colour of the edition, and the border style of a cell.
    static QColor frameColour();
    static QString plainBorder();
    static QString selectedBorder();

signals:
    void ChangeScreenLayoutRequest(int chCount);

public slots:
    void OnUnbindClick();
    void OnUnbindAllClick();
    void OnMainStreamClick();
    void OnSubStreamClick();
    void OnMobileStreamClick();
    void doSwitchViewFrame(KvViewFrame *from, KvViewFrame *to);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    KvViewFrame *makeCell();
    void setStream(qint64 stream);

    kvPopMenuWidget *m_pMenu = nullptr;
    KvWidgetAction *m_pUnbind = nullptr;
    KvWidgetAction *m_pUnbindAll = nullptr;
    KvWidgetAction *m_pMainStream = nullptr;
    KvWidgetAction *m_pSubStream = nullptr;
    KvWidgetAction *m_pMobileStream = nullptr;
    QVector<KvViewFrame *> m_cells;
    KvViewFrame *m_pSelected = nullptr;
    KvVideoScreenLayout *m_pLayout = nullptr;
    int m_shown = 0;
};
