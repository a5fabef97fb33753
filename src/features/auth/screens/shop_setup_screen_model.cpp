/*
 * Holds the set-up form and runs three coroutines against the server: the phone hand-off, the
 * verification check and the final save. Attaching fills the fields from the profile, lays the
 * stored draft over them and then turns draft saving on, in that order. The hand-off obtains a
 * nonce, opens the browser and starts a poll whose ticks run the same check as the manual button.
 * Each coroutine sets its own flag on entry to keep out a second run, and tests that the model
 * still exists after waiting before it touches members.
 */
#include "features/auth/screens/shop_setup_screen_model.h"
#include "domain/functions/function_contract.h"

#include "core/modules/service_set.h"
#include "core/async/clock_timer.h"
#include "core/async/unobserved.h"
#include "core/config/deployment_settings.h"
#include "core/data/app_database.h"
#include "core/data/db/app_field_value.h"
#include "core/data/db/database.h"
#include "core/data/db/query.h"
#include "core/platform/identity_service.h"
#include "core/platform/key_value_store.h"
#include "core/services/cloud_function_helper.h"
#include "core/utils/error_text.h"
#include "features/auth/providers/firebase_auth_notifier.h"
#include "features/auth/services/browser_opener.h"
#include "core/platform/local_web_app.h"
#include "core/platform/url_launcher.h"
#include "core/utils/clock.h"

#include <QDebug>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QUrl>

namespace {

// The order must match the fields array in applyDraft, which pairs the two by index; the names
// must match those saveDraft writes.
const char* const draftMembers[] = {"shopName", "ownerName", "phone", "address", "gstNumber"};

// A number in a decoded reply may arrive as a floating-point or an integer type, so these are all
// accepted; a string holding digits is not.
bool isReplyNumber(const QVariant& value)
{
    const int type = value.metaType().id();
    return type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int
           || type == QMetaType::ULongLong || type == QMetaType::UInt;
}

// Encodes reserved characters too, so the plus in +91 becomes %2B and cannot be read as a space in
// a query.
QString percentEncoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// A verification event is a record for support: one that fails is dropped.
QCoro::Task<> addVerificationEvent(CollectionReference events, QVariantMap data)
{
    // The parameters are taken by value so that they live in the coroutine's frame; the caller
    // does not wait, and its locals are gone before the write ends.
    try {
        co_await events.add(data);
    } catch (const std::exception&) {
        qDebug().noquote() << "⚠️ Verification event not recorded: " + ::errorText(std::current_exception());
    }
}

}

ShopSetupScreenModel::ShopSetupScreenModel(QObject* parent) : ScreenModel(parent) {}

ShopSetupScreenModel::ShopSetupScreenModel(const ServiceSet& services, QObject* parent) : ScreenModel(parent)
{
    attachTo(&services);
}

// Defined here because destroying the unique_ptr needs ClockTimer's full type.
ShopSetupScreenModel::~ShopSetupScreenModel() = default;

void ShopSetupScreenModel::attach(const ServiceSet* services)
{
    setStatus(Status::Ready);
    if (!services)
        return;
    m_services = services;
    m_auth = &services->get<FirebaseAuthNotifier>();
    m_poll = std::make_unique<ClockTimer>(services->get<Clock>(), pollInterval);
    connect(m_poll.get(), &ClockTimer::timeout, this, [this] {
        // The deadline is tested on a tick, not by a timer of its own: with an expiry 12 seconds
        // after the start, the ticks at 5 and 10 seconds ask the server and the one at 15 stops
        // the poll.
        if (m_phoneVerified || m_services->get<Clock>().nowMilliseconds() > m_pollExpiresAtMs) {
            stopPoll();
            return;
        }
        refreshPhoneVerificationStatus(true);
    });
    connect(m_auth, &FirebaseAuthNotifier::stateChanged, this, &ShopSetupScreenModel::changed);

    const AuthState& state = m_auth->state();
    const IdentityService::MaybeUser identityUser =
        m_auth->identity() ? m_auth->identity()->currentUser() : std::nullopt;
    // The identity service's uid is preferred, then the profile's id. The key is fixed here for
    // the life of the attachment, so reads, writes and removal address the same draft.
    m_draftKey = draftKey(identityUser ? identityUser->uid : state.user ? state.user->id : QString());
    if (state.user) {
        const UserModel& profile = *state.user;
        if (!profile.ownerName.isEmpty())
            m_ownerName = profile.ownerName;
        m_shopName = profile.shopName;
        m_address = profile.address.value_or(QString());
        m_gstNumber = profile.gstNumber.value_or(QString());
        if (!profile.phone.isEmpty()) {
            m_phone = profile.phone;
            // The field holds the number without its country code: +919876543210 becomes
            // 9876543210. The hand-off, the check and the save put +91 back, so leaving it in
            // would double it.
            const qsizetype prefix = m_phone.indexOf(QLatin1String("+91"));
            if (prefix >= 0)
                m_phone.remove(prefix, 3);
        }
        // Must be set before applyDraft runs, which uses it to keep a verified number from being
        // replaced by a drafted one.
        m_phoneVerified = profile.phoneVerified;
    }
    // Comes after the profile so that text typed in an interrupted set-up wins over the saved
    // values.
    applyDraft();
    // Filling the fields above wrote no draft; from now on every change does.
    m_draftAttached = true;
    emit fieldsChanged();
    emit changed();
}

QString ShopSetupScreenModel::draftKey(const QString& uid)
{
    return QStringLiteral("restaurant_setup_draft_") + uid;
}

// Lays the stored draft over the current fields. A closed store, an absent draft or text that is
// not a JSON object changes nothing, and a member missing from the draft leaves its field as it
// was.
void ShopSetupScreenModel::applyDraft()
{
    const KeyValueStore& store = m_services->get<KeyValueStore>();
    if (!store.isOpen())
        return;
    const std::optional<QString> text = store.string(m_draftKey);
    if (!text)
        return;
    const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
    if (!document.isObject())
        return;
    const QJsonObject draft = document.object();
    // Parallel to draftMembers: same order, same length, and the loop bound must follow if a field
    // is added.
    QString* fields[] = {&m_shopName, &m_ownerName, &m_phone, &m_address, &m_gstNumber};
    for (int i = 0; i < 5; ++i) {
        const QString member = QString::fromLatin1(draftMembers[i]);
        if (!draft.contains(member))
            continue;
        const QJsonValue value = draft.value(member);
        // The rest of a draft is not read past a member that is not text.
        if (!value.isString())
            return;
        // A verified number stays as the profile has it, while the members after it are still
        // read.
        if (fields[i] == &m_phone && m_phoneVerified)
            continue;
        *fields[i] = value.toString();
    }
}

// Writes all five fields on each change, replacing the stored text as a whole. Nobody waits for
// the write, so typing is not held up.
void ShopSetupScreenModel::saveDraft()
{
    KeyValueStore& store = m_services->get<KeyValueStore>();
    if (!store.isOpen())
        return;
    const QJsonObject draft{{"shopName", m_shopName},
                            {"ownerName", m_ownerName},
                            {"phone", m_phone},
                            {"address", m_address},
                            {"gstNumber", m_gstNumber}};
    const QString text = QString::fromUtf8(QJsonDocument(draft).toJson(QJsonDocument::Compact));
    startUnobserved(store.setString(m_draftKey, text));
}

void ShopSetupScreenModel::setField(QString& field, const QString& text)
{
    // Setting the same text again writes no draft and sends no signal, which also ends any loop
    // between a bound input and its property.
    if (field == text)
        return;
    field = text;
    // While attach is still filling fields the flag is false; before services arrive there is no
    // store to write to.
    if (m_draftAttached && m_services)
        saveDraft();
    emit fieldsChanged();
}

bool ShopSetupScreenModel::hasProfile() const
{
    return m_auth && m_auth->state().user.has_value();
}

QString ShopSetupScreenModel::profileName() const
{
    const QString name = hasProfile() ? m_auth->state().user->ownerName : QString();
    return name.isEmpty() ? QStringLiteral("New User") : name;
}

QString ShopSetupScreenModel::profileEmail() const
{
    return hasProfile() ? m_auth->state().user->email.value_or(QString()) : QString();
}

QString ShopSetupScreenModel::profilePhoto() const
{
    return hasProfile() ? m_auth->state().user->photoUrl.value_or(QString()) : QString();
}

bool ShopSetupScreenModel::profileEmailVerified() const
{
    return hasProfile() && m_auth->state().user->emailVerified;
}

bool ShopSetupScreenModel::polling() const
{
    // The timer does not exist until services are attached, so this is false before then.
    return m_poll && m_poll->isActive();
}

QString ShopSetupScreenModel::checkShopName(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("Please enter your restaurant name") : QString();
}

QString ShopSetupScreenModel::checkOwnerName(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("Please enter your name") : QString();
}

QString ShopSetupScreenModel::checkPhone(const QString& text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Phone number is required");
    // Counts the digits alone: 98765-43210 passes with ten, while +919876543210 fails with twelve.
    QString digits = text;
    digits.remove(QRegularExpression(QStringLiteral("[^0-9]")));
    return digits.size() == 10 ? QString() : QStringLiteral("Enter 10-digit number");
}

QString ShopSetupScreenModel::checkGstNumber(const QString& text)
{
    // The number is optional, so an empty field passes.
    if (text.isEmpty())
        return {};
    // Fifteen characters: in 22AAAAA0000A1Z5 these are 22, AAAAA, 0000, A, 1, the fixed Z and 5.
    // Lower case passes because the text is raised first, but it is not trimmed, so a stray space
    // fails.
    static const QRegularExpression pattern(
        QStringLiteral("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][0-9A-Z][Z][0-9A-Z]$"));
    return pattern.match(text.toUpper()).hasMatch() ? QString()
                                                    : QStringLiteral("Invalid GST format (e.g. 22AAAAA0000A1Z5)");
}

QString ShopSetupScreenModel::handoffAddress(const QString& webAppHost, const QString& uid, const QString& nonce,
                                             const QString& email, const QString& phone)
{
    QString address = webAppHost + QStringLiteral("/desktop-login?source=windows&uid=") + percentEncoded(uid)
                      + QStringLiteral("&nonce=") + percentEncoded(nonce);
    // E-mail and phone are left out altogether when empty. A phone of 9876543210 is added as
    // phone=%2B919876543210.
    if (!email.isEmpty())
        address += QStringLiteral("&email=") + percentEncoded(email);
    if (!phone.isEmpty())
        address += QStringLiteral("&phone=") + percentEncoded(QStringLiteral("+91") + phone);
    return address;
}

// Records a step under the signed-in user's document and does nothing when nobody is signed in.
// The nonce, once a hand-off has produced one, ties the events to that hand-off.
void ShopSetupScreenModel::logEvent(const QString& event)
{
    const IdentityService* identity = m_auth ? m_auth->identity() : nullptr;
    const IdentityService::MaybeUser user = identity ? identity->currentUser() : std::nullopt;
    if (!user)
        return;
    const Database db = m_services->get<AppDatabase>().database();
    QVariantMap data{{QStringLiteral("event"), event},
                     {QStringLiteral("platform"), QStringLiteral("windows")},
                     {QStringLiteral("createdAt"), AppFieldValue::serverTimestamp(db)}};
    if (m_nonce)
        data.insert(QStringLiteral("nonce"), *m_nonce);
    const CollectionReference events = db.collection(QStringLiteral("users/%1/verification_events").arg(user->uid));
    startUnobserved(addVerificationEvent(events, data));
}

void ShopSetupScreenModel::openPhoneVerificationInBrowser()
{
    if (!m_services || m_openingBrowser)
        return;
    run(runHandoff(), [] {}, [](const QString&) {});
}

QCoro::Task<> ShopSetupScreenModel::runHandoff()
{
    // The page may close while a call is pending, which deletes this object under the coroutine.
    // The guarded pointer turns null then, so it must be tested after each wait before any member
    // is used.
    QPointer<ShopSetupScreenModel> self(this);
    // Set before the first wait, so a second click finds it and is ignored. Each path on which the
    // model survives has to clear it, or the button would stay blocked.
    m_openingBrowser = true;
    emit changed();
    const IdentityService* identity = m_auth->identity();
    const IdentityService::MaybeUser user = identity ? identity->currentUser() : std::nullopt;
    if (!user) {
        say(QStringLiteral("Please sign in again and retry."));
        m_openingBrowser = false;
        emit changed();
        co_return;
    }
    // Copied before the call, so the address opened carries the number the server was given even
    // if the field is edited meanwhile.
    const QString phone = m_phone.trimmed();
    bool failed = false;
    try {
        const QVariantMap data{{QStringLiteral("phone"), phone}, {QStringLiteral("platform"), QStringLiteral("windows")}};
        const QVariantMap reply = co_await m_services->get<const CloudFunctionHelper>().call(CloudFunctions::createPhoneVerificationHandoff, data);
        if (!self)
            co_return;
        const QVariant nonce = reply.value(QStringLiteral("nonce"));
        // A missing or non-text nonce is treated like a failed call: the throw lands in the catch
        // below and ends in the retry message.
        if (nonce.metaType() != QMetaType::fromType<QString>())
            throw std::runtime_error("The hand-off reply lacks its nonce");
        m_nonce = nonce.toString();
        const QString address =
            handoffAddress(m_services->get<const DeploymentSettings>().webAppHost, user->uid, *m_nonce, user->email, phone);
        const BrowserOpener opener(m_services->find<UrlLauncher>(), {}, m_services->find<LocalWebApp>());
        const bool opened = co_await opener.openInDefaultBrowser(address);
        if (!self)
            co_return;
        // With no browser open there is nothing to wait for, so the poll is not started; the event
        // is logged either way.
        if (!opened)
            say(QStringLiteral("Could not open browser. Please try again."));
        logEvent(opened ? QStringLiteral("browser_opened") : QStringLiteral("browser_open_failed"));
        if (opened) {
            const QVariant expiry = reply.value(QStringLiteral("expiresAtMs"));
            // The poll needs a deadline to end by, so a reply without one counts as a failure and
            // no poll starts.
            if (!isReplyNumber(expiry))
                throw std::runtime_error("The hand-off reply lacks its expiry");
            startPoll(expiry.toLongLong());
        }
    } catch (const std::exception&) {
        qDebug().noquote() << "⚠️ Phone hand-off failed: " + ::errorText(std::current_exception());
        failed = true;
    }
    // Repeated here because a failed call skips the checks inside the try. The catch block touches
    // no member for the same reason, and the message waits until after this test.
    if (!self)
        co_return;
    if (failed)
        say(QStringLiteral("Could not start verification. Please retry."));
    m_openingBrowser = false;
    emit changed();
}

void ShopSetupScreenModel::startPoll(qint64 expiresAtMs)
{
    // Milliseconds on the scale of the Clock service, which the tick compares it with. It is set
    // before the timer starts, so no tick sees an older deadline.
    m_pollExpiresAtMs = expiresAtMs;
    m_poll->start();
}

// Stopping ends the ticks but not a check already waiting for its reply.
void ShopSetupScreenModel::stopPoll()
{
    if (m_poll)
        m_poll->stop();
}

// Used by the poll with silent true, and by the page, where silent defaults to false and the user
// hears the outcome.
void ShopSetupScreenModel::refreshPhoneVerificationStatus(bool silent)
{
    // A poll tick during a manual check is dropped.
    if (!m_services || m_checking)
        return;
    run(runCheck(silent), [] {}, [](const QString&) {});
}

QCoro::Task<> ShopSetupScreenModel::runCheck(bool silent)
{
    QPointer<ShopSetupScreenModel> self(this);
    // Shared by silent and manual checks, so two are never in flight together; a manual request
    // during a poll check is dropped as well.
    m_checking = true;
    emit changed();
    const IdentityService* identity = m_auth->identity();
    if (!identity || !identity->currentUser()) {
        m_checking = false;
        emit changed();
        co_return;
    }
    // Built before the wait, so the reply is compared with the number in the field when the check
    // began.
    const QString expected = QStringLiteral("+91") + m_phone.trimmed();
    bool failed = false;
    bool verified = false;
    try {
        const QVariantMap reply = co_await m_services->get<const CloudFunctionHelper>().call(CloudFunctions::syncAccountVerification);
        const QVariant flag = reply.value(QStringLiteral("phoneVerified"));
        // Needs a real boolean true and the very same number. If the server has +919876543210
        // verified but the field read 9876543211, the result is not verified.
        verified = flag.metaType() == QMetaType::fromType<bool>() && flag.toBool()
                   && reply.value(QStringLiteral("phone")).toString() == expected;
    } catch (const std::exception&) {
        failed = true;
    }
    if (!self)
        co_return;
    // A failed poll check says nothing, since the next tick tries again; only a manual check
    // reports failure or a number still pending.
    if (failed) {
        if (!silent)
            say(QStringLiteral("Could not check verification. Please retry."));
    } else if (verified) {
        markVerified();
    } else if (!silent) {
        say(QStringLiteral("Phone is not verified yet. Complete OTP in browser and retry."));
        logEvent(QStringLiteral("verification_pending"));
    }
    m_checking = false;
    emit changed();
}

void ShopSetupScreenModel::markVerified()
{
    // Reached from a manual check too, so the poll is stopped here rather than left for its next
    // tick.
    stopPoll();
    m_phoneVerified = true;
    say(QStringLiteral("Phone verification synced successfully."), SnackBarTone::success);
    logEvent(QStringLiteral("verification_synced"));
    emit changed();
}

void ShopSetupScreenModel::setUp()
{
    if (!m_services || m_saving)
        return;
    // All four checks run before any return, so one press marks every faulty field, and a message
    // from an earlier press is cleared once its field passes.
    m_shopNameError = checkShopName(m_shopName);
    m_ownerNameError = checkOwnerName(m_ownerName);
    m_phoneError = checkPhone(m_phone);
    m_gstError = checkGstNumber(m_gstNumber);
    emit changed();
    if (!m_shopNameError.isEmpty() || !m_ownerNameError.isEmpty() || !m_phoneError.isEmpty() || !m_gstError.isEmpty())
        return;
    run(runSetUp(), [] {}, [](const QString&) {});
}

QCoro::Task<> ShopSetupScreenModel::runSetUp()
{
    QPointer<ShopSetupScreenModel> self(this);
    // Set before the first wait; setUp tests it, so a second press during the save does nothing.
    m_saving = true;
    emit changed();
    FirebaseAuthNotifier::ShopSetup setup;
    setup.shopName = m_shopName.trimmed();
    setup.ownerName = m_ownerName.trimmed();
    setup.phone = QStringLiteral("+91") + m_phone.trimmed();
    setup.address = m_address.trimmed();
    // Stored as the tax office writes it, whatever case it was typed in.
    setup.gstNumber = m_gstNumber.trimmed().toUpper();
    // The key and the services are copied because this object may be gone when the save returns,
    // and the draft still has to be removed then.
    const QString key = m_draftKey;
    const QPointer<const ServiceSet> services = m_services;
    // On failure the draft is left in place, so the typed details survive for another try.
    const bool saved = co_await m_auth->completeShopSetup(setup);
    if (saved) {
        if (services && services->get<KeyValueStore>().isOpen())
            co_await services->get<KeyValueStore>().remove(key);
        // Sent after the removal has finished, and only if the page still exists. A handler may
        // close the page and delete this object, which is why the pointer is tested once more
        // below.
        if (self)
            emit completed();
    } else if (self) {
        say(QStringLiteral("Failed to save restaurant details. Please try again."), SnackBarTone::error);
    }
    if (!self)
        co_return;
    m_saving = false;
    emit changed();
}

void ShopSetupScreenModel::back()
{
    // Not awaited, as the sign-out's outcome is not used here.
    if (m_auth)
        startUnobserved(m_auth->signOut());
}
