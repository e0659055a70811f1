#pragma once
// The operator's choices of local files for the device pages. The pages may
// only read and write what the operator picked here; tests install a
// chooser that plays the operator.
#include <QString>

#include <functional>

namespace kvweb {

enum class Choice {
    Folder,
    ExistingFile,
    SaveFile, // asks before replacing an existing file
};

struct ChoiceRequest {
    Choice kind = Choice::ExistingFile;
    QString startFolder;
    QString suggestedName;
    QString filter;
};

// The chosen path, or empty when the operator cancelled.
QString chooseFile(const ChoiceRequest &request);
void setFileChooser(std::function<QString(const ChoiceRequest &)> chooser);

// Asks the operator whether an existing file may be replaced.
bool confirmOverwrite(const QString &path);
void setOverwriteConfirm(std::function<bool(const QString &)> confirm);

} // namespace kvweb
