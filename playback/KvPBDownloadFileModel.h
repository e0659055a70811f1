#pragma once
// The list of the download-by-file dialog: the record files of one window
// with a tick per file, the download state and progress of each, and the
// saved file's path as a link that reveals the file.
#include "KvTableView.h"
#include "kvPlaybackTypes.h"

#include <QStringList>
#include <QStyledItemDelegate>

#include <functional>

class KvPBDownloadFileModel : public KvTableModel {
    Q_OBJECT
public:
    static constexpr int CheckRole = 1280;
    static constexpr int ProgressRole = 1281;
    static constexpr int PathRole = 1282;
    enum State { NotSelected = 0, Waiting = 1, Downloading = 2, Saved = 3, FirstFailure = 4, LastFailure = 10 };

    KvPBDownloadFileModel();
    ~KvPBDownloadFileModel() override;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    void setRecfileInfo(QList<_recfile_info_t> *list);
    void updateHeaderView();
    void updateDownloadState(int row, int progress, int state);
    QList<int> getChkFileLs() const { return m_checked; }
    bool IsDownloadCompleted(int &waiting) const;
    void updateDownloadFilePath(int row, const QString &path);

    // The status text of a download state.
    static QString stateText(int state);

public slots:
    void headerViewStateToTable(int state);

signals:
    void checkStateToHeaderView(int state);
    void updateSelectFileSizeReq(double mib);

private:
    int summary() const;
    bool inList(int row) const { return m_list && row >= 0 && row < m_list->size(); }

    QList<int> m_checked;
    QStringList m_headers;
    QList<_recfile_info_t> *m_list = nullptr;
    QStringList m_paths;
};

class KvPBDownloadFileDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    KvPBDownloadFileDelegate();

    void setDownloading(bool on) { m_downloading = on; }
    bool isDownloading() const { return m_downloading; }
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override;
    static QRect getCheckBoxRect(const QStyleOptionViewItem &option);

    // Shows a saved file in the desktop's file browser; tests replace it
    // (null puts the desktop's back).
    static void setFileRevealer(std::function<void(const QString &path)> revealer);

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override;

private:
    bool m_downloading = false;
};
