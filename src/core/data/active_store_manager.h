#pragma once
#include <QString>
#include <optional>

class AppDatabase;
class SignedInUserSource;

// Which store is active and where its documents lie. Evaluated afresh at every call, so a
// store switch, a sign-out or a demo takes effect at the next operation.
class ActiveStoreManager
{
public:
    static constexpr auto demoStoreId = "demo_restaurant";

    explicit ActiveStoreManager(const AppDatabase& database);

    // The sign-in state hands itself over; nullptr while nobody can sign in.
    void setSignedInUserSource(const SignedInUserSource* source) { m_signedInUser = source; }
    // The signed-in user's uid, asked afresh; nothing when nobody is signed in.
    std::optional<QString> signedInUserId() const;

    // The store opened from the store list; store selection sets and clears it.
    const std::optional<QString>& chosenStoreId() const { return m_chosenStoreId; }
    void setChosenStoreId(std::optional<QString> storeId) { m_chosenStoreId = std::move(storeId); }

    // The demo store during a demo, else the chosen store, else the signed-in user's own. Outside
    // a demo no choice is the demo store.
    std::optional<QString> storeId() const;
    // "users/<store id>", or empty when there is no store: services then read nothing and
    // write nothing.
    QString basePath() const;

private:
    const AppDatabase& m_database;
    const SignedInUserSource* m_signedInUser = nullptr;
    std::optional<QString> m_chosenStoreId;
};
