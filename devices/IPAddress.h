#pragma once
// One IPv4 address edited in four part fields with dots between them. The
// dotted text is kept as typed (empty parts give empty pieces).
#include <QString>
#include <QWidget>

class QLineEdit;

class IPAddress : public QWidget {
    Q_OBJECT
public:
    static constexpr int kPartCount = 4;

    explicit IPAddress(QWidget *parent = nullptr);

    // Sets the four parts from a dotted text; a text of another number of
    // pieces changes nothing. The pieces do not pass the part validator.
    void setIp(const QString &ip);
    QString getIp() const { return m_strIp; }

    QLineEdit *part(int index) const { return m_parts[index]; }
    // The frame's rules for the current edition.
    static QString frameStyleSheet(bool darkEdition);

signals:
    void iptextChange(const QString &ip);

public slots:
    void onTextChanged(const QString &unused);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_parts[kPartCount] = {};
    QString m_strIp;
};
