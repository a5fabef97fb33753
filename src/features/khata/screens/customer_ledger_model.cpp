/*
 * Turns the providers of one customer into the values, rows and actions that the ledger page and
 * side panel bind to. Once both the services and an id are there, watchCustomer takes the customer
 * and the entry count, and watchEntries takes the entries. Their changed signals lead to
 * followCustomer and followEntries, which set the status and the row lists and tell the bindings.
 * The getters and actions read the customer through shown(), which is empty unless a customer is
 * loaded without an error. Slow work goes through run(), whose callbacks report the outcome with
 * say() or a signal.
 */
#include "features/khata/screens/customer_ledger_model.h"

#include "core/config/deployment_settings.h"
#include "core/config/remote_config_state.h"
#include "core/modules/service_set.h"
#include "core/platform/share_text.h"
#include "core/platform/url_launcher.h"
#include "core/providers/provider_scope.h"
#include "core/utils/chat_links.h"
#include "core/utils/formatters.h"
#include "core/widgets/snack_bar_host.h"
#include "features/auth/providers/auth_providers.h"
#include "features/khata/screens/ledger_texts.h"
#include "features/khata/services/khata_service.h"
#include "features/khata/services/payment_requests.h"


namespace {

// Every address but the last is opened only when some program takes its kind; the last is
// handed over as it is. False when none opened.
QCoro::Task<bool> openFirst(UrlLauncher* urls, QList<QUrl> addresses)
{
    // Without a launcher the answer is false, which openChat reports like any other failure to
    // open.
    if (!urls)
        co_return false;
    // With two addresses, the first is asked about and skipped if nothing takes it, then the
    // second is launched unasked. A launch that returns false also moves on to the next address,
    // and an empty list gives false.
    for (qsizetype i = 0; i < addresses.size(); ++i) {
        const bool last = i == addresses.size() - 1;
        if (!last) {
            const bool launchable = co_await urls->canLaunchUrl(addresses.at(i));
            if (!launchable)
                continue;
        }
        const bool launched = co_await urls->launchUrl(addresses.at(i));
        if (launched)
            co_return true;
    }
    co_return false;
}

// Unlike openFirst, this asks about its only address before launching, so nothing is launched when
// no program takes it.
QCoro::Task<bool> dial(UrlLauncher* urls, QUrl address)
{
    if (!urls)
        co_return false;
    const bool launchable = co_await urls->canLaunchUrl(address);
    if (!launchable)
        co_return false;
    co_return co_await urls->launchUrl(address);

}

// The id is taken by value so that it lives in the coroutine's frame, whatever becomes of the
// lambda that started it. The service is held by reference only and must outlive the task.
QCoro::Task<> removeCustomer(const KhataService& service, QString id)
{
    co_await service.deleteCustomer(std::move(id));
}

}  // namespace

CustomerLedgerModel::CustomerLedgerModel(QObject* parent) : RightsPageModel(route, parent)
{
    connect(this, &ScreenModel::message, this, [this](const QString& text, SnackBarTone tone, int durationMs) {
        // The messenger is a QPointer, null once its snack bar is destroyed, so it is tested for
        // each message.
        if (m_messenger)
            m_messenger->showMessage(text, tone, durationMs);
    });
}

void CustomerLedgerModel::setMessenger(SnackBarHost* messenger)
{
    if (m_messenger == messenger)
        return;
    m_messenger = messenger;
    emit messengerChanged();
}

CustomerLedgerModel::CustomerLedgerModel(const ServiceSet& services, const QString& customerId, QObject* parent)
    : CustomerLedgerModel(parent)
{
    // The id goes in before the services, so that watchCustomer finds both when attach calls it.
    m_customerId = customerId;
    attachTo(&services);
}

CustomerLedgerModel::~CustomerLedgerModel() = default;

void CustomerLedgerModel::attach(const ServiceSet* services)
{
    if (!services)
        return;
    followRights(*services);
    m_shellSnackBar = services->find<SnackBarHost>();
    watchCustomer();
}

void CustomerLedgerModel::setCustomerId(const QString& id)
{
    if (id == m_customerId)
        return;
    m_customerId = id;
    watchCustomer();
}

void CustomerLedgerModel::watchCustomer()
{
    // The id and the services may come in either order; whichever is second starts the watching.
    if (!services() || m_customerId.isEmpty())
        return;
    resetRuns();
    // A provider can live on after this model lets go of its handle. Still connected, it would
    // call the slots on behalf of the former customer, or twice per change if the same provider
    // were watched again.
    if (m_customer)
        disconnect(m_customer.get(), nullptr, this, nullptr);
    if (m_count)
        disconnect(m_count.get(), nullptr, this, nullptr);
    ProviderScope& scope = services()->get<ProviderScope>();
    m_customer = scope.watch<CustomerProvider>(m_customerId);
    m_count = scope.watch<CustomerEntryCountProvider>(m_customerId);
    connect(m_customer.get(), &ProviderBase::changed, this, &CustomerLedgerModel::followCustomer);
    connect(m_count.get(), &ProviderBase::changed, this, &CustomerLedgerModel::entriesChanged);
    // Back to the first page before watchEntries builds its key, or the new customer would start
    // with the former one's larger limit.
    m_limit = pageSize;
    // The connection reports later changes only, so the state the provider already has is taken in
    // by hand here, and likewise at the end of watchEntries.
    followCustomer();
    watchEntries();
}

void CustomerLedgerModel::watchEntries()
{
    // Each limit has its own key and so its own provider; the one for the former limit must stop
    // driving followEntries.
    if (m_transactions)
        disconnect(m_transactions.get(), nullptr, this, nullptr);
    // The first page under the customer's own key, which the sheets read again after a write.
    const QVariant key = m_limit == pageSize ? QVariant(m_customerId)
                                             : CustomerTransactionsProvider::pageKey(m_customerId, m_limit);
    m_transactions = services()->get<ProviderScope>().watch<CustomerTransactionsProvider>(key);
    connect(m_transactions.get(), &ProviderBase::changed, this, &CustomerLedgerModel::followEntries);
    followEntries();
}

bool CustomerLedgerModel::canLoadMore() const
{
    // With a limit of 100, 99 entries mean the end and 100 mean there may be more. A ledger of
    // exactly 100 costs one further read: the limit becomes 200, 100 entries come back, and this
    // turns false. It is also false while the larger read has no value yet, so repeated calls from
    // scrolling do not raise the limit again.
    return m_transactions && m_transactions->hasValue() && m_transactions->value().size() >= m_limit;
}

void CustomerLedgerModel::loadMore()
{
    if (!canLoadMore())
        return;
    // The limit counts from the newest entry, 100, then 200, then 300, so each step asks for the
    // earlier entries again along with the next page.
    m_limit += pageSize;
    watchEntries();
}

void CustomerLedgerModel::followCustomer()
{
    // The provider's value is itself optional: a finished read that holds no customer is the not
    // found case, shown as Empty.
    if (showProviderState(*m_customer, QStringLiteral("Failed to load customer")))
        setStatus(m_customer->value() ? Status::Ready : Status::Empty);
    emit customerChanged();
}

void CustomerLedgerModel::followEntries()
{
    QList<EntryRow> rows;
    // While loading or after an error the rows stay empty, so both lists are cleared rather than
    // left with another read's entries.
    if (m_transactions->hasValue() && !m_transactions->hasError()) {
        const QList<TransactionModel>& entries = m_transactions->value();
        rows.reserve(entries.size());
        QHash<QString, int> seen;
        for (const TransactionModel& entry : entries) {
            // Entries keep no id of their own: the moment, the kind and the amount tell them
            // apart, and a count those that share all three.
            const QString key = QString::number(entry.createdAt.millisecondsSinceEpoch()) + QLatin1Char('_') +
                                entry.typeName() + QLatin1Char('_') + QString::number(qRound64(entry.amount * 100));
            // An amount of 12.50 enters the key as 1250, which keeps floating point digits out of
            // it. The count starts at 0, so the first of two identical entries ends in _0 and its
            // twin in _1.
            rows.append(EntryRow::of(entry, key + QLatin1Char('_') + QString::number(seen[key]++)));
        }
    }
    // Compared before setRecords replaces the old rows; afterwards the two would always be equal
    // and the count would never be refreshed.
    const bool changed = rows != m_entries.records();
    m_entries.setRecords(rows);
    m_firstEntries.setRecords(rows.mid(0, firstShown));
    // Counted again only when the entries moved: the list is polled far more often.
    if (changed && m_count && m_count->hasValue())
        m_count->refresh();
    emit entriesChanged();
}

std::optional<CustomerModel> CustomerLedgerModel::shown() const
{
    // Loading, failed and not found all come out as no customer, the last because the value itself
    // is then empty. Callers test only the one optional.
    if (!m_customer || !m_customer->hasValue() || m_customer->hasError())
        return std::nullopt;
    return m_customer->value();
}

QVariant CustomerLedgerModel::customerValue() const
{
    const std::optional<CustomerModel> customer = shown();
    // Without a customer the variant is invalid, which QML sees as undefined.
    return customer ? QVariant::fromValue(*customer) : QVariant();
}

QString CustomerLedgerModel::name() const
{
    const std::optional<CustomerModel> customer = shown();
    return customer ? customer->name : QString();
}

QString CustomerLedgerModel::initials() const
{
    return LedgerTexts::initials(name());
}

QString CustomerLedgerModel::letter() const
{
    return name().left(1).toUpper();
}

int CustomerLedgerModel::avatarIndex() const
{
    return LedgerTexts::avatarIndex(name());
}

QString CustomerLedgerModel::phoneText() const
{
    const std::optional<CustomerModel> customer = shown();
    return customer ? Formatters::phone(customer->phone) : QString();
}

QString CustomerLedgerModel::phoneShortText() const
{
    const std::optional<CustomerModel> customer = shown();
    return customer ? QStringLiteral("+91 ") + Formatters::phoneShort(customer->phone) : QString();
}

QString CustomerLedgerModel::address() const
{
    const std::optional<CustomerModel> customer = shown();
    return customer && customer->address ? *customer->address : QString();
}

bool CustomerLedgerModel::owes() const
{
    const std::optional<CustomerModel> customer = shown();
    // A settled balance of zero and an advance below zero both count as owing nothing.
    return customer && customer->balance > 0;
}

QString CustomerLedgerModel::dueText() const
{
    const std::optional<CustomerModel> customer = shown();
    return customer ? LedgerTexts::balanceText(customer->balance) : QString();
}

QString CustomerLedgerModel::deleteQuestion() const
{
    return QStringLiteral("Are you sure you want to delete ") + name() +
           QStringLiteral("? This action cannot be undone and will remove all their transaction history.");
}

CustomerLedgerModel::EntriesState CustomerLedgerModel::entriesState() const
{
    // An error outranks a value still held: Failed shows even when older entries are there, and
    // Loading only when there is neither.
    if (!m_transactions || (!m_transactions->hasValue() && !m_transactions->hasError()))
        return EntriesState::Loading;
    return m_transactions->hasError() ? EntriesState::Failed : EntriesState::Ready;
}

QString CustomerLedgerModel::moreText() const
{
    const qsizetype known = m_entries.records().size();
    // A count that is missing or failed gives way to the number of loaded entries, and one that
    // lags behind them is raised to it.
    const qsizetype all = m_count && m_count->hasValue() && !m_count->hasError() ? std::max(m_count->value(), qint64(known))
                                                                                 : known;
    // With 100 entries loaded and a count of 130 this is 80; before the count arrives it is 50. At
    // 50 entries or fewer it is zero or negative and the text is empty.
    const qsizetype rest = all - firstShown;
    return rest > 0 ? QString::number(rest) + QStringLiteral(" more transactions not shown") : QString();
}

void CustomerLedgerModel::request(PermissionAction action, const QString& kind)
{
    // The customer is tested first, so without one the right is not asked about and no sheet
    // opens.
    if (shown() && allowed(action))
        emit sheetRequested(kind);
}

void CustomerLedgerModel::giveCredit() { request(PermissionAction::create, QStringLiteral("credit")); }
void CustomerLedgerModel::receivePayment() { request(PermissionAction::update, QStringLiteral("payment")); }
void CustomerLedgerModel::edit() { request(PermissionAction::update, QStringLiteral("edit")); }
void CustomerLedgerModel::askDelete() { request(PermissionAction::delete_, QStringLiteral("delete")); }

void CustomerLedgerModel::deleteCustomer()
{
    if (!services() || !shown())
        return;
    const KhataService& service = services()->get<const KhataService>();
    // The id is copied at the start, so a change of customer during the run cannot redirect the
    // delete.
    run(
        deleteAction, [&service, id = m_customerId] { return removeCustomer(service, id); },
        [this] {
            // The customer list is reloaded before deletedCustomer() lets the page leave for it.
            services()->get<ProviderScope>().watch<CustomersProvider>()->refresh();
            // Told on the shell, as the page leaves at once.
            if (m_shellSnackBar)
                m_shellSnackBar->showMessage(deleted, SnackBarTone::success, 4000);
            emit deletedCustomer();
        },
        [this](const QString& error) { say(QStringLiteral("Failed to delete customer: ") + error, SnackBarTone::error); });
}

QString CustomerLedgerModel::shopName() const
{
    if (!services())
        return {};
    const std::optional<UserModel> user = services()->get<ProviderScope>().watch<CurrentUserProvider>()->value();
    return user ? user->shopName : QString();
}

QString CustomerLedgerModel::reminderText() const
{
    const std::optional<CustomerModel> customer = shown();
    if (!customer || !services())
        return {};
    return LedgerTexts::reminder(*customer, {services()->get<RemoteConfigState>().payeeUpiId(), shopName(),
                                             services()->get<const DeploymentSettings>().webAppHost});
}

void CustomerLedgerModel::openChat(QList<QUrl> addresses)
{
    // Runs without an action name, unlike the delete and the payment link. A false result and an
    // error end in the same message.
    run(openFirst(services()->find<UrlLauncher>(), std::move(addresses)),
        [this](bool opened) {
            if (!opened)
                say(noWhatsApp, SnackBarTone::error);
        },
        [this](const QString&) { say(noWhatsApp, SnackBarTone::error); });
}

void CustomerLedgerModel::sendReminder()
{
    const std::optional<CustomerModel> customer = shown();
    if (!customer)
        return;
    // The chat links get 91 without a plus sign; call() puts +91 in front for the dialler.
    const QString number = QStringLiteral("91") + customer->phone;
    const QString message = reminderText();
    // The order matters to openFirst: the app's link is tried only if a program takes it, and the
    // web page is the fallback launched unasked.
    openChat({ChatLinks::whatsAppApp(number, message),
              ChatLinks::whatsAppWeb(services()->get<const DeploymentSettings>().whatsAppChatHost, number, message)});
}

void CustomerLedgerModel::openWhatsApp()
{
    const std::optional<CustomerModel> customer = shown();
    if (!customer)
        return;
    // With nothing owed the chat opens with an empty message. Its single address is also the last,
    // so openFirst launches it without asking.
    const QString message = customer->balance > 0 ? reminderText() : QString();
    openChat({ChatLinks::whatsAppWeb(services()->get<const DeploymentSettings>().whatsAppChatHost,
                                     QStringLiteral("91") + customer->phone, message)});
}

void CustomerLedgerModel::call(bool withCountryCode)
{
    const std::optional<CustomerModel> customer = shown();
    if (!customer)
        return;
    const QString number = (withCountryCode ? QStringLiteral("+91") : QString()) + customer->phone;
    // Nothing is said either way: a machine without a dialler simply does not call.
    run(dial(services()->find<UrlLauncher>(), ChatLinks::dialler(number)), [](bool) {}, [](const QString&) {});
}

void CustomerLedgerModel::sendPaymentLink()
{
    const std::optional<CustomerModel> customer = shown();
    // A second press while a link is being made or shared is dropped here, before it can announce
    // another one.
    if (!customer || isRunning(linkAction))
        return;
    const PaymentRequests* requests = services()->find<const PaymentRequests>();
    if (!requests) {
        say(linkFailed, SnackBarTone::error);
        return;
    }
    // The shop's name and the customer are copied now, so the shared message names the same amount
    // as the link even if the balance moves meanwhile.
    const QString shop = shopName();
    say(creatingLink, SnackBarTone::standard, 2000);
    run(
        linkAction,
        [requests, customer, shop] {
            return requests->createPaymentLink(customer->name, customer->phone, shop, customer->balance);
        },
        [this, customer = *customer, shop](const PaymentLinkResult& result) {
            // A refusal arrives as a result and a breakdown as an error; either one without a text
            // of its own falls back to linkFailed.
            if (!result.succeeded) {
                say(result.errorMessage.isEmpty() ? linkFailed : result.errorMessage, SnackBarTone::error);
                return;
            }
            shareLink(result.link, customer, shop);
        },
        [this](const QString& error) { say(error.isEmpty() ? linkFailed : error, SnackBarTone::error); });
}

void CustomerLedgerModel::shareLink(const QString& link, const CustomerModel& customer, const QString& shop)
{
    // Not tested for null again, since sendPaymentLink has found the same service before it calls
    // this.
    const PaymentRequests* requests = services()->find<const PaymentRequests>();
    // Sharing keeps the name linkAction, so the check in sendPaymentLink covers this step as well.
    run(
        linkAction,
        [requests, link, customer, shop] {
            return requests->shareViaWhatsApp(customer.name, customer.phone, link, shop, customer.balance);
        },
        [this, requests, link, customer, shop](bool opened) {
            if (opened)
                return;
            // WhatsApp did not open, so the same link goes out the general way, which is not given
            // the phone.
            run(
                linkAction,
                [requests, link, customer, shop] {
                    return requests->shareGeneric(customer.name, link, shop, customer.balance);
                },
                [this](bool copied) {
                    // Only a copy to the clipboard is announced; a false result stays silent.
                    if (copied)
                        say(copiedToClipboardText);
                },
                [this](const QString& error) { say(error, SnackBarTone::error); });
        },
        [this](const QString& error) { say(error, SnackBarTone::error); });
}
