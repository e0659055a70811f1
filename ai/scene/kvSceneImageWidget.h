#pragma once
// The image widget of the setup page's image dialog. For now it only carries
// what the AI scene window uses: the image map it is given and its signal
// when it goes away.
#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>
#include <QWidget>

class kvSceneImageWidget : public QWidget {
    Q_OBJECT
public:
    explicit kvSceneImageWidget(QWidget *parent = nullptr);
    ~kvSceneImageWidget() override;

    // Replaces the images shown (image name to Base64 data).
    virtual void getImageMap(QMap<QString, QByteArray> images);
    QMap<QString, QByteArray> images() const { return m_images; }

signals:
    void addImages(QStringList files, QWidget *self);
    void deleteImage(QStringList names, QWidget *self);
    void clearWidget();

protected:
    QMap<QString, QByteArray> m_images;
};
