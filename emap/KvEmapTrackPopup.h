#pragma once
// The sightings of one channel of a face track, twelve to a page, each with
// a play button that opens its recording. The tracking page keeps one and
// shows it at the cursor; closing only hides it.
#include <QList>
#include <QMap>
#include <QWidget>

#include "KvEmapTrackData.h"

class QSpinBox;
class QLabel;
class QTableWidget;
class KvClientSvgPushBtn;
class Dialog_Base;

class KvEmapTrackPopup : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kPageRows = 12;
    static constexpr int kSide = 430;

    // The playback window of a sighting's recording.
    static constexpr int kPlayerWidth = 1027;
    static constexpr int kPlayerHeight = 768;
    static constexpr int kPlayerTitle = 422;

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
    // The playback window's first search ended: found recordings show in
    // its frame, none leave nothing behind.
    void openFisheyeVideo(bool found);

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
    Dialog_Base *m_running = nullptr;
};
