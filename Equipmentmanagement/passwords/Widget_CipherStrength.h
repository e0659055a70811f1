#pragma once
// Rates a password as it is typed and shows the rating as three bars:
// nothing typed, weak (red), medium (yellow) or strong (green). Feedback
// only; no page refuses a password because of it.
#include <QString>
#include <QWidget>

class Widget_CipherStrength : public QWidget {
    Q_OBJECT
public:
    static constexpr unsigned char kLevelNone = 0;
    static constexpr unsigned char kLevelWeak = 1;
    static constexpr unsigned char kLevelMedium = 2;
    static constexpr unsigned char kLevelStrong = 3;

    explicit Widget_CipherStrength(QWidget *parent = nullptr);
    void SetPasswordLevel(unsigned char level);
    static unsigned char rate(const QString &text);
    // The style sheets of the three bars, left to right (tests).
    QStringList barStyles() const;

public slots:
    void onPasswordEditTextChange(QString text);

private:
    void InitPasswordStrength();

    QWidget *m_bars[3] = {};
    QString m_strong;
    QString m_medium;
    QString m_weak;
    QString m_empty;
};
