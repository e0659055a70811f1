#pragma once
// One picture stretched over the whole widget; standing for a video clip it
// carries a play mark in its centre, or is a dark placeholder without data.
#include <QByteArray>
#include <QPixmap>
#include <QString>
#include <QWidget>

class KvFacePicWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPlayMarkSize = 38;

    explicit KvFacePicWidget(QWidget *parent = nullptr);
    ~KvFacePicWidget() override;

    static QColor placeholderColour(bool blackEdition);
    static QRect playMarkRect(const QSize &widget);

    // Set by the owner, followed by update(); a non-empty path wins over the data.
    QByteArray m_picData;
    QString m_picPath;
    bool m_isVideo = false;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // The picture of m_picData as last decoded: a repaint (hover, selection)
    // draws it again without decoding the JPEG again.
    QByteArray m_decodedFrom;
    QPixmap m_decoded;
};
