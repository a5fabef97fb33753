#include "features/auth/widgets/demo_mode_banner_model.h"

#include "app/engine_services.h"
#include "core/async/clock_timer.h"
#include "core/utils/uncaught_errors.h"
#include "features/auth/services/demo_session.h"

#include <QCoroTask>

#include <chrono>

namespace {

constexpr std::chrono::seconds snackDuration(4);

struct Outcome
{
    bool ok = true;
    QString error;
};

// The error's first line, as a snack bar shows it.
QString errorText(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what()).section(QLatin1Char('\n'), 0, 0);
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

QCoro::Task<Outcome> outcomeOf(QCoro::Task<> task)
{
    std::exception_ptr error;
    try {
        co_await task;
    } catch (...) {
        error = std::current_exception();
    }
    if (error)
        co_return Outcome{false, errorText(error)};
    co_return Outcome{};
}

}  // namespace

DemoModeBannerModel::DemoModeBannerModel(QObject* parent) : QObject(parent)
{
}

DemoModeBannerModel::DemoModeBannerModel(DemoSession* session, Clock& clock, QObject* parent) : QObject(parent)
{
    attach(session, clock);
}

DemoModeBannerModel::~DemoModeBannerModel() = default;

void DemoModeBannerModel::componentComplete()
{
    if (EngineServices* services = EngineServices::of(this))
        attach(services->demoSession, services->clock);
}

void DemoModeBannerModel::attach(DemoSession* session, Clock& clock)
{
    m_session = session;
    m_snackTimer = std::make_unique<ClockTimer>(clock, snackDuration, ClockTimer::Mode::SingleShot);
    connect(m_snackTimer.get(), &ClockTimer::timeout, this, [this] { showSnack({}); });
    if (session)
        connect(session, &DemoSession::demoModeChanged, this, &DemoModeBannerModel::shownChanged);
    emit shownChanged();
}

bool DemoModeBannerModel::shown() const
{
    return m_session && m_session->isDemoMode();
}

void DemoModeBannerModel::exitDemo()
{
    endDemo(true);
}

void DemoModeBannerModel::registerAccount()
{
    endDemo(false);
}

void DemoModeBannerModel::endDemo(bool thenLogin)
{
    if (!m_session || m_busy)
        return;
    setBusy(true);
    QCoro::connect(outcomeOf(m_session->exitDemoMode()), this, [this, thenLogin](const Outcome& outcome) {
        setBusy(false);
        // The exit itself cannot be undone; a failure on its way out has no place on this bar.
        if (!outcome.ok)
            UncaughtErrors::report(std::make_exception_ptr(std::runtime_error(outcome.error.toStdString())));
        if (thenLogin)
            emit leftForLogin();
    });
}

void DemoModeBannerModel::resetDemo()
{
    if (!shown() || m_busy)
        return;
    setBusy(true);
    QCoro::connect(outcomeOf(m_session->resetDemoMode()), this, [this](const Outcome& outcome) {
        setBusy(false);
        showSnack(outcome.ok ? QStringLiteral("Sample demo data restored.")
                             : QStringLiteral("Demo reset failed: ") + outcome.error);
    });
}

void DemoModeBannerModel::setBusy(bool busy)
{
    if (m_busy == busy)
        return;
    m_busy = busy;
    emit busyChanged();
}

void DemoModeBannerModel::showSnack(const QString& text)
{
    m_snackText = text;
    emit snackTextChanged();
    if (text.isEmpty())
        m_snackTimer->stop();
    else
        m_snackTimer->start();
}
