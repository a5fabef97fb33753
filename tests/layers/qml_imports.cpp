#include "qml_imports.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

QString folderOfUri(const QString& uri)
{
    if (uri.startsWith(QLatin1String("Qt")))
        return QString();
    return QStringLiteral("src/") + QString(uri).replace(u'.', u'/');
}

QList<QmlImport> qmlImports(const QString& root)
{
    static const QRegularExpression importLine(QStringLiteral(R"re(^\s*import\s+([A-Za-z_][A-Za-z0-9_.]*))re"));
    const QDir top(root);
    QList<QmlImport> imports;
    QDirIterator files(top.filePath(QStringLiteral("src")), {QStringLiteral("*.qml")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            continue;
        const QString relative = top.relativeFilePath(path);
        QTextStream in(&file);
        int number = 0;
        while (!in.atEnd()) {
            const QString line = in.readLine();
            ++number;
            const QRegularExpressionMatch match = importLine.match(line);
            if (!match.hasMatch())
                continue;
            const QString uri = match.captured(1);
            const QString folder = folderOfUri(uri);
            if (!folder.isEmpty())
                imports.append({relative, uri, folder, number});
        }
    }
    return imports;
}
