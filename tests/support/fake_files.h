#pragma once
#include "core/platform/documents_folder.h"
#include "core/platform/file_picker.h"

#include <QList>
#include <QTemporaryDir>

#include <stdexcept>

// File dialogs the test answers: the next pick hands over `picked` (nothing: cancelled), a
// save keeps the bytes under `savePath` (empty: cancelled); either throws `failure` when set.
class FakeFilePicker final : public FilePicker
{
    Q_OBJECT
public:
    std::optional<PickedFile> picked;
    QString savePath = QStringLiteral("/exports/saved.csv");
    QString failure;

    QList<QStringList> pickedExtensions;
    struct Save
    {
        QString title;
        QString suggestedName;
        QStringList extensions;
        QByteArray bytes;
    };
    QList<Save> saves;

    QCoro::Task<std::optional<PickedFile>> pickFile(QStringList extensions) override
    {
        pickedExtensions << extensions;
        failIfAsked();
        co_return std::optional<PickedFile>(picked);
    }
    QCoro::Task<std::optional<QString>> saveFile(QString title, QString suggestedName, QStringList extensions,
                                                  QByteArray bytes) override
    {
        failIfAsked();
        if (savePath.isEmpty())
            co_return std::nullopt;
        saves << Save{title, suggestedName, extensions, bytes};
        co_return std::optional<QString>(savePath);
    }

private:
    void failIfAsked() const
    {
        if (!failure.isEmpty())
            throw std::runtime_error(failure.toStdString());
    }
};

// A documents folder of the test's own, gone with the fake.
class TemporaryDocumentsFolder final : public DocumentsFolder
{
    Q_OBJECT
public:
    QString path() const override { return m_folder.path(); }

private:
    QTemporaryDir m_folder;
};
