/*
 * Scans QML text line by line for imports that begin with a module name and pairs each with the
 * src/ folder its dots spell out.
 */
#include "qml_imports.h"
#include "source_files.h"

#include <QRegularExpression>

QString folderOfUri(const QString& uri)
{
    // The prefix alone decides, and the empty folder is what makes qmlImports drop the import.
    if (uri.startsWith(QLatin1String("Qt")))
        return QString();
    return QStringLiteral("src/") + QString(uri).replace(u'.', u'/');
}

QList<QmlImport> qmlImports(const QString& root)
{
    // A quoted path fails the first-letter class, so it never matches; a version or alias after
    // the URI stays uncaptured.
    static const QRegularExpression importLine(QStringLiteral(R"re(^\s*import\s+([A-Za-z_][A-Za-z0-9_.]*))re"));
    QList<QmlImport> imports;
    for (const SourceFile& file : sourceFiles(root, {QStringLiteral("src")}, {QStringLiteral("*.qml")})) {
        int number = 0;
        for (const QString& line : file.text.split(u'\n')) {
            ++number;
            const QRegularExpressionMatch match = importLine.match(line);
            if (!match.hasMatch())
                continue;
            const QString uri = match.captured(1);
            const QString folder = folderOfUri(uri);
            if (!folder.isEmpty())
                imports.append({file.path, uri, folder, number});
        }
    }
    return imports;

}
