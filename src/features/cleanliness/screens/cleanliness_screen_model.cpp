/*
 * Runs the live checks page, from working out who is contributing to uploading a photo. Rights and
 * provider changes lead to resolve(), which either sets a gate or picks the contributor and opens
 * a workspace, where a stream of checks feeds the rows. A new check goes from startCheck() to the
 * camera, then to a copy on the device, and only then to the upload. The copy is removed after the
 * upload succeeds, or later when the stream lists the check as submitted. Until then resume() can
 * send the same copy again. One busy flag covers starting and uploading.
 */
#include "features/cleanliness/screens/cleanliness_screen_model.h"

#include "core/async/unobserved.h"
#include "core/data/active_store_manager.h"
#include "core/data/app_database.h"
#include "core/data/db/database_error.h"
#include "core/modules/service_set.h"
#include "core/platform/camera.h"
#include "core/providers/provider_scope.h"
#include "core/services/diagnostics/error_logging_service.h"
#include "core/utils/clock.h"
#include "features/cleanliness/cleanliness_routes.h"
#include "features/cleanliness/models/cleanliness_errors.h"
#include "features/cleanliness/services/capture_folder.h"
#include "features/cleanliness/services/cleanliness_services.h"
#include "features/permissions/providers/current_member_provider.h"
#include "features/permissions/providers/current_store_owner_provider.h"
#include "features/permissions/providers/logged_in_staff_provider.h"

#include <QGuiApplication>

namespace {

const QString lockedCopyText = QStringLiteral(
    "This photo is locked. Retry on the original capture device. If its local data was cleared, the original cannot be "
    "replaced.");

}  // namespace

CleanlinessScreenModel::CleanlinessScreenModel(QObject* parent) : RightsPageModel(CleanlinessRoutes::checks(), parent)
{
    // Connected before any services are attached; resolve() returns at once until attach() has
    // filled the three provider handles.
    connect(this, &RightsPageModel::rightsChanged, this, &CleanlinessScreenModel::resolve);
}

CleanlinessScreenModel::CleanlinessScreenModel(const ServiceSet& services, QObject* parent)
    : CleanlinessScreenModel(parent)
{
    attachTo(&services);
}

CleanlinessScreenModel::~CleanlinessScreenModel()
{
    m_listening.cancel();
    // Deleted here and not left to QObject's clean-up of children, so the camera goes while this
    // model's own members still exist.
    delete m_camera.data();
}

void CleanlinessScreenModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    // A demo watches no providers, so the handles stay empty and resolve() does nothing from then
    // on.
    m_demo = services->get<AppDatabase>().isDemo();
    if (m_demo) {
        m_gate.clear();
        setStatus(Status::Ready);
        emit workspaceChanged();
        return;
    }
    followRights(*services);
    ProviderScope& scope = services->get<ProviderScope>();
    m_staffSession = scope.watch<LoggedInStaffProvider>();
    m_memberRecord = scope.watch<CurrentMemberProvider>();
    m_ownerStatus = scope.watch<CurrentStoreOwnerProvider>();
    // The casts give the braced list a single element type; without them its type could not be
    // deduced.
    for (ProviderBase* provider : {static_cast<ProviderBase*>(m_staffSession.get()),
                                   static_cast<ProviderBase*>(m_memberRecord.get()),
                                   static_cast<ProviderBase*>(m_ownerStatus.get())})
        connect(provider, &ProviderBase::changed, this, &CleanlinessScreenModel::resolve);
    // Run once by hand, so the first gate does not depend on a provider sending a change.
    resolve();
}

QString CleanlinessScreenModel::gate() const
{
    return m_gate;
}

// Works out the gate and the contributor from scratch on each call, then compares them with the
// stored ones to decide whether the workspace must be reopened.
void CleanlinessScreenModel::resolve()
{
    if (m_demo || !services() || !m_staffSession || !m_memberRecord || !m_ownerStatus)
        return;
    const ActiveStoreManager& stores = services()->get<ActiveStoreManager>();
    const QString storeId = stores.storeId().value_or(QString());
    const QString uid = stores.signedInUserId().value_or(QString());
    QString gate;
    // Loading is tested first, so rights that are still on their way do not show as a refusal. The
    // order also means that a missing store is reported before a missing account.
    if (!resolved() || m_staffSession->isLoading() || m_ownerStatus->isLoading())
        gate = QStringLiteral("loading");
    else if (!canView())
        gate = QStringLiteral("denied");
    else if (storeId.isEmpty())
        gate = QStringLiteral("noStore");
    else if (uid.isEmpty())
        gate = QStringLiteral("signedOut");
    std::optional<StaffModel> staff = m_staffSession->value();
    std::optional<StoreMember> member = m_memberRecord->value();
    // One of three signs is enough: a store id equal to the account id, the owner provider's
    // value, or a member record with the owner role.
    const bool owner = storeId == uid || m_ownerStatus->value() || (member && member->role == StoreRole::owner);
    // The key names store, account and contributor: PIN staff "7" on account u1 in store s1 gives
    // "s1/u1/pin:7". With no contributor it stays "s1/u1/", which opens the workspace for viewing
    // only. PIN staff come first, so a staff member working under the owner's account is recorded
    // under their own name.
    QString key = storeId + QLatin1Char('/') + uid + QLatin1Char('/');
    if (staff)
        key += QStringLiteral("pin:") + staff->id;
    else if (owner)
        key += QStringLiteral("admin");
    else if (member)
        key += QStringLiteral("member:") + member->uid;
    // Compared before m_gate is overwritten on the next line.
    const bool changedGate = gate != m_gate;
    m_gate = gate;
    if (!gate.isEmpty()) {
        // The page status is Ready for a refusal as well, because gate() carries the reason the
        // page has to show.
        setStatus(gate == QLatin1String("loading") ? Status::Loading : Status::Ready);
        if (changedGate)
            emit workspaceChanged();
        // With the key forgotten, the same contributor gets a fresh workspace once the gate opens
        // again.
        m_key.clear();
        return;
    }
    // Signals that change neither gate nor contributor end here. Going on would close an open
    // camera and empty the list for nothing.
    if (key == m_key && !changedGate)
        return;
    m_key = key;
    m_storeId = storeId;
    m_uid = uid;
    // All three are cleared first, so at most one of them is set afterwards; started() chooses its
    // service call by that.
    m_staff.reset();
    m_member.reset();
    m_admin.reset();
    m_contributorId.clear();
    m_contributorName.clear();
    if (staff) {
        m_staff = staff;
        m_contributorId = staff->id;
        m_contributorName = staff->name;
    } else if (owner) {
        const IdentityService* identity = services()->find<IdentityService>();
        const IdentityService::MaybeUser signedIn = identity ? identity->currentUser() : std::nullopt;
        // The identity's details are used only if they belong to the account the store manager
        // reports. Otherwise a blank user with just the uid stands in, and adminName() has to work
        // from that.
        IdentityUser user = signedIn && signedIn->uid == uid ? *signedIn : IdentityUser{};
        user.uid = uid;
        m_admin = user;
        m_contributorId = uid;
        m_contributorName = CleanlinessService::adminName(user);
    } else if (member) {
        m_member = member;
        m_contributorId = member->uid;
        m_contributorName = member->displayName;
    }
    openWorkspace();
}

// Stops the old contributor's stream and camera before clearing what they fill, then opens a
// service bound to the new store and account. The signals go out before initializeLocal(), so the
// page drops the old rows first.
void CleanlinessScreenModel::openWorkspace()
{
    resetRuns();
    m_listening.cancel();
    closeCamera();
    m_cleaning.clear();
    m_busy = false;
    m_storageReady = false;
    m_error.clear();
    m_message.clear();
    m_listed = false;
    m_listError.clear();
    m_checks.clear();
    m_rows.setRecords({});
    // A viewer is left without a store, which makes upload() and resume() return at once.
    m_store.reset();
    m_service = services()->get<const CleanlinessServices>().open(m_storeId, m_uid);
    setStatus(Status::Ready);
    emit workspaceChanged();
    emit stateChanged();
    initializeLocal();
}

// Opens the device store for a contributor and starts the stream of checks. If either step throws,
// m_storageReady stays false, so canStart() stays false and retryDeviceStorage() may run this
// again.
void CleanlinessScreenModel::initializeLocal()
{
    try {
        // The three ids joined keep pending copies apart on a shared device: staff 7 and 8 on one
        // account use s1_u1_7 and s1_u1_8.
        if (isContributor())
            m_store.emplace(services()->get<const CaptureFolder>().path,
                            m_storeId + QLatin1Char('_') + m_uid + QLatin1Char('_') + m_contributorId);
        // The admin, like a viewer, sees every check.
        const std::optional<QString> filter =
            isContributor() && !isAdmin() ? std::optional<QString>(m_contributorId) : std::nullopt;
        // A repeated call must not leave an earlier subscription feeding the same rows.
        m_listening.cancel();
        m_listening = m_service->watch(filter).listen(
            this,
            [this](const QList<CleanlinessCheck>& checks) {
                // Rows are updated before device copies are tidied, so a storage error there does
                // not hold back the list.
                showChecks(checks);
                if (m_store)
                    cleanConfirmedCopies(checks);
            },
            [this](std::exception_ptr error) {
                m_listError = CleanlinessErrors::text(error);
                m_rows.setRecords({});
                emit stateChanged();
                report(error);
            });
        // Reached only when both the store and the subscription were set up without an exception.
        m_storageReady = true;
    } catch (...) {
        report(std::current_exception());
    }
    emit stateChanged();
}

void CleanlinessScreenModel::retryDeviceStorage()
{
    // Works only after a failed set-up; once storage is ready, a call changes nothing.
    if (!m_storageReady && m_service)
        initializeLocal();
}

CleanlinessCheckRow CleanlinessScreenModel::rowOf(const CleanlinessCheck& check) const
{
    CleanlinessCheckRow row;
    row.id = check.id;
    row.area = check.area;
    row.subtitle = CleanlinessCheckRow::contributorLine(check);
    row.startedText = QStringLiteral("Started: ") + CleanlinessCheckRow::date(check.startedAt);
    // Details depend on the capture time: without it the row shows no evidence, even if other
    // values are present.
    if (check.capturedAt)
        row.details = CleanlinessCheckRow::evidenceLines(check);
    if (check.status == CleanlinessStatus::submitted) {
        // Admins and viewers get the photo button. PIN staff and members see their submitted
        // checks without one.
        if (isAdmin() || !isContributor()) {
            row.action = QStringLiteral("view");
            row.actionLabel = QStringLiteral("View photo");
        }
    } else if (canResume(check)) {
        // A check still awaiting capture may need the camera again, so it is offered "resume"; the
        // contributor's other unsubmitted checks have only their saved photo to send, hence
        // "retry".
        const bool awaiting = check.status == CleanlinessStatus::awaitingCapture;
        row.action = awaiting ? QStringLiteral("resume") : QStringLiteral("retry");
        row.actionLabel = awaiting ? QStringLiteral("Resume / retry saved photo") : QStringLiteral("Retry same photo upload");
    }
    return row;
}

void CleanlinessScreenModel::showChecks(const QList<CleanlinessCheck>& checks)
{
    m_checks = checks;
    // From here on an empty list means that there are no checks, not that the first answer is
    // pending.
    m_listed = true;
    m_listError.clear();
    QList<CleanlinessCheckRow> rows;
    for (const CleanlinessCheck& check : checks)
        rows.append(rowOf(check));
    m_rows.setRecords(rows);
    emit stateChanged();
}

// Removes device copies of checks the stream reports as submitted. This catches a copy left behind
// when an upload went through but uploaded() did not get as far as removing it.
void CleanlinessScreenModel::cleanConfirmedCopies(const QList<CleanlinessCheck>& checks)
{
    for (const CleanlinessCheck& check : checks) {
        if (check.status != CleanlinessStatus::submitted || m_cleaning.contains(check.id))
            continue;
        m_cleaning.insert(check.id);
        // Caught separately for each check, so one unreadable copy does not keep the rest from
        // being removed.
        try {
            if (m_store->read(check.id))
                m_store->remove(check.id);
        } catch (...) {
            report(std::current_exception());
        }
        m_cleaning.remove(check.id);
    }
}

QString CleanlinessScreenModel::intro() const
{
    if (isContributor())
        return m_contributorName + QStringLiteral(": capture live photos. No retakes or gallery uploads.");
    return QStringLiteral("View cleanliness photo evidence. Photos cannot be edited or deleted.");
}

QString CleanlinessScreenModel::listTitle() const
{
    return isAdmin() || !isContributor() ? QStringLiteral("All photo checks") : QStringLiteral("My photo checks");
}

QString CleanlinessScreenModel::listNotice() const
{
    // An error wins over the empty-list text. Before the first answer this returns nothing, and
    // listWaiting() tells the page to wait.
    if (!m_listError.isEmpty())
        return QStringLiteral("Unable to load checks: ") + m_listError;
    if (m_listed && m_checks.isEmpty())
        return QStringLiteral("No cleanliness checks yet.");
    return {};
}

// Throws instead of returning a flag, so callers can handle a refusal like any other failed step.
// It is repeated at locking, saving and uploading because rights can change while the camera is
// open.
void CleanlinessScreenModel::requireCreate() const
{
    if (!isContributor() || !canCreate())
        throw DatabaseError::state(deniedActionText(PermissionAction::create));
}

bool CleanlinessScreenModel::canResume(const CleanlinessCheck& check) const
{
    // Contributor and account must both match: staff 7 on account u1 cannot resume a check that
    // staff 7 started on account u2. An admin is further limited to checks recorded as an admin's.
    return isContributor() && check.staffId == m_contributorId && check.authUid == m_uid
        && (!isAdmin() || check.contributorType == QLatin1String("admin"));
}

std::optional<CleanlinessCheck> CleanlinessScreenModel::checkOf(const QString& id) const
{
    for (const CleanlinessCheck& check : m_checks) {
        if (check.id == id)
            return check;
    }
    return std::nullopt;
}

void CleanlinessScreenModel::report(std::exception_ptr error)
{
    report(CleanlinessErrors::text(error));
}

void CleanlinessScreenModel::report(const QString& text)
{
    CleanlinessErrors::logText(services() ? services()->find<ErrorLoggingService>() : nullptr, text);
    // The text stays until the next write begins or the workspace is reopened.
    m_error = text;
    emit stateChanged();
}

namespace {

// Arguments are taken by value because the coroutine outlives the call that started it; the shared
// pointer keeps the service alive even if the workspace is replaced meanwhile. The member is used
// without a test, so the caller must have a contributor: one of the three is then set.
QCoro::Task<QString> started(std::shared_ptr<const CleanlinessService> service, std::optional<StaffModel> staff,
                             std::optional<StoreMember> member, std::optional<IdentityUser> admin, QString area)
{
    if (staff)
        co_return co_await service->start(*staff, area);
    if (admin)
        co_return co_await service->startForAdmin(*admin, area);
    co_return co_await service->startForMember(*member, area);
}

QCoro::Task<> locked(std::shared_ptr<const CleanlinessService> service, QString checkId)
{
    co_await service->lockCapture(std::move(checkId));
}

QCoro::Task<> uploaded(std::shared_ptr<const CleanlinessService> service, PendingCaptureStore store, QString checkId,
                       PendingCapture capture)
{
    co_await service->upload(checkId, capture);
    // Reached only if the upload did not throw. After a failure the copy remains, ready for a
    // retry.
    store.remove(checkId);
}

QCoro::Task<QByteArray> downloaded(std::shared_ptr<const CleanlinessService> service, QString checkId)
{
    co_return co_await service->readImage(std::move(checkId));
}

QCoro::Task<> nothingLeft()
{
    co_return;
}

// The co_return is not reached, but it makes this a coroutine: the error is held in the task and
// appears when awaited, not at the call.
QCoro::Task<> failedWith(std::exception_ptr error)
{
    std::rethrow_exception(error);
    co_return;
}

}  // namespace

// On success m_busy stays set, and the caller's run() callbacks must clear it. On refusal it is
// cleared before the error is shown, so the buttons come back with the message.
bool CleanlinessScreenModel::beginWrite()
{
    m_busy = true;
    m_error.clear();
    m_message.clear();
    emit stateChanged();
    try {
        requireCreate();
    } catch (...) {
        m_busy = false;
        report(std::current_exception());
        return false;
    }
    return true;
}

void CleanlinessScreenModel::startCheck(const QString& area)
{
    if (!isContributor() || m_busy || !m_service)
        return;
    if (!beginWrite())
        return;
    // Only the camera gets the trimmed text; the service is handed the area as typed.
    const QString trimmed = area.trimmed();
    run(CleanlinessErrors::shown(started(m_service, m_staff, m_member, m_admin, area)),
        [this, trimmed](const QString& checkId) {
            // Cleared before the camera opens, since upload() gives up without a message while
            // m_busy is set.
            m_busy = false;
            emit stateChanged();
            openCamera(checkId, trimmed);
        },
        [this](const QString& error) {
            m_busy = false;
            report(error);
        });
}

void CleanlinessScreenModel::openCamera(const QString& checkId, const QString& area)
{
    closeCamera();
    m_activeCheck = checkId;
    m_activeArea = area;
    // The actions may be called after this model has gone, so they hold a guarded pointer. The
    // service is captured separately, which ties the lock to the store and account the check was
    // started with.
    const QPointer<CleanlinessScreenModel> self(this);
    const std::shared_ptr<const CleanlinessService> service = m_service;
    CleanlinessCameraModel::Actions actions;
    // A plain lambda that returns a task made by a free function. If the lambda were itself a
    // coroutine, it would read its captures from the lambda object, which may be destroyed before
    // it resumes.
    actions.lock = [self, service, checkId]() -> QCoro::Task<> {
        if (!self)
            return failedWith(std::make_exception_ptr(DatabaseError::state(QStringLiteral("This capture is closed."))));
        try {
            self->requireCreate();
        } catch (...) {
            return failedWith(std::current_exception());
        }
        return locked(service, checkId);
    };
    actions.captured = [self, checkId](PendingCapture capture) -> QCoro::Task<> {
        // saveCapture() throws directly; turning that into a failed task lets the caller of the
        // action receive it by awaiting, as with a failed lock.
        try {
            if (self)
                self->saveCapture(checkId, capture);
        } catch (...) {
            return failedWith(std::current_exception());
        }
        return nothingLeft();
    };
    actions.close = [self] {
        if (self)
            self->closeCamera();
    };
    m_camera = new CleanlinessCameraModel(area, false, std::move(actions),
                                          CleanlinessCameraModel::Platform::of(*services()), this);
    emit cameraChanged();
}

void CleanlinessScreenModel::closeCamera()
{
    m_activeCheck.clear();
    m_activeArea.clear();
    if (m_camera) {
        // The camera may be inside its own capture: it goes once that has returned.
        m_camera->deleteLater();
        m_camera = nullptr;
        emit cameraChanged();
    }
}

// The photo is written to the device before the camera closes and before anything is sent, so a
// failed upload still leaves a copy to retry. If saving throws, the camera stays open and the
// upload is not tried.
void CleanlinessScreenModel::saveCapture(const QString& checkId, const PendingCapture& capture)
{
    requireCreate();
    m_store->save(checkId, capture);
    closeCamera();
    upload(checkId, capture);
}

void CleanlinessScreenModel::upload(const QString& checkId, const PendingCapture& capture)
{
    // Returning without a message loses nothing after a capture: the copy is already saved, and
    // resume() can send it later.
    if (m_busy || !m_store)
        return;
    if (!beginWrite())
        return;
    // The store is copied into the task, so the later removal does not depend on m_store, which a
    // new workspace resets.
    run(CleanlinessErrors::shown(uploaded(m_service, *m_store, checkId, capture)),
        [this] {
            m_busy = false;
            m_message = savedText;
            emit stateChanged();
        },
        [this](const QString& error) {
            m_busy = false;
            report(error);
        });
}

// A saved copy is sent whatever unfinished status the check has. The camera opens again only if
// there is no copy and the check still awaits capture.
void CleanlinessScreenModel::resume(const QString& checkId)
{
    if (m_busy || !m_store)
        return;
    try {
        requireCreate();
        const std::optional<CleanlinessCheck> check = checkOf(checkId);
        if (!check || !canResume(*check))
            throw DatabaseError::state(QStringLiteral("Only your own photo checks can be resumed."));
        const std::optional<PendingCapture> copy = m_store->read(checkId);
        if (copy) {
            upload(checkId, *copy);
            return;
        }
        // Once the status has moved past awaiting capture, a missing copy is final: a second photo
        // is refused instead of replacing the first.
        if (check->status != CleanlinessStatus::awaitingCapture)
            throw DatabaseError::state(lockedCopyText);
        openCamera(checkId, check->area);
    } catch (...) {
        report(std::current_exception());
    }
}

void CleanlinessScreenModel::viewPhoto(const QString& checkId)
{
    // Keeps a copy of the check, so the dialog's title and details hold steady while new snapshots
    // replace the list.
    m_photoCheck = checkOf(checkId);
    if (!m_photoCheck)
        return;
    // The dialog opens before the download starts and can show its loading state.
    emit photoOpened();
    loadPhoto();
}

QString CleanlinessScreenModel::photoTitle() const
{
    return m_photoCheck ? m_photoCheck->area + QStringLiteral(" - ") + m_photoCheck->staffName : QString();
}

QStringList CleanlinessScreenModel::photoDetails() const
{
    return m_photoCheck ? CleanlinessCheckRow::evidenceLines(*m_photoCheck) : QStringList();
}

void CleanlinessScreenModel::loadPhoto()
{
    // Both callbacks clear the loading flag, so a failed download can be repeated for the same
    // check by calling this again.
    if (!m_photoCheck || m_photoLoading)
        return;
    m_photoLoading = true;
    m_photoSource.clear();
    m_photoError.clear();
    emit photoChanged();
    run(CleanlinessErrors::shown(downloaded(m_service, m_photoCheck->id)),
        [this](const QByteArray& bytes) {
            m_photoLoading = false;
            // The photo reaches the page inline as base64, three bytes to four characters, so no
            // image file is written here.
            m_photoSource = QStringLiteral("data:image/jpeg;base64,") + QString::fromLatin1(bytes.toBase64());
            emit photoChanged();
        },
        [this](const QString& error) {
            m_photoLoading = false;
            m_photoError = QStringLiteral("Unable to load photo: ") + error;
            emit photoChanged();
        });
}
