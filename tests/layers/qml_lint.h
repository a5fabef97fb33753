#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The QML modules as the build lists them for linting (qml_lint.txt), and qmllint run over
// them with the import folders and resources Qt's own lint targets use.
struct QmlLintModule
{
    QString uri;
    QString sourceDir;
    QStringList resources;
    QStringList files;
};

struct QmlLintSetup
{
    QString qmllint;
    QStringList importDirs;
    QList<QmlLintModule> modules;
};

// One warning qmllint gave: where, what, and the source line it points at.
struct QmlLintFinding
{
    QString file;
    int line = 0;
    int column = 0;
    QString message;
    QString sourceLine;
};

struct QmlLintRun
{
    bool ran = false;
    QString failure;  // why qmllint gave no verdict, when it did not run
    QList<QmlLintFinding> findings;
};

// The setup the build wrote; no modules for a file that cannot be read.
QmlLintSetup readQmlLintSetup(const QString& path);

// Lints `files` against the tree's modules (and `resources`, for a module's own files), with
// unqualified access left out: only warnings, never qmllint's infos.
QmlLintRun lintQml(const QmlLintSetup& setup, const QStringList& files, const QStringList& resources,
                   const QString& workingDir);
