// The QML tools resolve every name the tree's QML uses: no import they cannot find, no type
// they do not know, no property the type they see lacks. What a view-model inherits, or holds
// of a type another module declares, is known through the modules' declared dependencies.
// Unqualified access (ids and properties of enclosing objects named bare) is left out: the
// delegates use it throughout.
#include "qml_lint.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

namespace {

// The warnings that say a name is not resolved.
bool unresolved(const QString& message)
{
    // The pattern is unanchored and case-sensitive, so one of these phrases anywhere in the
    // message is enough: 'Property "x" not found on type "Y"' counts through "not found". Warnings
    // with none of the phrases are ignored by the tests below.
    static const QRegularExpression shape(QStringLiteral(
        "not found|not resolved|No type found|Failed to import|while importing module"));
    return shape.match(message).hasMatch();
}

// Names Qt 6.4's own type descriptions leave out, though they resolve when the program runs;
// each is tolerated only on a line that uses it so. Nothing else may go unresolved.
struct LintTolerance
{
    QRegularExpression message;
    QString source;  // text the flagged line holds
    QString why;
};

// The one list lives for the whole run. everyToleranceIsStillNeeded() tells entries apart by
// address, so this has to return a reference to the same objects each time, not a copy.
const QList<LintTolerance>& lintTolerances()
{
    static const QList<LintTolerance> list{
        {QRegularExpression(QStringLiteral("^Property \"\\w+Role\" not found on type \"DialogButtonBox\"$")),
         QStringLiteral("DialogButtonBox."),
         QStringLiteral("Qt 6.4 describes DialogButtonBox without the button roles it has at run time")},
        {QRegularExpression(QStringLiteral("^Property \"state\" not found on type \"QQmlApplication\"$")),
         QStringLiteral("Qt.application.state"), QStringLiteral("Qt 6.4 describes Qt.application without its state")},
        {QRegularExpression(QStringLiteral("^Property \"visible\" not found on type \"QObject\"$")),
         QStringLiteral("Qt.inputMethod.visible"), QStringLiteral("Qt 6.4 describes Qt.inputMethod as a plain object")},
        {QRegularExpression(QStringLiteral("^Property \"indexOf\" not found on type \"QStringList\"$")),
         QStringLiteral(".indexOf("), QStringLiteral("Qt 6.4's tools know no array methods of a string list")},
        {QRegularExpression(QStringLiteral("^Property \"toString\" not found on type \"QUrl\"$")),
         QStringLiteral(".toString()"), QStringLiteral("Qt 6.4's tools know no methods of a url")},
        {QRegularExpression(QStringLiteral("^Property \"print\" not found on type \"\\w+\"$")), QStringLiteral(".print()"),
         QStringLiteral("Qt 6.4's qmllint finds no C++ method named print, where QML calls it")},
        {QRegularExpression(QStringLiteral("^(ValueAxis was not found\\. Did you add all import paths\\?|'ValueAxis' is used but it is not resolved|Type ValueAxis is used but it is not resolved)$")),
         QStringLiteral("ValueAxis {"),
         QStringLiteral("Qt 6.4 describes QtCharts' ValueAxis as a foreign type its qmllint does not resolve")},
        {QRegularExpression(QStringLiteral("^Type \"(QDate|qlonglong)\" of property \"\\w+\" not found")), QString(),
         QStringLiteral("Qt 6.4's tools know no QDate or qint64, which QML reads as a Date and a number")},
    };
    return list;
}

// Returns the entry that excuses a finding, or null when none does. The message and the flagged
// source line must both fit: the missing "state" of QQmlApplication is excused on a line holding
// Qt.application.state and refused on one without it.
const LintTolerance* toleranceFor(const QmlLintFinding& finding)
{
    // The first match wins. An entry whose findings are all taken by an earlier one is never
    // returned, and everyToleranceIsStillNeeded() would then report it as not needed, so patterns
    // should not overlap.
    for (const LintTolerance& tolerance : lintTolerances())
        if (tolerance.message.match(finding.message).hasMatch() && finding.sourceLine.contains(tolerance.source))
            return &tolerance;
    return nullptr;
}

QString described(const QmlLintFinding& finding)
{
    // The message and the source line go into one arg() call, which fills both places together.
    // With chained calls, a "%1" inside the message would be taken for a place to fill with the
    // source line.
    return QStringLiteral("%1:%2:%3: %4\n    %5")
        .arg(finding.file).arg(finding.line).arg(finding.column).arg(finding.message, finding.sourceLine);
}

// The setup file is read once, on first use. Tests take iterators and references into its module
// list from separate calls, which works because each call returns the same object.
const QmlLintSetup& lintSetup()
{
    static const QmlLintSetup setup = readQmlLintSetup(testPath(QML_LINT_FILE));
    return setup;
}

// Each module linted once per run; the tolerance check reads what the modules' rows found.
const QmlLintRun& moduleRun(const QmlLintModule& module)
{
    // Runs are kept by module URI, so two modules sharing a URI would share one result. The
    // returned reference points into the hash, and a later insert may move its entries: finish
    // with one module's run before asking for the next.
    static QHash<QString, QmlLintRun> runs;
    auto found = runs.constFind(module.uri);
    // A run that failed is stored like a good one, so the tool is not started again for that
    // module. Callers therefore check ran before they read the findings.
    if (found == runs.constEnd())
        found = runs.insert(module.uri, lintQml(lintSetup(), module.files, module.resources, module.sourceDir));
    return *found;
}

}  // namespace

class TestQmlLint : public QObject
{
    Q_OBJECT

private slots:
    void theBuildNamesTheToolAndTheModules()
    {
        const QmlLintSetup& setup = lintSetup();
        QVERIFY2(QFile::exists(setup.qmllint), qPrintable("no qmllint at " + setup.qmllint));
        QVERIFY(!setup.importDirs.isEmpty());
        // One known module with files stands as proof that the list was really written. With an
        // empty list the per-module checks further down would have nothing to lint and nothing to
        // refuse.
        const bool billing = std::any_of(setup.modules.begin(), setup.modules.end(), [](const QmlLintModule& module) {
            return module.uri == QLatin1String("features.billing") && !module.files.isEmpty();
        });
        QVERIFY2(billing, "qml_lint.txt lists no features.billing with its QML files");
    }

    // A scratch file beside a feature's screens, linted as its module's files are.
    void unresolvedNamesAreRefused_data()
    {
        // Both outcomes are needed: the refused rows catch a setup in which qmllint reports
        // nothing, and the accepted ones catch a setup in which it cannot resolve the tree's
        // modules at all.
        QTest::addColumn<QString>("qml");
        QTest::addColumn<bool>("refused");

        QTest::newRow("a property the view-model lacks")
            << "import QtQuick\nimport features.products\n"
               "Item { property VendorsScreenModel model: null; width: model.noSuchWidth }"
            << true;
        QTest::newRow("an unknown import") << "import QtQuick\nimport features.nosuch\nItem {}" << true;
        QTest::newRow("an unknown type") << "import QtQuick\nItem { NoSuchItem {} }" << true;
        QTest::newRow("a status the view-model inherits")
            << "import QtQuick\nimport core.widgets\nimport features.products\n"
               "Item { property VendorsScreenModel model: null; visible: model.status === ScreenModel.Ready }"
            << false;
        QTest::newRow("a record list's count")
            << "import QtQuick\nimport features.products\n"
               "Item { property VendorsScreenModel model: null; width: model.vendors.count }"
            << false;
    }
    void unresolvedNamesAreRefused()
    {
        QFETCH(QString, qml);
        QFETCH(bool, refused);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath(QStringLiteral("Scratch.qml"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(qml.toUtf8());
        // QFile buffers what is written, so the file is closed before linting to make sure the
        // tool reads the whole text. The directory and the scratch file are removed when dir goes
        // out of scope, after the run.
        file.close();
        const QmlLintRun run = lintQml(lintSetup(), {path}, {}, dir.path());
        // Without this check, a tool that never started would yield no findings and pass the rows
        // that expect none.
        QVERIFY2(run.ran, qPrintable(run.failure));
        QStringList unresolvedFindings;
        for (const QmlLintFinding& finding : run.findings)
            if (unresolved(finding.message))
                unresolvedFindings.append(described(finding));
        // The list must be empty exactly when the row is not refused. For a refused row with one
        // finding this reads false != true and passes; with no finding it reads true != true and
        // fails. Tolerances are not consulted here.
        QVERIFY2(unresolvedFindings.isEmpty() != refused, qPrintable(unresolvedFindings.join(u'\n')));
    }

    void eachModuleResolvesEveryName_data()
    {
        QTest::addColumn<QString>("uri");
        // One row per module, named by its URI, so a failure points at the module. Modules without
        // QML files get no row, as there is nothing to lint.
        for (const QmlLintModule& module : lintSetup().modules)
            if (!module.files.isEmpty())
                QTest::newRow(qPrintable(module.uri)) << module.uri;
    }
    void eachModuleResolvesEveryName()
    {
        QFETCH(QString, uri);
        const auto module = std::find_if(lintSetup().modules.begin(), lintSetup().modules.end(),
                                         [&](const QmlLintModule& candidate) { return candidate.uri == uri; });
        // The iterator is dereferenced right below, so a URI without a module has to stop the test
        // here.
        QVERIFY(module != lintSetup().modules.end());
        const QmlLintRun& run = moduleRun(*module);
        QVERIFY2(run.ran, qPrintable(run.failure));
        QStringList refused;
        for (const QmlLintFinding& finding : run.findings)
            if (unresolved(finding.message) && !toleranceFor(finding))
                refused.append(described(finding));
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
    }

    // Walks the same runs as the per-module rows. After those rows the results come from the
    // cache; when this test is run alone, it lints each module with files itself.
    void everyToleranceIsStillNeeded()
    {
        QSet<const LintTolerance*> used;
        for (const QmlLintModule& module : lintSetup().modules) {
            if (module.files.isEmpty())
                continue;
            const QmlLintRun& run = moduleRun(module);
            QVERIFY2(run.ran, qPrintable(module.uri + ": " + run.failure));
            // toleranceFor() gives null for a finding nothing excuses, and that null goes into the
            // set too. It does no harm, since the check below looks up only addresses of real
            // entries.
            for (const QmlLintFinding& finding : run.findings)
                if (unresolved(finding.message))
                    used.insert(toleranceFor(finding));
        }
        for (const LintTolerance& tolerance : lintTolerances())
            QVERIFY2(used.contains(&tolerance),
                     qPrintable("a tolerance no QML file needs any more: " + tolerance.message.pattern()));
    }
};

QTEST_GUILESS_MAIN(TestQmlLint)
#include "tst_qml_lint.moc"
