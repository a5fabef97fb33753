#include "app/shell/sign_out_dialog_model.h"

#include "core/modules/service_set.h"
#include "core/data/app_database.h"
#include "app/engine_services.h"
#include "app/shell/shell_sources.h"
#include "core/async/with_timeout.h"
#include "core/utils/clock.h"

#include <QCoroTask>

namespace {

// Whether the database confirmed its pending writes within the limit. A database that cannot
// be had, a failed wait and one that runs out all count as not confirmed.
QCoro::Task<bool> pendingWritesConfirmed(Database database, std::chrono::milliseconds limit, Clock& clock)
{
    if (!database.isValid())
        co_return false;
    try {
        co_await withTimeout(database.waitForPendingWrites(), limit, clock);
        co_return true;
    } catch (...) {
        co_return false;
    }
}

struct ProbeResult
{
    quint64 generation = 0;
    bool confirmed = false;
};

QCoro::Task<ProbeResult> probeFor(quint64 generation, Database database, Clock& clock)
{
    const bool confirmed = co_await pendingWritesConfirmed(database, SignOutDialogModel::probeLimit, clock);
    co_return ProbeResult{generation, confirmed};
}

}

SignOutDialogModel::SignOutDialogModel(QObject* parent) : ScreenModel(parent) {}

SignOutDialogModel::SignOutDialogModel(const ServiceSet& services, ShellSources& sources, QObject* parent)
    : ScreenModel(parent), m_services(&services), m_sources(&sources)
{
}

void SignOutDialogModel::attach(const ServiceSet* set)
{
    m_services = set;
    if (EngineServices* services = EngineServices::of(this))
        m_sources = services->shellSources;
}

QString SignOutDialogModel::warningFor(int count)
{
    const QString advice = QStringLiteral("! Please connect to the internet and wait for sync to complete before logging out.");
    if (count <= 0)
        return QStringLiteral("You have unsynced data") + advice;
    return QStringLiteral("You have ") + QString::number(count) + QStringLiteral(" unsynced change")
        + (count == 1 ? QString() : QStringLiteral("s")) + advice;
}

// Only what signing out really does: it keeps the database's offline cache (writes made on the
// device are never dropped by a sign-out), removes the user's settings kept on the device, and
// in a demo ends the demo, whose data lives nowhere else.
QString SignOutDialogModel::consequenceText() const
{
    if (m_demo)
        return QStringLiteral("Signing out will end the demo and discard its data.");
    return QStringLiteral("Signing out will remove your settings saved on this device.");
}

QString SignOutDialogModel::reassuranceText() const
{
    if (m_demo)
        return {};
    return QStringLiteral("Your data is safely stored in the cloud and will be available when you sign back in.");
}

void SignOutDialogModel::setStage(Stage stage)
{
    m_stage = stage;
    emit changed();
}

void SignOutDialogModel::request()
{
    if (!m_services || m_stage == Probing)
        return;
    const quint64 generation = ++m_generation;
    m_pending = false;
    m_count = m_sources ? m_sources->retryQueueCount() : 0;
    m_demo = m_services->get<AppDatabase>().isDemo();
    setStage(Probing);
    QCoro::connect(probeFor(generation, m_services->get<AppDatabase>().database(), m_services->get<Clock>()), this,
                   [this](const ProbeResult& result) {
                       if (result.generation != m_generation)
                           return;
                       m_pending = result.confirmed ? m_count > 0 : true;
                       setStage(Open);
                       emit opened();
                   });
}

void SignOutDialogModel::dismiss()
{
    if (m_stage == Open)
        setStage(Idle);
}

void SignOutDialogModel::confirm()
{
    if (m_stage != Open || !m_sources)
        return;
    setStage(SigningOut);
    QCoro::connect(m_sources->signOut(), this, [this] {
        setStage(Idle);
        emit signedOut();
    });
}

void SignOutDialogModel::syncFirst()
{
    if (m_stage != Open || !m_services)
        return;
    setStage(Idle);
    m_syncing = true;
    emit changed();
    emit syncStarted(QString::fromUtf8(syncingText));
    QCoro::connect(pendingWritesConfirmed(m_services->get<AppDatabase>().database(), syncLimit, m_services->get<Clock>()), this,
                   [this](bool synced) {
                       m_syncing = false;
                       emit changed();
                       emit syncFinished(synced, QString::fromUtf8(synced ? syncedText : syncFailedText));
                   });
}
