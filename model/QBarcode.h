#pragma once
// A text drawn as a QR code (libqrencode) in a fixed 90 x 90 square, and the
// dialog content that shows a device's P2P id as text and as a QR code.
#include "Widget_DialogBase.h"

#include <QString>
#include <QWidget>

#include <qrencode.h>

class QLabel;
class QLineEdit;


class QBarcode : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAreaSize = 90;
    // The smallest symbol version asked for; the library takes a larger one
    // when the text needs it.
    static constexpr int kMinVersion = 2;

    explicit QBarcode(QWidget *parent = nullptr);
    ~QBarcode() override;

    void setString(const QString &text);
    QString text() const { return m_text; }
    int getQRWidth() const;
    // Module byte r * width + c; lowest bit set for a dark module (null without a symbol).
    const unsigned char *modules() const;
    QWidget *area() const { return m_area; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    void drawImage(QPainter &painter, int x, int y, int width, int height) const;
    void draw(QPainter &painter, int x, int y, int width, int height) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_text;
    QRcode *m_code = nullptr;
    QWidget *m_area = nullptr;
};

class Widget_QBarcode : public Widget_DialogBase {
    Q_OBJECT
public:
    explicit Widget_QBarcode(QWidget *parent = nullptr);
    // Shows the first text and encodes the second (the first when the second is empty).
    void InitWindows(const QString &shown, const QString &encoded);

    QLabel *label = nullptr;
    QLineEdit *m_pP2PShowEdit = nullptr;
    QBarcode *m_pQBarcode = nullptr;
};
