/*
 * Reads the tab-separated setup the build wrote, runs qmllint as a child process and turns its
 * JSON report into findings. The caller reads the setup once and passes it to each run. A run ends
 * either with a failure text or with ran set, so an empty findings list means something only when
 * ran is true.
 */
#include "qml_lint.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

namespace {

QStringList lintList(const QString& field)
{
    // An empty field gives an empty list; a blank entry kept here would become an empty -I or
    // --resource argument.
    return field.split(u'|', Qt::SkipEmptyParts);
}

QString lineOf(const QString& file, int line)
{
    QFile source(file);
    // Lines count from 1, and a warning without a line arrives as 0, which yields no text.
    if (line < 1 || !source.open(QIODevice::ReadOnly))
        return {};
    const QList<QByteArray> lines = source.readAll().split('\n');
    return line <= lines.size() ? QString::fromUtf8(lines.at(line - 1)).trimmed() : QString();
}

}  // namespace

QmlLintSetup readQmlLintSetup(const QString& path)
{
    QmlLintSetup setup;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return setup;
    for (const QByteArray& raw : file.readAll().split('\n')) {
        const QStringList fields = QString::fromUtf8(raw).split(u'\t');
        // The number of fields tells the rows apart: two make a setting, four a module. Other
        // rows, such as the blank one after the last newline, are skipped.
        if (fields.size() == 2 && fields.at(0) == QLatin1String("qmllint"))
            setup.qmllint = fields.at(1);
        else if (fields.size() == 2 && fields.at(0) == QLatin1String("imports"))
            setup.importDirs = lintList(fields.at(1));
        else if (fields.size() == 4)
            setup.modules.append({fields.at(0), fields.at(1), lintList(fields.at(2)), lintList(fields.at(3))});
    }
    return setup;
}

QmlLintRun lintQml(const QmlLintSetup& setup, const QStringList& files, const QStringList& resources,
                   const QString& workingDir)
{
    QmlLintRun run;
    // The dash after --json sends the report to standard output, where it is read back below.
    QStringList arguments{QStringLiteral("--bare"), QStringLiteral("--unqualified"), QStringLiteral("disable"),
                          QStringLiteral("--json"), QStringLiteral("-")};
    for (const QString& dir : setup.importDirs)
        arguments << QStringLiteral("-I") << dir;
    for (const QString& resource : resources)
        arguments << QStringLiteral("--resource") << resource;
    arguments << files;

    QProcess lint;
    lint.setWorkingDirectory(workingDir);
    lint.start(setup.qmllint, arguments);
    // A program that never started also fails this wait. Only a crash or the two-minute limit
    // counts here; a nonzero exit code does not, and the report is still read.
    if (!lint.waitForFinished(120000) || lint.exitStatus() != QProcess::NormalExit) {
        run.failure = QStringLiteral("%1 did not finish: %2").arg(setup.qmllint, lint.errorString());
        return run;
    }
    QJsonParseError error;
    const QJsonDocument report = QJsonDocument::fromJson(lint.readAllStandardOutput(), &error);
    if (error.error != QJsonParseError::NoError || !report.isObject()) {
        run.failure = QStringLiteral("qmllint gave no report: %1 %2")
                          .arg(error.errorString(), QString::fromUtf8(lint.readAllStandardError()));
        return run;
    }
    // Set only once the report has parsed, so ran and failure never go together.
    run.ran = true;
    for (const QJsonValue& fileValue : report.object().value(QLatin1String("files")).toArray()) {
        const QJsonObject file = fileValue.toObject();
        const QString name = file.value(QLatin1String("filename")).toString();
        for (const QJsonValue& warningValue : file.value(QLatin1String("warnings")).toArray()) {
            const QJsonObject warning = warningValue.toObject();
            // The report also carries infos, which are dropped by their type.
            if (warning.value(QLatin1String("type")).toString() != QLatin1String("warning"))
                continue;
            const int line = warning.value(QLatin1String("line")).toInt();
            run.findings.append({name, line, warning.value(QLatin1String("column")).toInt(),
                                 warning.value(QLatin1String("message")).toString(), lineOf(name, line)});
        }
    }
    return run;
}
