#pragma once
#include "core/data/db/document_reference.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QVariantMap>
#include <optional>

class AppDatabase;
class ActiveStoreManager;
class ErrorLoggingService;

// The "Getting Started" steps of a new user, kept in the map "onboarding" of the signed-in
// identity's own profile document (users/<uid>, not the active store's), in the database in
// use. Every write merges, so the document's other keys and the map's other steps stay; none
// of them throws, and nobody signed in writes nothing.
class OnboardingService
{
public:
    static constexpr auto mapKey = "onboarding";
    static constexpr auto dismissed = "dismissed";
    static constexpr auto firstProductAdded = "firstProductAdded";
    static constexpr auto firstBillCreated = "firstBillCreated";
    static constexpr auto firstBillAt = "firstBillAt";
    static constexpr auto firstCustomerAdded = "firstCustomerAdded";

    OnboardingService(const AppDatabase& database, const ActiveStoreManager& activeStore, ErrorLoggingService& errorLog)
        : m_database(database), m_activeStore(activeStore), m_errorLog(errorLog) {}

    // users/<uid> of the signed-in identity, or nothing when nobody is signed in.
    std::optional<DocumentReference> userRef() const;

    // The bill step, with the server time of this call; the payment sheet starts it after every
    // sale it completes and does not wait.
    QCoro::Task<> markOnboardingBillDone() const;
    QCoro::Task<> dismissOnboarding() const;
    // The menu and guest steps, written once a run per user: the first product or customer
    // saved outside a demo starts it and does not wait.
    void markFirstProductAdded() { markOnce(firstProductAdded); }
    void markFirstCustomerAdded() { markOnce(firstCustomerAdded); }

    // The same for the current context's service, for writers that hold none; nothing without one.
    static void markFirstProductAddedInCurrent();
    static void markFirstCustomerAddedInCurrent();

    // A step counts only when it holds exactly the boolean true.
    static bool isSet(const QVariantMap& onboarding, const char* key);
    static bool allStepsDone(const QVariantMap& onboarding);

private:
    void markOnce(const char* key);
    static QCoro::Task<> mergeStep(DocumentReference user, QVariantMap step);

    const AppDatabase& m_database;
    const ActiveStoreManager& m_activeStore;
    ErrorLoggingService& m_errorLog;
    QSet<QString> m_marked;
};
