#pragma once
#include <QList>
#include <QString>

// Every module import of the QML files under src/ of `root`, each named by the folder its URI
// mirrors (`import features.billing` is src/features/billing), so the layer rules judge it as
// they judge an include. Qt's own modules and imports by path are left out.
struct QmlImport
{
    QString file;
    QString uri;
    QString folder;
    int line;
};

// The folder under src/ that a module URI mirrors; empty for Qt's modules.
QString folderOfUri(const QString& uri);
QList<QmlImport> qmlImports(const QString& root);
