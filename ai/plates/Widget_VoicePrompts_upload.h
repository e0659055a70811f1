#pragma once
// The small dialog of an audio file chosen for a voice prompt: name, size,
// the type and size check, the start of the packet upload, a progress bar
// and the outcome.
#include "Widget_DialogBase.h"

#include <QPointer>
#include <QString>

class QLabel;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolButton;
class Widget_VoicePrompts_set;

class Widget_VoicePrompts_upload : public Widget_DialogBase {
    Q_OBJECT
public:
    // Files of this many bytes or more are refused.
    static constexpr qint64 kSizeLimitBytes = 1048576;
    static constexpr int kTickMs = 10;
    static constexpr int kSteps = 200;

    Widget_VoicePrompts_upload(Widget_VoicePrompts_set *item, QWidget *parent = nullptr);
    ~Widget_VoicePrompts_upload() override;

    // The refusal message of a file ("File Size exceeds limit" before "The
    // file type is wrong"); empty when the file may be uploaded. The type is
    // the path's suffix: .mp3, .wav or .wma in any letter case.
    static QString refusal(const QString &path, qint64 sizeBytes);
    // "1.50K": two decimals and the unit letter.
    static QString sizeText(qint64 sizeBytes);

    void getFileInfo(QString path, long long size);
    void setFileSize(long long size);

    int tickCount() const { return m_ticks; }
    QTimer *progressTimer() const { return m_timer; }
    QLabel *fileNameLabel() const { return m_labFileName; }
    QLabel *fileSizeLabel() const { return m_labFileSize; }
    QProgressBar *progressBar() const { return m_progressBar; }
    QToolButton *removeButton() const { return m_btnRemove; }
    QToolButton *infoButton() const { return m_btnInfo; }
    QPushButton *uploadButton() const { return m_btnUpload; }
    QPushButton *cancelButton() const { return m_btnCancel; }

public slots:
    void onBtnUploadClicked();
    void onBtnRemoveClicked();
    void onBtnCancelClicked();
    void UploadFileTextStatusRes(bool status, QString errorcode);

private:
    void progressStep();

    QPointer<Widget_VoicePrompts_set> m_item;
    QString m_path;
    qint64 m_size = 0;
    int m_ticks = 0;
    QTimer *m_timer = nullptr;
    QLabel *m_labFileName = nullptr;
    QLabel *m_labFileSize = nullptr;
    QProgressBar *m_progressBar = nullptr;
    QToolButton *m_btnRemove = nullptr;
    QToolButton *m_btnInfo = nullptr;
    QPushButton *m_btnUpload = nullptr;
    QPushButton *m_btnCancel = nullptr;
};
