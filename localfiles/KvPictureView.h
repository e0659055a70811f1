#pragma once
// Paged thumbnail grid of local files found by a search: as many fixed-size
// cells as fit, one page at a time, selection by click, Control-click and
// band, a context menu to reveal, delete or copy the selection.
#include <QImage>
#include <QMap>
#include <QVector>
#include <QWidget>
#include <functional>

class KvWidgetAction;
class kvPopMenuWidget;

class KvPictureView : public QWidget
{
    Q_OBJECT
public:
    static constexpr int kMargin = 9;
    static constexpr int kCellWidth = 186;
    static constexpr int kCellHeight = 137;
    static constexpr int kPlayMarkSize = 38;
    static constexpr int kMsgReveal = 1056;
    static constexpr int kMsgDelete = 1034;
    static constexpr int kMsgCopy = 1054;

    explicit KvPictureView(QWidget *parent = nullptr);
    ~KvPictureView() override;

    void setViewType(unsigned int type, unsigned int subType);
    void addFiles(const QStringList &files);
    void setPageCount();
    int curPage() const { return m_curPage; }
    int pageCount() const { return m_pageCount; }
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    void clear();
    QStringList getSelectedFiles() const;
    QString createSnapImage(const QString &file) const;
    QStringList files() const { return m_files; }
    QList<int> selection() const { return m_selection; }
    kvPopMenuWidget *contextMenu() const { return m_menu; }
    QSize minimumSizeHint() const override;

    // Reveals a file in the desktop's file browser; the default is the
    // platform's reveal. Tests record the call.
    using Revealer = std::function<void(const QString &path)>;
    void setRevealer(Revealer revealer) { m_revealer = std::move(revealer); }

signals:
    void pageCountChanged(int pageCount);
    void curPageChanged(int curPage);
    void mouseClicked(const QString &picture);
    void mouseDoubleClicked(const QString &picture);
    void ActionDelFileTrigger();
    void ActionCopyFileTrigger();

public slots:
    void removePictures(const QStringList &pictures);
    void setCurPage(int curPage);
    void showInFolder(bool);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    int pageSize() const { return m_rows * m_columns; }
    int shownCount() const;
    int cellAt(const QPoint &pos) const;
    QRect cellRect(int k) const;
    void updatePageCount();

    int m_rows = 0;
    int m_columns = 0;
    int m_curPage = -1;
    int m_pageCount = 0;
    unsigned int m_viewType = 0;
    unsigned int m_subType = 1;
    bool m_playMark = false;
    bool m_buttonHeld = false;
    QPoint m_pressPos;
    QStringList m_files;
    QList<int> m_selection;
    QVector<QRect> m_cells;
    QMap<int, QImage> m_cache;
    kvPopMenuWidget *m_menu = nullptr;
    KvWidgetAction *m_revealAction = nullptr;
    KvWidgetAction *m_deleteAction = nullptr;
    KvWidgetAction *m_copyAction = nullptr;
    Revealer m_revealer;
};
