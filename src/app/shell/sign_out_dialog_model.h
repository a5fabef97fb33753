#pragma once
#include "core/widgets/screen_model.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <chrono>

class ServiceSet;
class ShellSources;

// The sign-out dialog's logic. Before the dialog opens it counts the write-retry queue and
// gives the database 200 ms to confirm its pending writes; a queue with entries, a wait that
// fails or one that runs out warns. "Sync First" waits up to 30 s for the pending writes and
// reports the result without signing out; "Sign Out" signs out.
class SignOutDialogModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Stage stage READ stage NOTIFY changed)
    Q_PROPERTY(bool pendingWrites READ pendingWrites NOTIFY changed)
    Q_PROPERTY(int queueCount READ queueCount NOTIFY changed)
    Q_PROPERTY(QString warningText READ warningText NOTIFY changed)
    Q_PROPERTY(QString consequenceText READ consequenceText NOTIFY changed)
    Q_PROPERTY(QString reassuranceText READ reassuranceText NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
public:
    enum Stage { Idle, Probing, Open, SigningOut };
    Q_ENUM(Stage)

    static constexpr std::chrono::milliseconds probeLimit{200};
    static constexpr std::chrono::seconds syncLimit{30};

    static constexpr auto title = "Sign Out";
    static constexpr auto syncingText = "Syncing data... Please wait.";
    static constexpr auto syncedText = "Data synced! You can now safely sign out.";
    static constexpr auto syncFailedText = "Sync failed. Check your internet connection.";

    explicit SignOutDialogModel(QObject* parent = nullptr);
    SignOutDialogModel(const ServiceSet& services, ShellSources& sources, QObject* parent = nullptr);

    Stage stage() const { return m_stage; }
    bool pendingWrites() const { return m_pending; }
    int queueCount() const { return m_count; }
    QString warningText() const { return warningFor(m_count); }
    QString consequenceText() const;
    QString reassuranceText() const;
    bool syncing() const { return m_syncing; }

    // The warning for a retry queue of `count` entries.
    static QString warningFor(int count);

    // Probes, then opens the dialog (`opened`).
    Q_INVOKABLE void request();
    // The dialog's answers: "Sign Out", "Cancel" or a tap outside, "Sync First".
    Q_INVOKABLE void confirm();
    Q_INVOKABLE void dismiss();
    Q_INVOKABLE void syncFirst();

signals:
    void changed();
    void opened();
    void signedOut();
    // "Sync First" started, and how it ended.
    void syncStarted(const QString& text);
    void syncFinished(bool synced, const QString& text);

private:
    void attach(const ServiceSet* services) override;
    void setStage(Stage stage);

    QPointer<const ServiceSet> m_services;
    QPointer<ShellSources> m_sources;
    Stage m_stage = Idle;
    bool m_pending = false;
    int m_count = 0;
    bool m_demo = false;
    bool m_syncing = false;
    quint64 m_generation = 0;
};
