#pragma once
#include <QFileDialog>
#include <QPointer>
#include <QObject>
#include <QStringList>
#include <functional>

// The client's file dialog: Qt's own widget dialog rather than the system
// panel, so that the client's style sheets and delegate apply; kept above
// the video views while it exists.
class KvMacFileDialog : public QFileDialog {
    Q_OBJECT
public:
    explicit KvMacFileDialog(QWidget *parent = nullptr);
    ~KvMacFileDialog() override;

    // Runs the dialog modally, through the runner that tests install to play
    // the user (KvFileDialog::setDialogRunner) when there is one. Pages that
    // build the dialog themselves run it with this instead of exec().
    int run();
};

// One-shot wrapper: fill in the public settings, call showDialog() once,
// read the chosen file, files and filter.
class KvFileDialog : public QObject {
    Q_OBJECT
public:
    explicit KvFileDialog(QObject *parent = nullptr);
    ~KvFileDialog() override;

    // True when the operator accepted the dialog (its choice may still be
    // empty), false when he cancelled it; a later call runs nothing and
    // answers the same.
    bool showDialog();
    void verifySuffix();

    bool m_bSetOption = false;
    QString m_strTitle; // the window title; empty keeps Qt's own
    QString m_strFilter;
    QString m_strDir;
    QString m_strFile;
    QString m_strSelectedFilter;
    QStringList m_filterList;
    QStringList m_fileList;
    bool m_bAccepted = false;
    KvMacFileDialog *m_pDialog = nullptr;
    QPointer<KvMacFileDialog> m_guard; // m_pDialog while it lives
    QFileDialog::Option m_option = QFileDialog::ShowDirsOnly;
    QFileDialog::FileMode m_fileMode = QFileDialog::AnyFile;
    QFileDialog::AcceptMode m_acceptMode = QFileDialog::AcceptOpen;

    // Runs the dialog modally; tests install a runner that plays the user.
    static void setDialogRunner(std::function<int(KvMacFileDialog *)> runner);
};
