#pragma once
// The editor of the advertising pictures kept on the recorder: thumbnails on
// a 4 x 4 grid, mouse selection, a large preview on double click, and the
// requests to add files or delete pictures, which the AI scene window carries
// out before it hands the new set back through getImageMap.
#include "Widget_DialogBase.h"

#include <QByteArray>
#include <QMap>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

class kvSceneImageWidget : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kMaxPictures = 16;
    static constexpr qint64 kMaxFileBytes = 2097152;
    static constexpr int kColumns = 4;
    static constexpr int kCellWidth = 200;
    static constexpr int kCellHeight = 150;
    static constexpr int kLeft = 30;
    static constexpr int kTop = 50;
    static constexpr int kStepX = 220;
    static constexpr int kStepY = 180;
    static constexpr int kWidth = 920;
    static constexpr int kHeight = 780;
    static constexpr int kMoveSlack = 10;

    explicit kvSceneImageWidget(QWidget *parent = nullptr);
    ~kvSceneImageWidget() override;

    // Replaces the pictures shown (name to Base64 file content); clears the
    // selection.
    virtual void getImageMap(QMap<QString, QByteArray> images);
    QMap<QString, QByteArray> images() const { return m_images; }
    // Mode 0: the pictures the selection rectangle meets become the
    // selection; mode 1: they are toggled and the others kept.
    void updateState(int mode);

    // The cell of the i-th picture (in name order).
    static QRect cellRect(int index);
    // Where a picture of this size is drawn inside a cell at the origin.
    static QRect placeInCell(QSize picture);
    QStringList selectedNames() const;
    QPushButton *addButton() const { return m_btnAdd; }
    QPushButton *deleteButton() const { return m_btnDelete; }

signals:
    void addImages(QStringList imageList, QWidget *imagewidget);
    void deleteImage(QStringList imageList, QWidget *imagewidget);
    void clearWidget();
    void mouseDoubleSig();

public slots:
    void mouseDoubleSlot();
    void deleteBtnClicked();
    void addBtnClicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

    QMap<QString, QByteArray> m_images;

private:
    void renderCanvas();
    static QPixmap decode(const QByteArray &base64);

    QLabel *m_LabHint = nullptr;
    QPushButton *m_btnAdd = nullptr;
    QPushButton *m_btnDelete = nullptr;
    QMap<QString, QRect> m_rectMap;
    QMap<QString, bool> m_selectMap;
    QPoint m_pressPos;
    QPoint m_curPos;
    QPixmap m_cachePixmap;
    bool m_bRedraw = true;
};
