#pragma once
// Saves the topology picture as a one-page landscape A4 PDF file.
#include "Widget_DialogBase.h"

class QGraphicsScene;
class QLabel;
class QPushButton;
class kvBaseLineEdit;

class kvExportImage : public Widget_DialogBase {
    Q_OBJECT
public:
    static constexpr int kResolutionDpi = 300;

    explicit kvExportImage(QWidget *parent = nullptr);

    void setScene(QGraphicsScene *scene);
    kvBaseLineEdit *pathField() const { return m_pLinePath; }
    // The path actually written by the last save (with ".pdf" added when needed).
    QString writtenPath() const { return m_written; }

public slots:
    void selectFile();
    void saveImage();

private:
    QGraphicsScene *m_scene = nullptr;
    QLabel *m_pLabSelectName = nullptr;
    kvBaseLineEdit *m_pLinePath = nullptr;
    QPushButton *m_pBtnSelectFile = nullptr;
    QPushButton *m_pBtnSave = nullptr;
    QString m_written;
};
