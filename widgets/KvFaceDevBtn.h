#pragma once
#include <QFrame>

class QHBoxLayout;
class QLabel;
class QPushButton;

// Tab-like button of the AI and face pages: a caption, an optional count in
// brackets and a close icon; styled through the "hover", "selected" and
// "pressed" properties and the edition's caption colours.
class KvFaceDevBtn : public QFrame {
    Q_OBJECT
public:
    explicit KvFaceDevBtn(QWidget *parent = nullptr);

    void setName(QString name);
    QString name() const { return m_name; }
    QString caption() const;
    QString captionStyle() const;
    void setNameDirection(Qt::Alignment alignment);
    void setWordWrap(bool on);
    void hideClose();
    void hoverColorChange(bool on) { m_hoverColorMode = on; }
    void setAIScene(bool on) { m_aiScene = on; }
    void setSelectedEx(bool selected, bool force);
    bool isSelectedEx() const { return m_selected; }
    void setSty(bool light);
    QPushButton *closeButton() const { return m_pBtnClose; }

signals:
    void btnClicked();
    void closeTabReq();

public slots:
    void updateBtnName(int total);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void repolish();
    void setCaptionColour(int column);

    QHBoxLayout *m_layout = nullptr;
    QLabel *m_pLabName = nullptr;
    QPushButton *m_pBtnClose = nullptr;
    bool m_pressFlag = false;
    bool m_selected = false;
    bool m_aiScene = false;
    bool m_hoverColorMode = false;
    QString m_name;
};
