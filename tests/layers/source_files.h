#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// One file of the tree that a check reads: its path relative to the root and its text.
struct SourceFile
{
    QString path;
    QString text;
};

// Every file under `folders` of `root` whose name matches one of `patterns` (as "*.cpp"), each
// with its text; files that cannot be read are left out.
QList<SourceFile> sourceFiles(const QString& root, const QStringList& folders, const QStringList& patterns);
