#pragma once
#include <QFrame>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

class QLabel;
class QSvgRenderer;
class QVBoxLayout;

namespace kvbutton {
// Slices "top right bottom left" of a strip image, joined by ":".
// Orientation 1 top to bottom, 2 bottom to top, 3 left to right, 4 right to
// left; any other orientation gives one slice of zeros.
QString sliceList(const QSize &image, int orientation, int step);
// Section k of a ":" list; empty when missing.
QString slice(const QString &list, int k);
} // namespace kvbutton

// A push button whose looks come from one image strip or per-state images.
class SSPushButton : public QPushButton {
    Q_OBJECT
public:
    explicit SSPushButton(QWidget *parent = nullptr);
    void Init() { m_pressedState = false; }
    void setBorderImage(const QString &path, const int &orientation, const int &step, const int &kind, const int &first);
    void setSSText(QString slices, int kind, int first);
    void setImage(const QString &normal, const QString &hover, const QString &pressed, const QString &disabled, int flag);
    void setStatusIcon(QString normal, QString hover, QString pressed, QString disabled);
    void switchStatusIcon() { std::swap(m_normal, m_hover); }
    void setListButtonHidden(bool hidden, QWidget *container);
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString m_normal;
    QString m_hover;
    QString m_pressed;
    QString m_disabled;
    bool m_filterInstalled = false;
    bool m_pressedState = false;
};

// The tool-button form, with checked states and hover signals.
class SSToolButton : public QToolButton {
    Q_OBJECT
public:
    SSToolButton(QWidget *parent = nullptr, bool hoverSignals = false);
    void Init() { m_pressedState = false; }
    void setBorderImage(const QString &path, const int &orientation, const int &step, const int &kind, const int &first);
    void setSSText(QString slices, int kind, int first);
    void setImage(const QString &normal, const QString &hover, const QString &pressed, const QString &disabled);
    void setStatusIcon(QString normal, QString hover, QString pressed, QString disabled);
    void switchStatusIcon() { std::swap(m_normal, m_hover); }
    void setListButtonHidden(bool hidden, QWidget *container);
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void MouseEnter();
    void MouseLeave();

private:
    QString m_normal;
    QString m_hover;
    QString m_pressed;
    QString m_disabled;
    bool m_filterInstalled = false;
    bool m_pressedState = false;
    bool m_hoverSignals;
};

// A home-page tile: picture that changes under the pointer and a caption.
class HomeToolButton : public QWidget {
    Q_OBJECT
public:
    explicit HomeToolButton(QWidget *parent = nullptr);
    void setTextAndID(QString text, int id);
    void setStatusIcon(QString normal, QString hover, QString pressed, QString disabled);
    void setDisable(bool disabled) { m_disabled = disabled; }
    int hovered() const { return m_hovered; }
    QLabel *caption() const { return m_caption; }
    bool eventFilter(QObject *watched, QEvent *event) override;

signals:
    void mouseLeave(int id);
    void mouseEnter(int id);
    void mouseClicked(int id);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_id = 0;
    QLabel *m_caption = nullptr;
    QString m_normal;
    QString m_hover;
    QString m_pressed;
    QString m_disabledImage;
    int m_hovered = 0;
    bool m_disabled = false;
    QSvgRenderer *m_svg = nullptr;
};

// A title-bar widget above a content widget; tells when the pointer enters
// (hide(false)) and leaves (hide(true)).
class KvDockWidget : public QFrame {
    Q_OBJECT
public:
    explicit KvDockWidget(QWidget *parent = nullptr);
    void setTitleBarWidget(QWidget *widget);
    QWidget *titleBarWidget() const { return m_title; }
    void setWidget(QWidget *widget);
    QWidget *widget() const { return m_content; }

signals:
    void hide(bool hidden);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QVBoxLayout *m_layout = nullptr;
    QWidget *m_title = nullptr;
    QWidget *m_content = nullptr;
};

// A radio button whose indicator is drawn from images.
class SSRadioButton : public QRadioButton {
    Q_OBJECT
public:
    explicit SSRadioButton(QWidget *parent = nullptr);
    void setImage(const QString &unchecked, const QString &hover, const QString &pressed, const QString &disabled, int size);
    void setBorderImage(const QString &path, const int &direction, const int &frame, const int &kind, const int &size,
                        const int &first);
    void setSSText(QString slices, int kind, int first);

private:
    QString sizeRule() const;
    QString m_strip;
    int m_indicatorSize = 0;
};

// A plain frame filled with one colour (record-type colour key).
class Widget_Record_color : public QFrame {
    Q_OBJECT
public:
    explicit Widget_Record_color(QWidget *parent = nullptr);
    void setBackground(QColor color) { m_color = color; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};
