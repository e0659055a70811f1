#pragma once
// One row of the local video player's file list: icon, name, play length or
// state, size, and a remove button shown while the mouse is over the row.
#include <QString>
#include <QWidget>

#include <functional>

class KvClientSvgPushBtn;
class QLabel;

class kvPlayerListItem : public QWidget {
    Q_OBJECT
public:
    // Kinds of file (getFileFactory).
    static constexpr int kOwnFormat = 0;
    static constexpr int kForeignHik = 1;
    static constexpr int kForeignDh = 2;
    static constexpr int kUnreadable = 5;
    static constexpr int kNeedsPassword = -10;

    // The player library's time-range read: (kind, path, reply buffer, size) -> result.
    using TimeRead = std::function<int(int kind, const QString &path, char *out, int size)>;
    static void setTimeRead(TimeRead read);

    explicit kvPlayerListItem(QWidget *parent = nullptr);

    void setFilePath(const QString &path);
    int getFileFactory(const QString &path);
    void setFileStatus(bool encrypted);
    void setFileName(const QString &name);
    bool geteElidedText(const QFont &font, QString &text, int width);
    void setFileSize(qint64 bytes);
    void setFileTime(const QString &text);
    QString getFileName() const;
    QString getPath() const { return m_path; }
    bool isEncrypted() const { return m_encrypted; }
    int fileFactory() const { return m_fileFactory; }
    QString timeText() const;
    QString sizeText() const;
    bool removeButtonVisible() const;
    QString beginTimeText() const { return m_beginTimeText; }
    QString endTimeText() const { return m_endTimeText; }

    static QString sizeToText(qint64 bytes);

signals:
    void remoteCurItem(QWidget *item);

protected:
    void enterEvent(QEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    QLabel *m_pLabPic = nullptr;
    QLabel *m_pLabName = nullptr;
    QLabel *m_pLabTime = nullptr;
    QLabel *m_pLabSize = nullptr;
    KvClientSvgPushBtn *m_pLabBtnRemote = nullptr;
    QString m_path;
    int m_fileFactory = kOwnFormat;
    QString m_endTimeText;
    QString m_beginTimeText;
    bool m_encrypted = false;
};
