#pragma once
// Plays the user in the client's file dialog: each time a page runs one, the
// next answer is given (a file chosen, optionally with a name filter, or
// Cancel) and what the page asked for is recorded; and every dialog that
// listed itself with the main window is recorded too.
#include "KvDialogsSupport.h"
#include "KvFileDialog.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

namespace emaptest {

class FileDialogAnswers
{
public:
    struct Answer {
        QString file; // empty: the user cancels
        QString filter;
    };
    struct Asked {
        QString folder;
        QStringList filters;
        QFileDialog::FileMode fileMode = QFileDialog::AnyFile;
        QFileDialog::AcceptMode acceptMode = QFileDialog::AcceptOpen;
        QFileDialog::ViewMode viewMode = QFileDialog::Detail;
        bool widgetDialog = false;
        bool listedWithMainWindow = false;
        QWidget *parent = nullptr;
    };

    explicit FileDialogAnswers(QList<Answer> answers) : m_answers(std::move(answers))
    {
        kvdialogs::setTopWidgetRegistrar([this](QWidget *w, bool add) {
            if (add)
                m_listed.insert(w);
            else
                m_listed.remove(w);
        });
        KvFileDialog::setDialogRunner([this](KvMacFileDialog *d) {
            Asked a;
            a.folder = d->directory().absolutePath();
            a.filters = d->nameFilters();
            a.fileMode = d->fileMode();
            a.acceptMode = d->acceptMode();
            a.viewMode = d->viewMode();
            a.widgetDialog = d->testOption(QFileDialog::DontUseNativeDialog);
            a.listedWithMainWindow = m_listed.contains(d);
            a.parent = d->parentWidget();
            asked << a;
            if (m_answers.isEmpty() || m_answers.first().file.isEmpty()) {
                if (!m_answers.isEmpty())
                    m_answers.removeFirst();
                return int(QDialog::Rejected);
            }
            const Answer answer = m_answers.takeFirst();
            // The filter first, then the name: choosing a filter after typing
            // lets Qt's dialog rewrite the typed suffix.
            if (!answer.filter.isEmpty())
                d->selectNameFilter(answer.filter);
            d->selectFile(answer.file);
            return int(QDialog::Accepted);
        });
    }
    ~FileDialogAnswers()
    {
        KvFileDialog::setDialogRunner(nullptr);
        kvdialogs::setTopWidgetRegistrar(nullptr);
    }
    FileDialogAnswers(const FileDialogAnswers &) = delete;
    FileDialogAnswers &operator=(const FileDialogAnswers &) = delete;

    bool allAnswered() const { return m_answers.isEmpty(); }
    QList<Asked> asked;

private:
    QList<Answer> m_answers;
    QSet<QWidget *> m_listed;
};

} // namespace emaptest
