// The layers hold: every include of the tree stays in its own layer or reaches one its folder
// declares and the order allows, and the order's own table refuses what it must.
#include "layer_rules.h"
#include "support/test_paths.h"

#include <QTest>

namespace {

// A small tree of declarations, as the build writes them, for the table.
QList<LayerDeclaration> sampleLayers()
{
    // Each row is name, paths, dependencies. The app owns two folders and a single file, and the
    // features carry a "features." prefix. Billing depends on permissions but not the other way
    // round, which the rows on undeclared features and on circles rely on.
    return {
        {"core", {"src/core"}, {}},
        {"domain", {"src/domain"}, {"core"}},
        {"cloud", {"cloud"}, {"core", "domain"}},
        {"models", {"src/models"}, {"core", "domain"}},
        {"features.permissions", {"src/features/permissions"}, {"core", "domain", "models"}},
        {"features.billing", {"src/features/billing"}, {"core", "domain", "models", "features.permissions"}},
        {"shared", {"src/shared"}, {"core", "models", "features.billing"}},
        {"app", {"src/app", "src/router", "src/main.cpp"}, {"core", "models", "features.billing", "features.permissions", "shared"}},
        {"host", {"host"}, {"core", "app", "cloud"}},
    };
}

QString verdictName(LayerRules::Verdict verdict)
{
    // There is no default, so a compiler that checks switches can warn when a verdict is added.
    switch (verdict) {
    case LayerRules::Verdict::Allowed: return QStringLiteral("allowed");
    case LayerRules::Verdict::Tolerated: return QStringLiteral("tolerated");
    case LayerRules::Verdict::Refused: return QStringLiteral("refused");
    }
    // Reached only for a value outside the enum; the empty name equals no verdict in the table.
    return QString();
}

}  // namespace

// Each rule is tried twice: first on small tables with known answers, then on the real tree
// through the paths the build supplies. The tables use the sample layers, so a change to the
// tree's own declarations does not disturb them. A failing table points at the rules, while a
// failing scan beside passing tables points at the tree.
class TestLayers : public QObject
{
    Q_OBJECT

private slots:
    void theTableJudgesEachEdge_data()
    {
        // Verdicts are written as words and matched through verdictName, so a failure prints
        // "refused" and not a number.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("verdict");

        QTest::newRow("core file includes a feature header")
            << "src/core/data/app_database.cpp" << "src/features/billing/services/checkout_service.h" << "refused";
        QTest::newRow("core file includes core") << "src/core/data/app_database.cpp" << "src/core/utils/clock.h" << "allowed";
        // The same header is tolerated two lines below when the includer is under src/core/data,
        // so the tolerance hangs on the including file's folder and not on the core layer as a
        // whole.
        QTest::newRow("core utilities include a record")
            << "src/core/utils/formatters.cpp" << "src/models/bill_model.h" << "refused";
        // Core declares no dependencies in the sample, so this edge passes only as an exception,
        // and it must still be reported as one.
        QTest::newRow("core data stores a record") << "src/core/data/app_database.cpp" << "src/models/bill_model.h" << "tolerated";
        // The exception also covers records in the domain, which is above core as well.
        QTest::newRow("core data stores a domain record")
            << "src/core/data/storage/bill_store.h" << "src/domain/records/bill_model.h" << "tolerated";
        QTest::newRow("core includes the root") << "src/core/providers/provider_scope.cpp" << "src/app/app_context.h" << "refused";
        QTest::newRow("a feature reaches the root")
            << "src/features/billing/services/a.cpp" << "src/app/app_context.h" << "refused";
        // A view-model gets no exception: src/app is above the features, whichever file of the
        // feature asks.
        QTest::newRow("a view-model reaches the root")
            << "src/features/billing/screens/billing_screen_model.cpp" << "src/app/app_context.h" << "refused";
        QTest::newRow("a shared view-model's header reaches the root")
            << "src/shared/widgets/add_customer_modal_model.h" << "src/app/app_context.h" << "refused";
        // The permitted way to a service: the set's header lies in core, which billing declares.
        QTest::newRow("a view-model asks the set")
            << "src/features/billing/screens/billing_screen_model.cpp" << "src/core/modules/service_set.h" << "allowed";
        QTest::newRow("core includes the router") << "src/core/providers/provider_scope.cpp" << "src/router/router.h" << "refused";
        QTest::newRow("core includes the cloud") << "src/core/data/app_database.cpp" << "cloud/store/remote_store.h" << "refused";
        QTest::newRow("record includes core") << "src/models/bill_model.h" << "src/core/data/db/timestamp.h" << "allowed";
        QTest::newRow("record includes a feature")
            << "src/models/bill_model.h" << "src/features/billing/models/cart_state.h" << "refused";
        // Permissions is a feature and so above models, even though the header holds only a model.
        QTest::newRow("staff record includes a permission header")
            << "src/models/staff_model.h" << "src/features/permissions/models/store_member.h" << "refused";
        QTest::newRow("feature includes itself")
            << "src/features/billing/screens/a.cpp" << "src/features/billing/models/cart_state.h" << "allowed";
        QTest::newRow("feature includes a declared feature")
            << "src/features/billing/services/a.cpp" << "src/features/permissions/services/guard.h" << "allowed";
        // Both files are features, so what refuses this is the missing declaration: permissions
        // lists core, domain and models, but not billing.
        QTest::newRow("feature includes an undeclared feature")
            << "src/features/permissions/services/a.cpp" << "src/features/billing/models/cart_state.h" << "refused";
        QTest::newRow("feature includes the router")
            << "src/features/billing/screens/a.cpp" << "src/router/router.h" << "refused";
        // Shared sits above the features, so this direction is refused and the next row, the same
        // pair reversed, is allowed.
        QTest::newRow("feature includes shared widgets")
            << "src/features/billing/screens/a.cpp" << "src/shared/widgets/modal.h" << "refused";
        QTest::newRow("shared widgets include a feature")
            << "src/shared/widgets/modal.cpp" << "src/features/billing/models/cart_state.h" << "allowed";
        QTest::newRow("app includes a feature") << "src/app/app_context.cpp" << "src/features/billing/a.h" << "allowed";
        // src/main.cpp is in no declared folder; it belongs to the app because the app names that
        // file itself.
        QTest::newRow("app includes the host") << "src/main.cpp" << "host/host_entry.h" << "refused";
        QTest::newRow("host includes the app") << "host/main.cpp" << "src/app/app_startup.h" << "allowed";
        QTest::newRow("host includes the cloud") << "host/plugins/database/a.cpp" << "cloud/store/remote_store.h" << "allowed";
        QTest::newRow("cloud includes core") << "cloud/store/remote_store.h" << "src/core/data/db/values.h" << "allowed";
        // The cloud declares only core and domain, so a record under src/models is out of its
        // reach, while the domain header in the next row is not.
        QTest::newRow("cloud includes a record") << "cloud/store/remote_store.cpp" << "src/models/order_model.h" << "refused";
        QTest::newRow("cloud includes the domain")
            << "cloud/functions/loyalty/a.cpp" << "src/domain/loyalty/loyalty_settings.h" << "allowed";
        QTest::newRow("domain includes core") << "src/domain/records/bill_model.h" << "src/core/data/db/timestamp.h" << "allowed";
        QTest::newRow("domain includes a feature")
            << "src/domain/permissions/store_member.cpp" << "src/features/permissions/services/permission_center.h" << "refused";
        QTest::newRow("domain includes the app") << "src/domain/records/bill_model.cpp" << "src/app/app_context.h" << "refused";
        // Refused although models may include the domain; allowing both directions would tie the
        // two layers in a circle.
        QTest::newRow("domain includes a record not yet moved")
            << "src/domain/records/bill_model.cpp" << "src/models/order_model.h" << "refused";
        QTest::newRow("domain includes the cloud")
            << "src/domain/loyalty/a.cpp" << "cloud/store/remote_store.h" << "refused";
        QTest::newRow("record includes the domain") << "src/models/staff_model.h" << "src/domain/permissions/staff_role.h" << "allowed";
        QTest::newRow("feature includes the domain")
            << "src/features/billing/screens/a.cpp" << "src/domain/records/bill_model.h" << "allowed";
        // No declared path holds this header, and a header outside every layer is nobody's to
        // refuse.
        QTest::newRow("a header of no layer") << "src/core/data/app_database.cpp" << "build/generated/x.h" << "allowed";
    }

    void theTableJudgesEachEdge()
    {
        QFETCH(QString, file);
        QFETCH(QString, header);
        QFETCH(QString, verdict);
        // Built anew for every row from the same sample, so no row can affect another.
        const LayerRules rules(sampleLayers());
        const LayerRules::Judgement judgement = rules.judge(file, header);
        QCOMPARE(verdictName(judgement.verdict), verdict);
        // A reason must be present for refused and tolerated alike, and absent when allowed.
        QCOMPARE(judgement.reason.isEmpty(), verdict == QLatin1String("allowed"));
    }

    void theViewModelsFiles_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("viewModel");

        QTest::newRow("a screen's view-model") << "src/features/billing/screens/payment_modal_model.cpp" << true;
        QTest::newRow("its header") << "src/features/billing/screens/payment_modal_model.h" << true;
        // No _model suffix here: lying in a feature's screens/ folder is enough.
        QTest::newRow("a screen's helper") << "src/features/billing/screens/till_cart.cpp" << true;
        QTest::newRow("a feature widget") << "src/features/auth/widgets/demo_mode_banner_model.cpp" << true;
        QTest::newRow("a shared widget") << "src/shared/widgets/loyalty_checkout_model.cpp" << true;
        // Outside screens/ and widgets/ the _model suffix decides, so this file counts and
        // app_context.cpp, also under src/app, does not.
        QTest::newRow("the shell's view-model") << "src/app/shell/app_shell_model.cpp" << true;
        QTest::newRow("a feature service") << "src/features/billing/services/checkout_service.cpp" << false;
        QTest::newRow("a feature module") << "src/features/billing/billing_module.cpp" << false;
        QTest::newRow("the composition root") << "src/app/app_context.cpp" << false;
        // The suffix alone is not enough: src/models/ is not among the folders searched.
        QTest::newRow("a record") << "src/models/bill_model.h" << false;
    }

    void theViewModelsFiles()
    {
        QFETCH(QString, path);
        QFETCH(bool, viewModel);
        QCOMPARE(isViewModelFile(path), viewModel);
    }

    void aViewModelBuildsNoService_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("built");

        // The rows down to the member must be found: each creates or holds a service by value or
        // on the heap.
        QTest::newRow("made unique") << "    m_vendors = std::make_unique<VendorService>(database, store, clock, guard);" << true;
        QTest::newRow("made shared") << "    auto service = std::make_shared<WastageService>(database, store, clock, guard);" << true;
        QTest::newRow("new") << "    m_menu = new QrMenuService(database, store, guard);" << true;
        QTest::newRow("a local") << "    const QrMenuService service(database, store, guard);" << true;
        QTest::newRow("a braced local") << "    VendorSettlementService settlements{database, store, clock, guard};" << true;
        QTest::newRow("a temporary") << "    return ComboService(database, store, clock, guard);" << true;
        // Holding a service by value builds it along with the view-model, even with no arguments
        // in sight.
        QTest::newRow("a member") << "    IngredientService m_ingredients;" << true;
        // The service's type appears only as the argument of get, which hands out an existing one;
        // inside make_unique or make_shared the same type would be refused.
        QTest::newRow("asked of the set") << "    run(services->get<const VendorService>().createVendor(vendor), done);" << false;
        QTest::newRow("found in the set") << "    m_orders = services->find<OrderService>();" << false;
        // A pointer or reference to a service builds nothing, so the star or ampersand after the
        // type has to be noticed.
        QTest::newRow("a pointer member") << "    const VendorService* m_vendors = nullptr;" << false;
        QTest::newRow("a reference") << "    const ComboService& service() const;" << false;
        // Type and name read like a local by value, but this is a parameter, and it is the caller
        // who supplies the service.
        QTest::newRow("a parameter") << "QCoro::Task<> saved(ComboService service, ComboModel combo)" << false;
        // The parenthesis follows a static function's name and not the type, so no temporary is
        // made.
        QTest::newRow("its statics") << "    if (!PaymentLinkService::isValidUpiId(upiId))" << false;
        // ServiceSet contains the word Service without ending in it, so it is not a service type.
        QTest::newRow("the set") << "    const ServiceSet& services = *found;" << false;
        QTest::newRow("a comment") << "    // new VendorService(...) would bypass the module" << false;
        // The comment closes on the second line, so it must be followed across the line break.
        QTest::newRow("a block comment") << "    /* std::make_shared<VendorService>(database)\n   */ run(task, done);" << false;
    }

    void aViewModelBuildsNoService()
    {
        QFETCH(QString, text);
        QFETCH(bool, built);
        // Only whether something was found is compared; the "line: text" wording of the entries is
        // not checked here.
        QCOMPARE(!constructedServices(text).isEmpty(), built);
    }

    void noViewModelBuildsAService()
    {
        // The same detection, now over the real view-model files. Each finding carries its path
        // and line, and the failure prints them all together.
        const QStringList built = servicesBuiltInViewModels(testPath(SOURCE_ROOT));
        QVERIFY2(built.isEmpty(), qPrintable("services built in view-models instead of their module:\n" + built.join(u'\n')));
    }

    void declarationsAgainstTheOrder_data()
    {
        QTest::addColumn<QString>("layer");
        QTest::addColumn<QStringList>("depends");
        QTest::addColumn<bool>("fault");

        // Models already lists core, so this adds it a second time: a repeated dependency is no
        // fault.
        QTest::newRow("models on core") << "models" << QStringList{"core"} << false;
        QTest::newRow("the domain on a feature") << "domain" << QStringList{"features.billing"} << true;
        QTest::newRow("the domain on the records above it") << "domain" << QStringList{"models"} << true;
        QTest::newRow("the domain on the cloud") << "domain" << QStringList{"cloud"} << true;
        QTest::newRow("core on a feature") << "core" << QStringList{"features.billing"} << true;
        QTest::newRow("core on the cloud") << "core" << QStringList{"cloud"} << true;
        QTest::newRow("a feature on the app") << "features.billing" << QStringList{"app"} << true;
        // Billing already depends on permissions, so the added dependency closes the loop
        // permissions, billing, permissions. Neither declaration is a fault without the other.
        QTest::newRow("features in a circle") << "features.permissions" << QStringList{"features.billing"} << true;
        // The name has the form of a feature, but no declaration bears it.
        QTest::newRow("on a layer nobody declares") << "models" << QStringList{"features.nowhere"} << true;
    }

    void declarationsAgainstTheOrder()
    {
        QFETCH(QString, layer);
        QFETCH(QStringList, depends);
        QFETCH(bool, fault);
        QList<LayerDeclaration> layers = sampleLayers();
        // The sample must be free of faults first; otherwise a fault found below might not come
        // from the added dependency.
        QVERIFY(LayerRules(layers).declarationFaults().isEmpty());
        // The reference is not const because the edit goes into the local list; the sample itself
        // is rebuilt on each call.
        for (LayerDeclaration& declaration : layers) {
            if (declaration.name == layer)
                declaration.depends += depends;
        }
        QCOMPARE(!LayerRules(layers).declarationFaults().isEmpty(), fault);
    }

    void theTreesDeclarationsKeepTheOrder()
    {
        const QList<LayerDeclaration> layers = LayerRules::read(testPath(LAYERS_FILE));
        // Reading gives an empty list when the file cannot be read, and an empty list would leave
        // nothing to find fault with. The minimum turns that into a failure.
        QVERIFY2(layers.size() >= 8, "the build wrote no layer declarations");
        const QStringList faults = LayerRules(layers).declarationFaults();
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(u'\n')));
    }

    void noFileIncludesFromALayerAbove()
    {
        const LayerRules rules(LayerRules::read(testPath(LAYERS_FILE)));
        const QList<IncludeEdge> edges = includeEdges(testPath(SOURCE_ROOT));
        // Guards against a scan that found next to nothing, as with a wrong root: without edges
        // the refused list would stay empty and the test would pass.
        QVERIFY(edges.size() > 1000);
        QStringList refused;
        QStringList outside;
        for (const IncludeEdge& edge : edges) {
            // An empty name means that no declared path holds the file. Such files are gathered
            // apart from the refusals because the remedy differs: a declaration, not an include,
            // is missing. A file without quoted includes makes no edge, so it is not noticed here.
            if (rules.layerOf(edge.file).isEmpty())
                outside.append(edge.file);
            const LayerRules::Judgement judgement = rules.judge(edge.file, edge.header);
            // Tolerated edges pass without a word here; the check for stale ones at the end keeps
            // their list honest.
            if (judgement.verdict == LayerRules::Verdict::Refused)
                refused.append(QStringLiteral("%1:%2 includes %3: %4").arg(edge.file).arg(edge.line).arg(edge.header, judgement.reason));
        }
        // A file is appended once per include, so one with five includes would be listed five
        // times.
        outside.removeDuplicates();
        // A failed check leaves the test at once, so refused includes are reported only when every
        // including file has a layer, and stale tolerances only when nothing is refused.
        QVERIFY2(outside.isEmpty(), qPrintable("files of no layer:\n" + outside.join(u'\n')));
        QVERIFY2(refused.isEmpty(), qPrintable(refused.join(u'\n')));
        // Needs the edges of the whole tree: a tolerance counts as stale when none of them uses
        // it, so a partial list would report entries still in use.
        const QStringList stale = rules.staleTolerances(edges);
        QVERIFY2(stale.isEmpty(), qPrintable("tolerated includes the tree no longer makes:\n" + stale.join(u'\n')));
    }
};

QTEST_GUILESS_MAIN(TestLayers)
#include "tst_layers.moc"
