#pragma once
// Saving checked pictures of the picture tab: the operator picks a folder,
// a name and a picture format; device pictures (Base64 in "Image" or
// "image") are decoded and written in that format, workstation picture
// files are copied. The first picture gets the name, the ones after it the
// name followed by "_<position>"; a file that already exists is never
// overwritten (" (n)" is added instead).
#include "Widget_DialogBase.h"

#include <QJsonObject>
#include <QList>
#include <QStringList>

#include <functional>

class QComboBox;
class kvBaseLineEdit;

class KvPicExportDlg : public Widget_DialogBase {
    Q_OBJECT
public:
    KvPicExportDlg(const QList<QJsonObject> &pictures, const QStringList &paths, QWidget *parent = nullptr);

    kvBaseLineEdit *folderField() const { return m_folder; }
    kvBaseLineEdit *nameField() const { return m_name; }
    QComboBox *formatBox() const { return m_format; }
    // The files written by the last save.
    QStringList written() const { return m_written; }

    // Writes the pictures and files; returns the paths written (pictures
    // that do not decode and files that cannot be copied are left out).
    static QStringList exportTo(const QString &folder, const QString &name, const QString &format,
                                const QList<QJsonObject> &pictures, const QStringList &paths);
    // The export dialog inside the client's frame, run modal; false when
    // cancelled. A runner installed at start-up (the snapshot export of the
    // AI pages) takes its place.
    static bool run(QWidget *parent, const QList<QJsonObject> &pictures, const QStringList &paths);
    using Runner = std::function<bool(QWidget *, const QList<QJsonObject> &, const QStringList &)>;
    static void setRunner(Runner runner);
    // Asks whether the checked workstation pictures may be deleted.
    static bool confirmDelete(QWidget *parent);

public slots:
    void save();

private:
    void browse();

    QList<QJsonObject> m_pictures;
    QStringList m_paths;
    QStringList m_written;
    kvBaseLineEdit *m_folder = nullptr;
    kvBaseLineEdit *m_name = nullptr;
    QComboBox *m_format = nullptr;
};
