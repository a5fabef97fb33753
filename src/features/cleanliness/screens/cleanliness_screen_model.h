/*
 * Declares the model the live checks page binds to, with its state split by signal. One signal
 * covers the gate and the contributor, a second the busy flag, message lines and list, and two
 * more the camera and the photo dialog. The page calls the invokable methods and reads the results
 * back through properties. Writes report through the message lines, while photo loading has its
 * own error text and loading flag and can run beside them.
 */
#pragma once
#include "core/providers/record_list_model.h"
#include "core/data/db/snapshot_stream.h"
#include "core/platform/identity_service.h"
#include "domain/permissions/store_member.h"
#include "features/cleanliness/models/cleanliness_check.h"
#include "features/cleanliness/screens/cleanliness_camera_model.h"
#include "features/cleanliness/screens/cleanliness_check_row.h"
#include "features/cleanliness/services/cleanliness_service.h"
#include "features/cleanliness/services/pending_capture_store.h"
#include "features/permissions/widgets/rights_page_model.h"
#include "models/staff_model.h"

#include <QPointer>
#include <QSet>
#include <QtQml/qqmlregistration.h>
#include <memory>

// Declared only, because this header merely names them in handles; the source file includes the
// full types.
class CurrentMemberProvider;
class CurrentStoreOwnerProvider;
class LoggedInStaffProvider;

// "/cleanliness" outside a demo: who contributes (the PIN staff member on the device, else the
// owner as admin, else a member), the start form, the camera of the open check, the device copy
// kept before each upload, and the list of checks with their evidence. A change of store,
// account or contributor starts the workspace afresh.
class CleanlinessScreenModel : public RightsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool demo READ demo NOTIFY workspaceChanged)
    Q_PROPERTY(QString gate READ gate NOTIFY workspaceChanged)
    Q_PROPERTY(bool isContributor READ isContributor NOTIFY workspaceChanged)
    Q_PROPERTY(bool isAdmin READ isAdmin NOTIFY workspaceChanged)
    Q_PROPERTY(QString intro READ intro NOTIFY workspaceChanged)
    Q_PROPERTY(QString deniedCreateText READ deniedCreateText CONSTANT)
    Q_PROPERTY(QString listTitle READ listTitle NOTIFY workspaceChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY stateChanged)
    Q_PROPERTY(bool storageReady READ storageReady NOTIFY stateChanged)
    Q_PROPERTY(bool canStart READ canStart NOTIFY stateChanged)
    Q_PROPERTY(QString lineError READ lineError NOTIFY stateChanged)
    Q_PROPERTY(QString lineMessage READ lineMessage NOTIFY stateChanged)
    Q_PROPERTY(QString listNotice READ listNotice NOTIFY stateChanged)
    Q_PROPERTY(bool listWaiting READ listWaiting NOTIFY stateChanged)
    Q_PROPERTY(RecordListModel* checks READ checks CONSTANT)
    Q_PROPERTY(CleanlinessCameraModel* camera READ camera NOTIFY cameraChanged)
    Q_PROPERTY(QString photoTitle READ photoTitle NOTIFY photoChanged)
    Q_PROPERTY(QStringList photoDetails READ photoDetails NOTIFY photoChanged)
    Q_PROPERTY(QString photoSource READ photoSource NOTIFY photoChanged)
    Q_PROPERTY(QString photoError READ photoError NOTIFY photoChanged)
    Q_PROPERTY(bool photoLoading READ photoLoading NOTIFY photoChanged)
public:
    static inline const QString savedText = QStringLiteral("Photo submitted and available in cleanliness history.");

    explicit CleanlinessScreenModel(QObject* parent = nullptr);
    explicit CleanlinessScreenModel(const ServiceSet& services, QObject* parent = nullptr);
    ~CleanlinessScreenModel() override;

    // Set once in attach(). In a demo the gate is empty although no contributor was ever worked
    // out.
    bool demo() const { return m_demo; }
    // What stands in for the workspace: "loading", "denied", "noStore", "signedOut"; empty once shown.
    QString gate() const;
    // The id alone decides: an empty one means a viewer, who sees the whole list but cannot write.
    bool isContributor() const { return !m_contributorId.isEmpty(); }
    // An admin is a contributor too, so code that means "viewer" must test isContributor() and not
    // this.
    bool isAdmin() const { return m_admin.has_value(); }
    QString contributorId() const { return m_contributorId; }
    QString intro() const;
    QString deniedCreateText() const { return deniedActionText(PermissionAction::create); }
    QString listTitle() const;
    bool busy() const { return m_busy; }
    bool storageReady() const { return m_storageReady; }
    // All four must hold. Storage counts because each photo has to be kept on the device before it
    // is sent.
    bool canStart() const { return isContributor() && canCreate() && m_storageReady && !m_busy; }
    QString lineError() const { return m_error; }
    QString lineMessage() const { return m_message; }
    QString listNotice() const;
    // Ends with the first snapshot or the first stream error, whichever comes first.
    bool listWaiting() const { return !m_listed && m_listError.isEmpty(); }
    RecordListModel* checks() { return &m_rows; }
    const QList<CleanlinessCheckRow>& shownChecks() const { return m_rows.records(); }
    // Null while no camera is open; it can change at each cameraChanged, so the pointer should not
    // be kept.
    CleanlinessCameraModel* camera() const { return m_camera.data(); }
    QString activeCheckId() const { return m_activeCheck; }
    QString photoTitle() const;
    QStringList photoDetails() const;
    QString photoSource() const { return m_photoSource; }
    QString photoError() const { return m_photoError; }
    bool photoLoading() const { return m_photoLoading; }

    // "Take live image".
    Q_INVOKABLE void startCheck(const QString& area);
    // The card's resume or retry button.
    Q_INVOKABLE void resume(const QString& checkId);
    // Repeats the set-up of storage and stream after it failed; otherwise it does nothing.
    Q_INVOKABLE void retryDeviceStorage();
    // "View photo": the dialog's texts, then the photo's download.
    Q_INVOKABLE void viewPhoto(const QString& checkId);
    // Also serves as the retry after a failed download. It needs a check chosen by viewPhoto() and
    // ignores calls while a download is running.
    Q_INVOKABLE void loadPhoto();

signals:
    void workspaceChanged();
    void stateChanged();
    void cameraChanged();
    void photoChanged();
    // Asks the page to open the dialog; sent before the download has begun.
    void photoOpened();

private:
    // The starting point for live data: everything below stays at its defaults until services
    // arrive.
    void attach(const ServiceSet* services) override;
    void resolve();
    void openWorkspace();
    void initializeLocal();
    void showChecks(const QList<CleanlinessCheck>& checks);
    void cleanConfirmedCopies(const QList<CleanlinessCheck>& checks);
    void openCamera(const QString& checkId, const QString& area);
    void closeCamera();
    // Throws when there is no contributor or no create right, so call it inside a try block or a
    // coroutine.
    void requireCreate() const;
    // Busy, the lines cleared and the create right checked; false (reported) when refused.
    bool beginWrite();
    void saveCapture(const QString& checkId, const PendingCapture& capture);
    void upload(const QString& checkId, const PendingCapture& capture);
    bool canResume(const CleanlinessCheck& check) const;
    void report(std::exception_ptr error);
    void report(const QString& text);
    std::optional<CleanlinessCheck> checkOf(const QString& id) const;
    CleanlinessCheckRow rowOf(const CleanlinessCheck& check) const;

    // The three handles are filled together in attach() and stay empty in a demo.
    ProviderHandle<LoggedInStaffProvider> m_staffSession;
    ProviderHandle<CurrentMemberProvider> m_memberRecord;
    ProviderHandle<CurrentStoreOwnerProvider> m_ownerStatus;
    bool m_demo = false;
    // Starts as "loading", so the page does not show a workspace before resolve() has run.
    QString m_gate = QStringLiteral("loading");
    // Store, account and contributor of the open workspace, such as "s1/u1/admin"; empty while a
    // gate is up.
    QString m_key;
    QString m_storeId;
    QString m_uid;
    // At most one of these three is set, always along with m_contributorId and m_contributorName.
    std::optional<StaffModel> m_staff;
    std::optional<StoreMember> m_member;
    std::optional<IdentityUser> m_admin;
    QString m_contributorId;
    QString m_contributorName;
    // Shared with running tasks, so opening a new workspace does not destroy a service that is
    // still in use.
    std::shared_ptr<const CleanlinessService> m_service;
    // Empty for viewers and before the first workspace; test it before reading or uploading a
    // copy.
    std::optional<PendingCaptureStore> m_store;
    StreamSubscription m_listening;
    QList<CleanlinessCheck> m_checks;
    RecordList<CleanlinessCheckRow> m_rows;
    // Tells an empty list from one that has not arrived yet.
    bool m_listed = false;
    QString m_listError;
    // Ids whose copies are being removed right now, not a history: each leaves the set when its
    // attempt ends, even a failed one.
    QSet<QString> m_cleaning;
    // Shared by starting and uploading, so the two cannot overlap.
    bool m_busy = false;
    bool m_storageReady = false;
    QString m_error;
    QString m_message;
    // Set and cleared together with m_activeArea; both are empty while no camera is open.
    QString m_activeCheck;
    QString m_activeArea;
    // Becomes null by itself if the camera is destroyed elsewhere.
    QPointer<CleanlinessCameraModel> m_camera;
    // A copy and not a reference into m_checks, which each snapshot replaces.
    std::optional<CleanlinessCheck> m_photoCheck;
    QString m_photoSource;
    QString m_photoError;
    bool m_photoLoading = false;
};
