/*
 * Walks each folder with its subfolders and reads the matching files as UTF-8, in the order the
 * folders are given.
 */
#include "source_files.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>

QList<SourceFile> sourceFiles(const QString& root, const QStringList& folders, const QStringList& patterns)
{
    const QDir top(root);
    QList<SourceFile> found;
    for (const QString& folder : folders) {
        QDirIterator files(top.filePath(folder), patterns, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            // Text mode turns CRLF into a bare newline, so splitting on newlines leaves no
            // carriage return.
            if (file.open(QIODevice::ReadOnly | QIODevice::Text))
                found.append({top.relativeFilePath(path), QString::fromUtf8(file.readAll())});
        }
    }
    return found;
}
