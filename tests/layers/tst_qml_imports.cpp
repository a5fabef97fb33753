// The QML files keep the layers their C++ keeps: a module import is judged as an include of the
// module's folder, so a feature's screen importing the application, or a feature it does not
// declare, is refused, and every import names a module the tree has.
#include "layer_rules.h"
#include "qml_imports.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

namespace {

// Imports the tree still makes against the order, each with what removes it. Nothing else may.
struct QmlTolerance
{
    QString file;    // path prefix of the importing file
    QString folder;  // the imported module's folder
    QString why;
};

// The list is built on the first call and handed out by reference, so tolerated() can take begin()
// and end() from two separate calls and still walk one container. Returning it by value would
// break that pairing.
const QList<QmlTolerance>& qmlTolerances()
{
    static const QList<QmlTolerance> list{
        {QStringLiteral("src/features/billing/"), QStringLiteral("src/shared/widgets"),
         QStringLiteral("the till's customer and loyalty widgets sit above the features they serve; they move into "
                        "the credit ledger's feature with its screens")},
    };
    return list;
}

// Both parts must fit: the importing file by prefix, the imported folder exactly. A file under
// src/features/billing/ importing src/shared/widgets passes, but the same file importing another
// refused folder does not. The slash ending the prefix keeps a folder whose name merely starts
// with billing from matching.
bool tolerated(const QmlImport& import)
{
    return std::any_of(qmlTolerances().begin(), qmlTolerances().end(), [&](const QmlTolerance& tolerance) {
        return import.file.startsWith(tolerance.file) && import.folder == tolerance.folder;
    });
}

}  // namespace

class TestQmlImports : public QObject
{
    Q_OBJECT

private slots:
    void eachImportIsJudgedAsItsFolder_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("uri");
        QTest::addColumn<QString>("verdict");

        QTest::newRow("a feature screen imports the application")
            << "src/features/orders/screens/OrdersScreen.qml" << "app" << "refused";
        QTest::newRow("a feature screen imports the shell")
            << "src/features/orders/screens/OrdersScreen.qml" << "app.shell" << "refused";
        QTest::newRow("a feature screen imports its own module")
            << "src/features/orders/screens/OrdersScreen.qml" << "features.orders" << "allowed";
        QTest::newRow("a feature screen imports core's navigator")
            << "src/features/orders/screens/OrdersScreen.qml" << "core.routing" << "allowed";
        QTest::newRow("a feature screen imports the texts")
            << "src/features/orders/screens/OrdersScreen.qml" << "l10n" << "allowed";
        // This row and the next fix the direction of a declared dependency: billing may import
        // permissions, while permissions may not import billing.
        QTest::newRow("a feature screen imports a declared feature")
            << "src/features/billing/screens/BillingScreen.qml" << "features.permissions" << "allowed";
        QTest::newRow("a feature screen imports an undeclared feature")
            << "src/features/permissions/widgets/PanelCountBadge.qml" << "features.billing" << "refused";
        QTest::newRow("a core widget imports a feature")
            << "src/core/widgets/AppButton.qml" << "features.billing" << "refused";
        QTest::newRow("the shell imports a feature") << "src/app/shell/AppShell.qml" << "features.staff" << "allowed";
        QTest::newRow("Qt's own module") << "src/features/orders/screens/OrdersScreen.qml" << "QtQuick.Controls"
                                         << "allowed";
    }
    void eachImportIsJudgedAsItsFolder()
    {
        QFETCH(QString, file);
        QFETCH(QString, uri);
        QFETCH(QString, verdict);
        // The rows are judged by the tree's real layers file, not by a made-up one, so changing
        // what a feature declares there can turn a row's verdict.
        const LayerRules rules(LayerRules::read(testPath(LAYERS_FILE)));
        const QString folder = folderOfUri(uri);
        // An empty folder marks a module that is not the tree's own, such as QtQuick.Controls. No
        // layer applies to it, so it is allowed without asking the rules.
        const LayerRules::Verdict judged =
            folder.isEmpty() ? LayerRules::Verdict::Allowed : rules.judge(file, folder).verdict;
        QCOMPARE(judged == LayerRules::Verdict::Refused ? QStringLiteral("refused") : QStringLiteral("allowed"), verdict);
    }

    void noQmlFileImportsFromALayerAbove()
    {
        const LayerRules rules(LayerRules::read(testPath(LAYERS_FILE)));
        const QDir root(testPath(SOURCE_ROOT));
        const QList<QmlImport> imports = qmlImports(root.path());
        // A scan that found no imports would leave the refused list empty and pass. The floor of
        // 100 makes a wrong source root or a broken reader fail here instead.
        QVERIFY(imports.size() > 100);
        QStringList refused;
        for (const QmlImport& import : imports) {
            // A module's folder counts as real only if it holds a CMakeLists.txt. The loop does
            // not stop at a missing one: the same import is still judged below, so it can be
            // listed twice.
            if (!QFileInfo(root.filePath(import.folder + QStringLiteral("/CMakeLists.txt"))).exists())
                refused.append(QStringLiteral("%1:%2 imports %3, which no folder of the tree is")
                                   .arg(import.file).arg(import.line).arg(import.uri));
            const LayerRules::Judgement judgement = rules.judge(import.file, import.folder);
            if (judgement.verdict == LayerRules::Verdict::Refused && !tolerated(import))
                refused.append(QStringLiteral("%1:%2 imports %3: %4")
                                   .arg(import.file).arg(import.line).arg(import.uri, judgement.reason));
        }
        // Refusals are gathered over the whole tree before this check, so one failing run names
        // them all.
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
        // The reverse check: each tolerance must match at least one import still made, so an entry
        // has to be deleted together with the import it excused. It is reached only when nothing
        // was refused, as a failed QVERIFY2 returns from the test.
        for (const QmlTolerance& tolerance : qmlTolerances()) {
            const bool used = std::any_of(imports.begin(), imports.end(), [&](const QmlImport& import) {
                return import.file.startsWith(tolerance.file) && import.folder == tolerance.folder;
            });
            QVERIFY2(used, qPrintable("a tolerated import the tree no longer makes: " + tolerance.file + " -> "
                                      + tolerance.folder));
        }
    }
};

QTEST_GUILESS_MAIN(TestQmlImports)
#include "tst_qml_imports.moc"
