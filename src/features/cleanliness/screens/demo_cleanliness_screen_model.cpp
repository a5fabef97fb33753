/*
 * Runs the demo's checks page on a demo store and a fixed demo collection, with no gate and no
 * rights to resolve. A snapshot fills m_checks, and showChecks() joins each check with its photo
 * from the store or its sample image. Starting a check opens the camera; its capture is saved in
 * the store, after which the rows are rebuilt. The visitor chooses whether to act as admin or
 * staff.
 */
#include "features/cleanliness/screens/demo_cleanliness_screen_model.h"

#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "core/modules/service_set.h"
#include "core/widgets/image_sources.h"
#include "features/cleanliness/models/cleanliness_errors.h"
#include "features/cleanliness/services/demo_cleanliness_store.h"

namespace {

// Puts the image into the URL itself: a JPEG's opening bytes FF D8 FF become "/9j/" after the
// prefix.
QString photoUrl(const QByteArray& bytes)
{
    return QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
}

QCoro::Task<QString> startedAs(DemoCleanlinessStore* store, QString area, bool admin)
{
    // Named first: g++ 12 and temporaries inside a co_await.
    const QString type = admin ? QStringLiteral("admin") : QStringLiteral("pin");
    // The switch picks one of two fixed identities. The admin type also makes contributorLine()
    // add its suffix, giving "Demo Admin (Admin)".
    const QString id = admin ? QStringLiteral("demo_admin") : QStringLiteral("demo_staff");
    const QString name = admin ? QStringLiteral("Demo Admin") : QStringLiteral("Demo Staff");
    const QString checkId = co_await store->start(area, type, id, name);
    co_return checkId;
}

QCoro::Task<> savedIn(DemoCleanlinessStore* store, QString checkId, PendingCapture capture)
{
    co_await store->save(std::move(checkId), std::move(capture));
}

QCoro::Task<> lockedIn(DemoCleanlinessStore* store, QString checkId)
{
    co_await store->lock(std::move(checkId));
}

// The unreached co_return makes this a coroutine, so the error waits in the task until it is
// awaited instead of leaving the camera's call directly.
QCoro::Task<> closedView()
{
    throw DatabaseError::state(QStringLiteral("This capture is closed."));
    co_return;
}

// Runs the follow-up only if the save succeeded and the view still exists. The view is tested
// after the wait because it may be closed during it; a failed save passes its error on to whoever
// awaits this.
QCoro::Task<> whenSaved(QCoro::Task<> save, QPointer<DemoCleanlinessScreenModel> view, std::function<void()> then)
{
    co_await std::move(save);
    if (view)
        then();
}

}  // namespace

DemoCleanlinessScreenModel::DemoCleanlinessScreenModel(QObject* parent) : ScreenModel(parent) {}

DemoCleanlinessScreenModel::DemoCleanlinessScreenModel(const ServiceSet& services, QObject* parent)
    : DemoCleanlinessScreenModel(parent)
{
    attachTo(&services);
}

DemoCleanlinessScreenModel::~DemoCleanlinessScreenModel()
{
    // Stream and camera are stopped first, while the members their callbacks use are still there.
    m_listening.cancel();
    delete m_camera.data();
}

void DemoCleanlinessScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    m_services = services;
    // Kept as a plain pointer that this model does not own; startCheck() tests it in case no
    // services were attached.
    m_store = &services->get<DemoCleanlinessStore>();
    const Query query = services->get<AppDatabase>()
                            .database()
                            .collection(QStringLiteral("users/demo_restaurant/cleanliness_checks"))
                            .orderBy(FieldPath(QStringLiteral("startedAt")), true);
    m_listening = query.snapshots().listen(
        this,
        [this](const QuerySnapshot& snapshot) {
            QList<CleanlinessCheck> checks;
            for (const DocumentSnapshot& document : snapshot.docs()) {
                ReadResult<CleanlinessCheck> check =
                    CleanlinessCheck::fromDocument(document.id(), document.data().value_or(QVariantMap()));
                // A start the demo has not timed yet waits for its time.
                if (!check)
                    continue;
                checks.append(check.take());
            }
            // Kept beside the rows, so saved() can rebuild them without waiting for another
            // snapshot.
            m_checks = checks;
            showChecks();
        },
        [this](std::exception_ptr error) {
            m_rows.setRecords({});
            setStatus(Status::Failed, QStringLiteral("Could not load demo checks: ") + CleanlinessErrors::text(error));
        });
}

// Rebuilds all rows from the last snapshot and asks the store for photos each time, so a photo
// added since then is picked up.
void DemoCleanlinessScreenModel::showChecks()
{
    QList<CleanlinessCheckRow> rows;
    for (const CleanlinessCheck& check : m_checks) {
        CleanlinessCheckRow row;
        row.id = check.id;
        row.area = check.area;
        row.subtitle = CleanlinessCheckRow::contributorLine(check);
        row.startedText = check.startedAt.toDateTime().toString(QStringLiteral("dd MMM"));
        // A photo taken in the demo wins over the sample image; a check with neither has no
        // picture and no tap hint.
        if (const std::optional<QByteArray> photo = m_store->photo(check.id)) {
            row.image = photoUrl(*photo);
            row.subtitle += QStringLiteral("\nLive demo photo - tap to view");
        } else if (check.demoImageAsset) {
            row.image = ImageSources::urlFor(*check.demoImageAsset).toString();
            row.subtitle += QStringLiteral("\nDemo image - tap to view");
        }
        rows.append(row);
    }
    m_rows.setRecords(rows);
    setStatus(rows.isEmpty() ? Status::Empty : Status::Ready);
}

void DemoCleanlinessScreenModel::setAsAdmin(bool asAdmin)
{
    // Refused while a start is running, and a repeated value sends no signal. A switch made later
    // affects only the next check, since the identity is passed on when a check starts.
    if (m_busy || asAdmin == m_asAdmin)
        return;
    m_asAdmin = asAdmin;
    emit stateChanged();
}

void DemoCleanlinessScreenModel::startCheck(const QString& area)
{
    if (m_busy || !m_store)
        return;
    m_busy = true;
    m_error.clear();
    m_message.clear();
    emit stateChanged();
    const QString trimmed = area.trimmed();
    // The area goes to the store as typed and only the camera gets it trimmed. The switch is
    // passed by value, so this check keeps the identity it started with.
    run(CleanlinessErrors::shown(startedAs(m_store, area, m_asAdmin)),
        [this, trimmed](const QString& checkId) {
            // The busy flag covers only the creation of the check, not the time the camera is
            // open.
            m_busy = false;
            emit stateChanged();
            openCamera(checkId, trimmed);
        },
        [this](const QString& error) {
            m_busy = false;
            m_error = error;
            emit stateChanged();
        });
}

void DemoCleanlinessScreenModel::openCamera(const QString& checkId, const QString& area)
{
    closeCamera();
    const QPointer<DemoCleanlinessScreenModel> self(this);
    DemoCleanlinessStore* store = m_store;
    CleanlinessCameraModel::Actions actions;
    // Needs only the store, so unlike the capture action it does not look at the view.
    actions.lock = [store, checkId] { return lockedIn(store, checkId); };
    actions.captured = [self, store, checkId](PendingCapture capture) -> QCoro::Task<> {
        if (!self)
            return closedView();
        // The inner lambda uses the view without a test because whenSaved() has made that test
        // just before calling it.
        return whenSaved(savedIn(store, checkId, std::move(capture)), self, [self] { self->saved(); });
    };
    actions.close = [self] {
        if (self)
            self->closeCamera();
    };
    m_camera = new CleanlinessCameraModel(area, true, std::move(actions), CleanlinessCameraModel::Platform::of(*m_services),
                                          this);
    emit cameraChanged();
}

// The photo sits in the store and not in the snapshot's documents, so the rows are rebuilt by hand
// to show it.
void DemoCleanlinessScreenModel::saved()
{
    closeCamera();
    m_message = savedText;
    emit stateChanged();
    showChecks();
}

void DemoCleanlinessScreenModel::closeCamera()
{
    if (m_camera) {
        // saved() gets here from the camera's own capture task, so deletion waits for the event
        // loop; deleting at once would destroy an object still in use.
        m_camera->deleteLater();
        m_camera = nullptr;
        emit cameraChanged();
    }
}

// Does nothing for an unknown id or a check without a picture, leaving the previous image's texts
// as they were.
void DemoCleanlinessScreenModel::showImage(const QString& checkId)
{
    for (const CleanlinessCheck& check : m_checks) {
        if (check.id != checkId)
            continue;
        const std::optional<QByteArray> photo = m_store->photo(check.id);
        if (!photo && !check.demoImageAsset)
            return;
        m_imageTitle = check.area + QStringLiteral(" - demo image");
        m_imageSource = photo ? photoUrl(*photo) : ImageSources::urlFor(*check.demoImageAsset).toString();
        // The note follows the same choice as the source, so a sample image is not presented as a
        // capture.
        m_imageNote = photo ? QStringLiteral("Live demo capture. Kept in this session only: no GPS verification and no "
                                             "cloud upload.")
                            : QStringLiteral("Demo sample image, not a captured or verified photo. No camera evidence, "
                                             "GPS verification or cloud upload.");
        // The texts and picture are announced before the dialog is asked to open, so it does not
        // open with the previous image.
        emit imageChanged();
        emit imageOpened();
        return;
    }
}
