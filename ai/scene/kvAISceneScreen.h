#pragma once
// The paged grid of scene preview windows: one window per channel plus empty
// windows for the remaining cells, a page of them laid out by a video-grid
// layout, one window selected. Only the windows of the shown page have their
// streams open.
#include <QList>
#include <QVector>
#include <QWidget>

#include "kvDisplayNumbar.h"

class DeviceIteminfo;
class KvVideoScreenLayout;
class QGridLayout;
class kvChannelData;
class kvScenePreview;

class kvAISceneScreen : public QWidget {
    Q_OBJECT
public:
    explicit kvAISceneScreen(QWidget *parent = nullptr);
    ~kvAISceneScreen() override;

    void setLayout(KvVideoScreenLayout &layout);
    int restoreLayout(int start);
    void updatePageInfo();
    int screenPageCount() const;
    void setSelectedVideo(kvScenePreview *window);
    kvScenePreview *getCurFrame() const { return m_pCurFrame; }
    void setnumber(QList<displayNumbar> numbers);
    void setCurSelVideo(displayNumbar number);
    void setIsAtten(bool attendance, bool border);
    void setHideInfo(bool hide);
    void setdisplaybar(bool shown);
    void setChannelVideo(QList<kvChannelData *> channels);
    void clearVideo();
    void stopAllVideo();
    void reMovesize();

    // The device of the screen's channels (not owned).
    DeviceIteminfo *m_pCurDevice = nullptr;

    // ---- read by the owner and tests ----
    const QVector<kvScenePreview *> &windows() const { return m_windows; }
    KvVideoScreenLayout *layoutInUse() const { return m_pLayout; }
    int pageStart() const { return m_nPageStart; }
    int currentPage() const;
    QList<kvChannelData *> channels() const { return m_channels; }
    bool displayBarFlag() const { return m_bDisplaybar; }

signals:
    void sendnumberSig(displayNumbar number);
    void updatePageInfoRequest(int page, int pages);
    void toSetupWidgetSig();
    void curSelVideoChange();

public slots:
    void lastScreenPage();
    void nextScreenPage();
    void jumpScreenPage(int page);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    kvScenePreview *createWindow(bool relaySetup);
    void destroyWindows();
    int windowsPerPage() const;
    int lastUsedIndex() const;
    bool canPage() const;
    void turnTo(int start);
    void onWindowNumber(displayNumbar number);

    int m_nPageStart = 0;
    bool m_bDisplaybar = true;
    bool m_bAttendance = false;
    bool m_bBorder = true;
    QList<kvChannelData *> m_channels;
    KvVideoScreenLayout *m_pLayout = nullptr;
    QVector<kvScenePreview *> m_windows;
    kvScenePreview *m_pCurFrame = nullptr;
    QGridLayout *m_pGrid = nullptr;
};
