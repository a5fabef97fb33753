#include "core/data/db/app_field_value.h"
#include "features/permissions/permission_test_store.h"
#include "features/products/image_fixtures.h"
#include "features/products/screens/image_library_dialog_model.h"
#include "features/products/screens/image_library_screen_model.h"
#include "features/products/services/admin_image_library_service.h"
#include "support/fake_cloud_storage.h"
#include "support/fake_files.h"
#include "support/scripted_engine.h"
#include "support/task_failure.h"
#include "support/test_paths.h"
#include "core/data/app_database.h"
#include "core/modules/service_set.h"
#include "core/services/cloud_function_helper.h"
#include "core/services/images/image_service.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// The address follows from the id; the import cases replace it with an asset path, since an import
// reads its photos from the assets folder.
AdminImageModel entry(const QString& id, const QString& name, const QString& description, const QString& category)
{
    AdminImageModel e;
    e.id = id;
    e.name = name;
    e.description = description;
    e.category = category;
    e.imageUrl = "https://library.test/" + id + ".jpg";
    return e;
}

}

// The shared image library: the dialog's filters, the demo-photo import and its de-duplication,
// and the operator check on every change. The cloud's functions are a recording stand-in here
// (their handlers are tried over loopback in tst_library_functions).
class TestImageLibrary : public QObject
{
    Q_OBJECT

    FakeCloudStorage m_storage;
    FakeFilePicker m_files;
    // Stands in for the program's data folder, so the import finds just the photos written by the
    // cases.
    QTemporaryDir m_assets;
    std::unique_ptr<PermissionTestStore> m_store;
    // Read through a lambda at the time of each check, so a case may change it after a service has
    // been made.
    bool m_operator = true;
    QList<AdminImageModel> m_demoPhotos;
    // The calls the library made, by function, and what the stand-in answers an import.
    QList<std::pair<QString, QVariantMap>> m_calls;
    // The id of every call that was answered, repeats included; an id already in it is answered as
    // not created.
    QStringList m_importedIds;
    // When set, the stand-in refuses every call with it.
    QString m_refusal;
    std::unique_ptr<CloudFunctionHelper> m_functions;

    // Makes a new service over the fixture's fakes on each call, so no state in the service itself
    // passes from one call to the next. In awaitTask(library()->...) the temporary service lives
    // to the end of the whole expression, and so outlasts the task. The service receives
    // m_functions as a plain pointer and must not be used after cleanup().
    std::unique_ptr<AdminImageLibraryService> library()
    {
        return std::make_unique<AdminImageLibraryService>(AdminImageLibraryService::Services{
            m_store->context().database(), m_store->context().services().get<ImageService>(), m_store->clock(),
            [this] { return m_operator; }, QDir(m_assets.path()), &m_storage, &m_files, m_functions.get(),
            [this] { return m_demoPhotos; }});
    }

    // Creates the folders in the path as needed. A failed QVERIFY here ends only this helper, not
    // the case that called it, though the case is still marked as failed.
    void writeAsset(const QString& path, const QByteArray& bytes)
    {
        QDir(m_assets.path()).mkpath(QFileInfo(m_assets.filePath(path)).path());
        QFile file(m_assets.filePath(path));
        // The folder is shared by all cases and not emptied between them; WriteOnly truncates, so
        // a photo of the same name is replaced.
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }

    // Writes the entry as the cloud would hold it, with its id only in the path. The creation time
    // sets its place in the dialog's list, and an inactive entry is one that was removed.
    void seedEntry(const AdminImageModel& e, qint64 createdMicros, bool active = true)
    {
        m_store->seed("admin_image_library/" + e.id,
                      {{"name", e.name}, {"description", e.description}, {"category", e.category},
                       {"imageUrl", e.imageUrl}, {"isActive", active},
                       {"createdAt", QVariant::fromValue(Timestamp::fromMicroseconds(createdMicros))}});
    }

private slots:
    void init()
    {
        // The fakes outlive a single case, so their records are emptied by hand. The picked file
        // is not reset; a case that uploads sets its own.
        m_storage.objects.clear();
        m_storage.uploads.clear();
        m_operator = true;
        m_demoPhotos.clear();
        m_store = std::make_unique<PermissionTestStore>(DeploymentSettings::load({}),
                                                        PermissionTestPlatform{&m_storage, &m_files});
        m_store->signInToStore1();
        m_calls.clear();
        m_importedIds.clear();
        m_refusal.clear();
        // Made after the store, because it takes the store's database and clock.
        m_functions = std::make_unique<CloudFunctionHelper>(
            m_store->context().database(),
            [this](const QString& name, const QVariantMap& data) -> QCoro::Task<QVariantMap> {
                // Thrown before the call is recorded, so a refused call leaves no trace in
                // m_calls.
                if (!m_refusal.isEmpty())
                    throw std::runtime_error(m_refusal.toStdString());
                m_calls.append({name, data});
                const QString id = data.value("id").toString();
                // True only the first time an id is seen: demo_p1 is answered with true, and with
                // false when it is sent again. The import's count of added photos rests on this
                // answer.
                const bool created = !m_importedIds.contains(id);
                m_importedIds.append(id);
                co_return QVariantMap{{"created", created}, {"id", id}};
            },
            m_store->clock());
    }
    void cleanup()
    {
        m_store.reset();
        m_functions.reset();
    }

    // Gives the data of the first call with this name, not the latest, and an empty map when there
    // was none, which the cases use to show that a function was not called. It stands among the
    // slots, but Qt Test does not run it as a case because it takes an argument and returns a
    // value.
    QVariantMap callOf(const QString& name) const
    {
        for (const auto& [called, data] : m_calls) {
            if (called == name)
                return data;
        }
        return {};
    }

    void filter_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("category");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("everything") << "" << "All" << QStringList{"e1", "e2", "e3"};
        QTest::newRow("a word of the description") << "smoky" << "All" << QStringList{"e1"};
        // The search ignores case: "curries" finds the category "Curries" of e2, whose name and
        // description lack the word.
        QTest::newRow("the category is searched too") << "curries" << "All" << QStringList{"e2"};
        QTest::newRow("one category") << "" << "Starters" << QStringList{"e1", "e3"};
        // Unlike the search text, the category has to match exactly.
        QTest::newRow("a category differing in case") << "" << "starters" << QStringList{};
        // The text "e3" occurs in the third entry's id and address only, so nothing is found.
        QTest::newRow("not the id or address") << "e3" << "All" << QStringList{};
    }
    void filter()
    {
        QFETCH(QString, search);
        QFETCH(QString, category);
        QFETCH(QStringList, found);
        const QList<AdminImageModel> entries{entry("e1", "Paneer Tikka", "Smoky cottage cheese", "Starters"),
                                             entry("e2", "Dal Tadka", "Yellow lentils", "Curries"),
                                             entry("e3", "Gobi 65", "", "Starters")};
        QStringList ids;
        for (const AdminImageModel& e : ImageLibraryDialogModel::filter(entries, search, category))
            ids << e.id;
        QCOMPARE(ids, found);
        // "All" leads, then each category once in the order it first appears; sorting by name
        // would put Curries before Starters.
        QCOMPARE(ImageLibraryDialogModel::categoriesOf(entries), QStringList({"All", "Starters", "Curries"}));
    }

    void theDialogFollowsTheLibrary()
    {
        seedEntry(entry("e1", "Paneer Tikka", "smoky cottage cheese", "Starters"), 1000);
        seedEntry(entry("e2", "Dal Tadka", "Yellow lentils", "Curries"), 2000);
        // The newest of the three but inactive, so it must be missing and not first.
        seedEntry(entry("e3", "Old Dosa", "", "Breakfast"), 3000, false);
        ImageLibraryDialogModel dialog(m_store->context().services(), true);
        QTRY_COMPARE(dialog.shownEntries().size(), 2);
        // Newest first; removed entries are not listed.
        QCOMPARE(dialog.shownEntries().first().id, QStringLiteral("e2"));
        dialog.setSearchText("  SMOKY ");
        // The search text is kept trimmed and in lower case, which is why "  SMOKY " reads back as
        // "smoky".
        QCOMPARE(dialog.searchText(), QStringLiteral("smoky"));
        QCOMPARE(dialog.shownEntries().size(), 1);
        // Cleared so that the category alone decides the next result.
        dialog.setSearchText("");
        dialog.selectCategory("Curries");
        QCOMPARE(dialog.effectiveCategory(), QStringLiteral("Curries"));
        QCOMPARE(dialog.shownEntries().size(), 1);

        // Its last entry goes: the filter falls back to every category.
        awaitTask(library()->archiveImage(entry("e2", "", "", "")));
        // Only the call is recorded; the entry in the store is still active at this point.
        QCOMPARE(callOf("archiveLibraryImage"), (QVariantMap{{"id", "e2"}}));
        // Does what the cloud would do after the call: the entry becomes inactive, and the open
        // dialog has to notice.
        seedEntry(entry("e2", "Dal Tadka", "Yellow lentils", "Curries"), 2000, false);
        QTRY_COMPARE(dialog.categories(), QStringList({"All", "Starters"}));
        // The user's choice of Curries no longer names a category, so "All" takes effect and the
        // remaining entry is shown, not an empty list.
        QCOMPARE(dialog.effectiveCategory(), QStringLiteral("All"));
        QCOMPARE(dialog.shownEntries().size(), 1);
        QVERIFY(!dialog.nothingFound());
        dialog.setSearchText("nothing like it");
        QVERIFY(dialog.nothingFound());
    }

    void demoImportMakesOneEntryPerPhoto()
    {
        // The two dosa photos share these bytes, so they are the same picture under two names; the
        // other photos differ in colour and therefore in content.
        const QByteArray dosa = photoBytes(640, 480, "jpeg", qRgb(220, 180, 90));
        const QByteArray tikka = photoBytes(640, 480, "jpeg", qRgb(200, 60, 30));
        writeAsset("assets/images/demo_products/Masala Dosa.jpg", dosa);
        writeAsset("assets/images/demo_products/Classic Masala Dosa.jpg", dosa);
        writeAsset("assets/images/demo_products/Paneer Tikka.jpg", tikka);
        writeAsset("assets/images/demo_products/Gobi 65.jpg", photoBytes(640, 480, "jpeg", qRgb(90, 160, 40)));
        m_demoPhotos = {entry("demo_p1", "Masala Dosa", "Crisp", "Breakfast"),
                        entry("demo_p2", "Classic Masala Dosa", "Crisp", "Breakfast"),
                        entry("demo_p3", "Paneer Tikka", "Smoky", "Starters"),
                        entry("demo_p4", "Gobi 65", "Fried", "Starters")};
        for (AdminImageModel& photo : m_demoPhotos)
            photo.imageUrl = "assets/images/demo_products/" + photo.name + ".jpg";
        // An operator removed this one earlier: it is not brought back.
        seedEntry(entry("demo_p4", "Gobi 65", "Fried", "Starters"), 500, false);

        QList<std::pair<int, int>> progress;
        const AdminImageLibraryService::Progress onProgress = [&progress](int done, int total) { progress.append({done, total}); };
        const int made = awaitTask(library()->importDemoImages(onProgress));
        // Two out of four: demo_p1 and demo_p3 are new, demo_p2 has the same content as demo_p1,
        // and demo_p4 was removed earlier.
        QCOMPARE(made, 2);
        // Skipped photos count as progress too, so the steps reach 4 of 4 although two entries
        // were made.
        QCOMPARE(progress, (QList<std::pair<int, int>>{{1, 4}, {2, 4}, {3, 4}, {4, 4}}));
        QCOMPARE(m_storage.uploads.size(), 2);
        QCOMPARE(m_storage.uploads.first().path, QStringLiteral("admin_image_library/demo_p1/photo.jpg"));
        QCOMPARE(m_storage.uploads.first().bytes, dosa);
        // The first import call, for demo_p1: the digest sent is that of the asset's own bytes,
        // which were also uploaded unchanged.
        const QVariantMap sent = callOf("importLibraryImage");
        QCOMPARE(sent.value("id").toString(), QStringLiteral("demo_p1"));
        QCOMPARE(sent.value("storagePath").toString(), QStringLiteral("admin_image_library/demo_p1/photo.jpg"));
        QCOMPARE(sent.value("imageHash").toString(), AdminImageLibraryService::digestOf(dosa));
        QCOMPARE(sent.value("imageHash").toString().size(), 64);
        QVERIFY(sent.value("imageUrl").toString().contains("v="));
        QCOMPARE(m_calls.size(), 2);
        // With two calls in all, the last being demo_p3, neither skipped photo reached the cloud
        // function.
        QCOMPARE(m_calls.last().second.value("id").toString(), QStringLiteral("demo_p3"));

        // Again: the cloud has them, so none is counted.
        QCOMPARE(awaitTask(library()->importDemoImages({})), 0);
    }

    // The console's page: a refused archive keeps the photo and says why; an edit's refusal is
    // told; an upload's refusal (a file too large, not a picture) is told with nothing stored; the
    // import counts its way through the photos and adds none the second time; a demo's refusal
    // says where the import stopped.
    void theLibraryPage()
    {
        seedEntry(entry("e1", "Paneer Tikka", "", "Starters"), 1000);
        writeAsset("assets/images/demo_products/Masala Dosa.jpg", photoBytes(64, 48, "jpeg", qRgb(220, 180, 90)));
        writeAsset("assets/images/demo_products/Gobi 65.jpg", photoBytes(64, 48, "jpeg", qRgb(90, 160, 40)));
        m_demoPhotos = {entry("demo_p1", "Masala Dosa", "", "Breakfast"), entry("demo_p2", "Gobi 65", "", "Starters")};
        for (AdminImageModel& photo : m_demoPhotos)
            photo.imageUrl = "assets/images/demo_products/" + photo.name + ".jpg";
        // The set is given the service by reference, so the service stays owned here. It is
        // declared before the page and is therefore destroyed after it.
        const std::unique_ptr<AdminImageLibraryService> shared = library();
        ServiceSet services;
        services.add(*shared);
        ImageLibraryScreenModel page(services);
        QTRY_COMPARE(page.shownEntries().size(), 1);
        QCOMPARE(page.importButtonText(), QStringLiteral("Import Demo Products"));

        m_refusal = QStringLiteral("permission-denied: not an operator");
        page.archiveImage("e1");
        QTRY_COMPARE(page.snackBar()->text(), QStringLiteral("Could not remove image: permission-denied: not an operator"));
        QCOMPARE(page.shownEntries().size(), 1);
        page.editImage("e1", "Tikka", "", "");
        QTRY_COMPARE(page.snackBar()->text(), QStringLiteral("Update failed: permission-denied: not an operator"));
        m_refusal.clear();
        // The same edit now goes through, and the name and description are sent without the spaces
        // around them.
        page.editImage("e1", " Tikka ", " Smoky ", "Starters");
        QTRY_COMPARE(callOf("updateLibraryImage").value("name").toString(), QStringLiteral("Tikka"));
        QCOMPARE(callOf("updateLibraryImage").value("description").toString(), QStringLiteral("Smoky"));
        page.archiveImage("e1");
        QTRY_COMPARE(page.snackBar()->text(), ImageLibraryScreenModel::removedText);
        QCOMPARE(callOf("archiveLibraryImage"), (QVariantMap{{"id", "e1"}}));

        // The first file is one byte over the limit: 15 × 1024 × 1024 is 15728640. The second is
        // small enough but does not hold a picture. The page must be free again after each
        // refusal, or the next upload could not start.
        for (const auto& [file, text] : {std::pair{PickedFile{"big.jpg", QByteArray(15728641, 'x')},
                                                   QStringLiteral("Upload failed: Image is too large. Maximum size is 15 MB.")},
                                         {PickedFile{"notes.txt", "not a picture"},
                                          QStringLiteral("Upload failed: The selected file is not a valid image.")}}) {
            m_files.picked = file;
            page.uploadImage("Dosa", "", "");
            QTRY_COMPARE(page.snackBar()->text(), text);
            QVERIFY(!page.busy());
        }
        QVERIFY(m_storage.uploads.isEmpty());
        QVERIFY(callOf("createLibraryImage").isEmpty());

        // Collects the button's text at every change, because the counts in between are gone by
        // the time the import ends.
        QStringList seen;
        connect(&page, &ImageLibraryScreenModel::operationChanged, this, [&] { seen << page.importButtonText(); });
        // One operation at a time: an upload asked for while the import runs is not started.
        m_files.picked = PickedFile{"dosa.png", photoBytes(300, 300, "png")};
        // The signal comes many times during an import, so the flag limits this to one attempt. It
        // is set before the upload is asked for, so a signal raised from inside that call cannot
        // start another.
        bool uploadTried = false;
        connect(&page, &ImageLibraryScreenModel::operationChanged, this, [&] {
            if (page.importing() && !uploadTried) {
                uploadTried = true;
                page.uploadImage("Dosa", "", "");
            }
        });
        page.importDemoPhotos();
        // Looked at before the event loop runs again, so the count of 0 is shown as soon as the
        // import is asked for.
        QCOMPARE(seen.value(0), QStringLiteral("Importing 0/2"));
        QVERIFY(uploadTried);
        QTRY_COMPARE(page.snackBar()->text(), QStringLiteral("2 demo food images added. Existing library entries were kept."));
        // The picked file was a valid picture, so the missing call shows that the upload was
        // turned away because of the running import.
        QVERIFY(callOf("createLibraryImage").isEmpty());
        QVERIFY2(seen.contains("Importing 1/2") && seen.contains("Importing 2/2"), qPrintable(seen.join(", ")));
        QVERIFY(!page.importing());
        QCOMPARE(page.importButtonText(), QStringLiteral("Import Demo Products"));
        page.importDemoPhotos();
        QTRY_COMPARE(page.snackBar()->text(), QStringLiteral("0 demo food images added. Existing library entries were kept."));

        // In a demo the import stops at its first photo, hence 0/2.
        m_store->context().database().beginDemo();
        page.importDemoPhotos();
        QTRY_VERIFY(page.snackBar()->text().startsWith(QStringLiteral("Import stopped after 0/2 items: ")));
        // The message has three parts: how far the import came, the reason, and how to resume; the
        // whole text is printed if one is missing.
        QVERIFY2(page.snackBar()->text().contains("unavailable in the local demo")
                     && page.snackBar()->text().endsWith(". Run Import Demo Products again to resume."),
                 qPrintable(page.snackBar()->text()));
        m_store->context().database().endDemo();
    }

    // An existence check that does not answer in time stops the import with the resume
    // message: the photo it asked about is neither uploaded nor written, so no run makes it twice.
    void anUnansweredCheckStopsTheImport()
    {
        writeAsset("assets/images/demo_products/Masala Dosa.jpg", photoBytes(64, 48, "jpeg", qRgb(220, 180, 90)));
        writeAsset("assets/images/demo_products/Gobi 65.jpg", photoBytes(64, 48, "jpeg", qRgb(90, 160, 40)));
        m_demoPhotos = {entry("demo_p1", "Masala Dosa", "", "Breakfast"), entry("demo_p2", "Gobi 65", "", "Starters")};
        for (AdminImageModel& photo : m_demoPhotos)
            photo.imageUrl = "assets/images/demo_products/" + photo.name + ".jpg";
        const std::shared_ptr<ScriptedEngine> engine = ScriptedEngine::create(m_store->clock());
        // Holds back the answer for demo_p2 by five minutes; every other document is answered
        // without a delay.
        engine->documentDelay = [](const QString& path) -> std::optional<std::chrono::milliseconds> {
            if (path == QLatin1String("admin_image_library/demo_p2"))
                return std::chrono::minutes(5);
            return std::nullopt;
        };
        AppDatabase database(m_store->clock(), engine);
        AdminImageLibraryService checked(AdminImageLibraryService::Services{
            database, m_store->context().services().get<ImageService>(), m_store->clock(), [] { return true; },
            QDir(m_assets.path()), &m_storage, &m_files, m_functions.get(), [this] { return m_demoPhotos; }});
        ServiceSet services;
        services.add(checked);
        ImageLibraryScreenModel page(services);
        // Declared last and so destroyed first, while the page, the service and the engine still
        // exist.
        const HeldCalls::Ending ending(engine->held);

        page.importDemoPhotos();
        // The page must have reached the check for demo_p2 before the clock moves, or the time
        // would pass while the import is still busy with demo_p1.
        QTRY_VERIFY(engine->documentPaths.contains("admin_image_library/demo_p2"));
        QVERIFY(page.importing());
        // One second past the service's own limit, so the wait ends by that limit and the test
        // does not have to sit through it.
        m_store->clock().advance(AdminImageLibraryService::readLimit + std::chrono::seconds(1));
        QTRY_VERIFY(!page.importing());
        QVERIFY2(page.snackBar()->text().startsWith(QStringLiteral("Import stopped after 1/2 items: "))
                     && page.snackBar()->text().endsWith(QStringLiteral(". Run Import Demo Products again to resume.")),
                 qPrintable(page.snackBar()->text()));
        // Only demo_p1 was stored and sent. demo_p2 stopped before its upload, so there is no file
        // without an entry for it.
        QCOMPARE(m_storage.uploads.size(), 1);
        QCOMPARE(m_storage.uploads.first().path, QStringLiteral("admin_image_library/demo_p1/photo.jpg"));
        QCOMPARE(m_calls.size(), 1);
        QCOMPARE(m_calls.first().second.value("id").toString(), QStringLiteral("demo_p1"));
    }

    // The demo restaurant's own photos, as the program ships them: "Importing d/145" through
    // all of them, each added once, and none the second time.
    void theShippedDemoPhotos()
    {
        // Differs from library() in two ways: the assets come from the program's data folder, and
        // no photo source is given, so the service uses its own demo photos.
        const std::unique_ptr<AdminImageLibraryService> shipped = std::make_unique<AdminImageLibraryService>(
            AdminImageLibraryService::Services{m_store->context().database(), m_store->context().services().get<ImageService>(),
                                               m_store->clock(), [] { return true; }, QDir(testPath(APP_DATA_DIR)),
                                               &m_storage, &m_files, m_functions.get(), {}});
        ServiceSet services;
        services.add(*shipped);
        ImageLibraryScreenModel page(services);
        QVERIFY(page.importQuestion().startsWith(QStringLiteral("Copy 145 food photos with their names, descriptions")));
        QStringList seen;
        connect(&page, &ImageLibraryScreenModel::operationChanged, this, [&] { seen << page.importButtonText(); });
        page.importDemoPhotos();
        QCOMPARE(seen.value(0), QStringLiteral("Importing 0/145"));
        // All 145 photos are read and uploaded in this wait, which may take longer than the
        // default limit of the QTRY macros.
        QTRY_VERIFY_WITH_TIMEOUT(!page.importing(), 60000);
        QCOMPARE(page.snackBar()->text(), QStringLiteral("145 demo food images added. Existing library entries were kept."));
        QVERIFY(seen.contains("Importing 1/145") && seen.contains("Importing 145/145"));
        QCOMPARE(m_storage.uploads.size(), 145);
        // The set drops repeats, so 145 ids from the calls of the first run show that no photo
        // stood in for another.
        QSet<QString> ids;
        for (const auto& [name, data] : std::as_const(m_calls))
            ids.insert(data.value("id").toString());
        QCOMPARE(ids.size(), 145);
        page.importDemoPhotos();
        QTRY_VERIFY_WITH_TIMEOUT(!page.importing(), 60000);
        QCOMPARE(page.snackBar()->text(), QStringLiteral("0 demo food images added. Existing library entries were kept."));
    }

    void theDemoMenuGivesItsPhotos()
    {
        // A static call that does not depend on the fixture: these are the photos of the demo menu
        // itself.
        const QList<AdminImageModel> photos = AdminImageLibraryService::demoImages();
        QVERIFY(!photos.isEmpty());
        for (const AdminImageModel& photo : photos) {
            // The prefix marks the entries that come from the demo, the address is a path inside
            // the assets folder, and every photo can be found under some category.
            QVERIFY(photo.id.startsWith("demo_"));
            QVERIFY(photo.imageUrl.startsWith("assets/"));
            QVERIFY(!photo.category.isEmpty());
        }
    }

    void operatorAddsAPhoto()
    {
        // Larger than what gets stored: 1800 × 1200 comes out as 900 × 600, half of each side with
        // the proportions kept, and under a .jpg name although a PNG was picked.
        m_files.picked = PickedFile{"dosa.png", photoBytes(1800, 1200, "png")};
        const std::optional<AdminImageModel> added = awaitTask(library()->addImage(" Dosa ", " Crisp ", " Breakfast "));
        QVERIFY(added);
        QCOMPARE(added->name, QStringLiteral("Dosa"));
        // An added photo lies directly in the library's folder, named by its new id, while an
        // imported one has a folder of its own with photo.jpg in it.
        QCOMPARE(m_storage.uploads.first().path, "admin_image_library/" + added->id + ".jpg");
        QCOMPARE(imageSize(m_storage.uploads.first().bytes), QSize(900, 600));
        const QVariantMap sent = callOf("createLibraryImage");
        QCOMPARE(sent.value("id").toString(), added->id);
        QCOMPARE(sent.value("name").toString(), QStringLiteral("Dosa"));
        QCOMPARE(sent.value("category").toString(), QStringLiteral("Breakfast"));
        QCOMPARE(sent.value("storagePath").toString(), "admin_image_library/" + added->id + ".jpg");
        // Emptied so that the check at the end sees only calls made by the two refused files.
        m_calls.clear();

        m_files.picked = PickedFile{"notes.txt", "not a picture"};
        QCOMPARE(failureText(library()->addImage("x", "", "")), QStringLiteral("The selected file is not a valid image."));
        m_files.picked = PickedFile{"big.jpg", QByteArray(15728641, 'x')};
        QCOMPARE(failureText(library()->addImage("x", "", "")), QStringLiteral("Image is too large. Maximum size is 15 MB."));
        // Refused files store nothing.
        QVERIFY(m_calls.isEmpty());
        // Still the one upload from the accepted photo above.
        QCOMPARE(m_storage.uploads.size(), 1);
    }

    void othersMayNotChangeTheLibrary()
    {
        // The entry exists and the picked file is a valid picture, so the missing operator right
        // is the only reason left for the refusals.
        seedEntry(entry("e1", "Paneer Tikka", "", "Starters"), 1000);
        m_operator = false;
        m_files.picked = PickedFile{"dosa.png", photoBytes(300, 300, "png")};
        QCOMPARE(failureText(library()->addImage("Dosa", "", "")), AdminImageLibraryService::notOperatorText);
        QCOMPARE(failureText(library()->archiveImage(entry("e1", "", "", ""))), AdminImageLibraryService::notOperatorText);
        QCOMPARE(failureText(library()->updateImageDetails(entry("e1", "", "", ""), "New", "", "")),
                 AdminImageLibraryService::notOperatorText);
        QCOMPARE(failureText(library()->importDemoImages({})), AdminImageLibraryService::notOperatorText);
        // Each refusal must come before anything is uploaded or sent, not after.
        QVERIFY(m_storage.uploads.isEmpty());
        QVERIFY(m_calls.isEmpty());
    }

    void addingInADemoIsRefused()
    {
        // The user is still an operator here, so the refusal is due to the demo alone.
        m_store->context().database().beginDemo();
        m_files.picked = PickedFile{"dosa.png", photoBytes(300, 300, "png")};
        QCOMPARE(failureText(library()->addImage("Dosa", "", "")),
                 QStringLiteral("Shared library uploads is unavailable in the local demo. No external request was sent."));
        QVERIFY(m_storage.uploads.isEmpty());
        // A failed check above returns before this line; the next case is not affected, as init()
        // builds a new store.
        m_store->context().database().endDemo();
    }
};

QTEST_GUILESS_MAIN(TestImageLibrary)
#include "tst_image_library.moc"
