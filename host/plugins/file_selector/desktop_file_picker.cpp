/*
 * Lets the person choose a file to read or a place to write, through Qt dialogs awaited as
 * coroutines. Both methods set up a dialog and hand it to runDialog(), which shows it, disposes of
 * it and yields the path; the file work follows. A closed dialog gives nothing, a file error
 * throws with the file's own text.
 */
#include "desktop_file_picker.h"

#include <QCoroSignal>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

#include <stdexcept>

namespace {
// Takes extensions without the dot: "jpg" and "png" give "*.JPG *.PNG (*.jpg *.png)". Qt matches
// by the part in parentheses; the capitals are only the label.
QString nameFilter(const QStringList& extensions)
{
    QStringList patterns;
    for (const QString& extension : extensions)
        patterns << QStringLiteral("*.") + extension;
    return patterns.join(QLatin1Char(' ')).toUpper() + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) +
           QStringLiteral(")");
}

// The chosen path, or nothing when the dialog was closed.
QCoro::Task<std::optional<QString>> runDialog(QPointer<QFileDialog> dialog)
{
    dialog->open();
    const int result = co_await qCoro(dialog.data(), &QDialog::finished);
    std::optional<QString> chosen;
    // The dialog may have been destroyed during the wait, which counts as nothing chosen. It is
    // deleted later because this code may be running from its own signal.
    if (dialog) {
        if (result == QDialog::Accepted && !dialog->selectedFiles().isEmpty())
            chosen = dialog->selectedFiles().constFirst();
        dialog->deleteLater();
    }
    co_return std::optional<QString>(chosen);
}
}

QCoro::Task<std::optional<PickedFile>> DesktopFilePicker::pickFile(QStringList extensions)
{
    QPointer<QFileDialog> dialog = new QFileDialog();
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(nameFilter(extensions));
    const std::optional<QString> path = co_await runDialog(dialog);
    if (!path)
        co_return std::nullopt;
    QFile file(*path);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error(file.errorString().toStdString());
    PickedFile picked{QFileInfo(*path).fileName(), file.readAll()};
    co_return std::optional<PickedFile>(std::move(picked));
}

QCoro::Task<std::optional<QString>> DesktopFilePicker::saveFile(QString title, QString suggestedName,
                                                                 QStringList extensions, QByteArray bytes)
{
    QPointer<QFileDialog> dialog = new QFileDialog();
    dialog->setWindowTitle(title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setNameFilter(nameFilter(extensions));
    // Added when the typed name has no extension: "invoice" becomes "invoice.pdf" if "pdf" comes
    // first.
    if (!extensions.isEmpty())
        dialog->setDefaultSuffix(extensions.constFirst());
    dialog->setDirectory(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation));
    dialog->selectFile(suggestedName);
    const std::optional<QString> path = co_await runDialog(dialog);
    if (!path)
        co_return std::nullopt;
    // QSaveFile replaces the target only at commit(), so a failed write leaves an existing file as
    // it was.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(file.errorString().toStdString());
    co_return std::optional<QString>(*path);
}
