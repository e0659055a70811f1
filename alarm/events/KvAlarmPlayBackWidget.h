#pragma once
// Stand-in of the alarm clip player: holds the clip's path and shows its file
// name; a double click asks for the full-screen player. The real player
// (decoding, statuses, snapshots) replaces it with the same face.
#include <QLabel>
#include <QString>

class KvAlarmPlayBackWidget : public QLabel {
    Q_OBJECT
public:
    explicit KvAlarmPlayBackWidget(QWidget *parent = nullptr);

    void setfilePath(const QString &path);
    void stop();
    const QString &filePath() const { return m_path; }

signals:
    void videoFullScreen(QString path);

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    QString m_path;
};
