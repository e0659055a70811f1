#pragma once
// The sightings of one channel of a face track, twelve to a page, each with
// a play button that opens its recording. The tracking page keeps one and
// shows it at the cursor; closing only hides it.
#include <QList>
#include <QMap>
#include <QWidget>
#include <functional>

#include "KvEmapTrackData.h"

class QSpinBox;
class QLabel;
class QTableWidget;
class KvClientSvgPushBtn;

class KvEmapTrackPopup : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageRows = 12;
    static constexpr int kSide = 430;

    // Opens a sighting's recording: the channel, the tag span and the search
    // span. The client's playback window is installed at start-up; without
    // one the play buttons do nothing.
    using PlaybackOpener = std::function<void(QWidget *parent, kvChannelData *channel, const kvemaptrack::PlaySpan &span)>;
    static void setPlaybackOpener(PlaybackOpener opener);

    explicit KvEmapTrackPopup(QWidget *parent = nullptr);

    void SetData(const QList<KvEmapFaceData> &entries);
    void ClearData();

    int currentPage() const { return m_curPage; }
    int pageCount() const { return m_pageCount; }
    QTableWidget *table() const { return m_TableWidget; }
    QSpinBox *pageBox() const { return m_SpinBoxCurPage; }
    QLabel *pageCountLabel() const { return m_LabTotalPage; }
    KvClientSvgPushBtn *firstButton() const { return m_BtnFirst; }
    KvClientSvgPushBtn *prevButton() const { return m_BtnPrev; }
    KvClientSvgPushBtn *nextButton() const { return m_BtnNext; }
    KvClientSvgPushBtn *lastButton() const { return m_BtnLast; }
    // The play button of a table row, or null.
    QWidget *playButton(int row) const;

public slots:
    void OnPageBtnClicked();
    void OnChangePage(int page);
    void OnPlayBtnClicked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void UpdateTable();
    void showPage(int page);
    void fitLastColumn();

    QList<KvEmapFaceData> m_entries;
    kvChannelData *m_lastChannel = nullptr;
    int m_curPage = 1;
    int m_pageCount = 1;
    QMap<QObject *, int> m_playButtons;
    QTableWidget *m_TableWidget = nullptr;
    KvClientSvgPushBtn *m_BtnFirst = nullptr;
    KvClientSvgPushBtn *m_BtnPrev = nullptr;
    KvClientSvgPushBtn *m_BtnNext = nullptr;
    KvClientSvgPushBtn *m_BtnLast = nullptr;
    QSpinBox *m_SpinBoxCurPage = nullptr;
    QLabel *m_LabTotalPage = nullptr;
};
