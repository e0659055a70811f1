#pragma once
// The thumbnail navigator of the group map editor: the whole map in a
// 320 x 180 area with the view rectangle, the part the editor shows. It
// holds the view rectangle, the editor's hot spots and the selected one.
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QRectF>
#include <QWidget>

class QToolButton;
class kvEditScene_emap_Object;
class kvSceneSingleEmap;

class kvEditScene_thumbnails_preview : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPanelWidth = 340;
    static constexpr int kAreaWidth = 320;
    static constexpr int kAreaHeight = 180;

    explicit kvEditScene_thumbnails_preview(QWidget *parent = nullptr);

    void InitWidget(kvSceneSingleEmap *map);
    void ChangeBackImage(const QByteArray &picture);
    void setInputParam(double width, double height, double dx, double dy);
    void restorLastStatus();
    void saveEmapobjectPos(double dx, double dy, kvEditScene_emap_Object *spot);
    QWidget *getFullWidgetWidget() const { return m_Fullwidget; }

    QRectF m_viewRect;
    QList<kvEditScene_emap_Object *> m_emapObjects;
    kvEditScene_emap_Object *m_pCurEmapObject = nullptr;

public slots:
    void showPanel(bool unused);

signals:
    void updateEditEmapRequest();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPoint m_dragStart;
    QToolButton *m_pHideShowBtn = nullptr;
    QWidget *m_Fullwidget = nullptr;
    kvSceneSingleEmap *m_pEmap = nullptr;
    QPixmap m_thumbnail;
};
