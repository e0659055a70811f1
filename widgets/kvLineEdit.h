#pragma once
#include "kvBaseLineEdit.h"

class QAction;

// Line edit for passwords and length-limited names: an eye button that shows
// or hides the text, an optional length limit and format pattern enforced
// while typing, and a guarded mode (on unless plain editing is set) in which
// the text cannot be selected, copied, cut or pasted.
class kvLineEdit : public kvBaseLineEdit {
    Q_OBJECT
public:
    static constexpr int kDefaultMaxLength = 32;
    static constexpr int kTolvaMaxLength = 16;

    explicit kvLineEdit(QWidget *parent = nullptr);

    void SetLength(int length) { m_maxLength = length; }
    int maxLengthLimit() const { return m_maxLength; }
    void setLimitFormet(QString pattern) { m_pattern = pattern; }
    void setText(QString text);
    void setEyesShow(bool show);
    QAction *eyeAction() const { return m_eye; }
    QString eyeIcon() const { return m_eyeIcon; }

    bool m_bCopyAllowed = false;
    bool m_bPlainEditing = false;
    bool m_bLengthLimit = false;

signals:
    void pwdChanged(QString text);

public slots:
    void ShowpassWord();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void checkInput(const QString &text);
    void setEyeIcon(const char *name);

    int m_maxLength;
    QAction *m_eye = nullptr;
    QString m_pattern;
    QString m_eyeIcon;
};
