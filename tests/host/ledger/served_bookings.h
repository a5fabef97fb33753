#pragma once
#include <QMap>
#include <QRandomGenerator>
#include <QString>
#include <QStringList>

class AppContext;

// The ledger crash writer's seeded mix on a served store, every write through the app's
// services: credit given and general payments (queued in the device's cache), credit sales, offer
// sales and cash sales redeeming points (the loyalty handler "saveRewardBill"), payments
// allocated to a credit bill ("collectLoyaltyCredit"), reward reversals ("voidLoyaltyRewards"),
// balance corrections and one customer's deletion. Nothing waits for the write before it: three
// start every 2 ms, `steps` in all; a loyalty call is sent again now and then, as after an answer
// lost on the way. At most 16 are on their way at once. Each outcome is said on stdout:
//   done <kind> <key> <customer>     kind: credit, payment, sale, cashsale, collect, void, correct, delete
//   refused <kind> <key> <message>   a refusal of the loyalty rules (no points, over the bill's rest)
//   failed <kind> <key> <message>    anything else
//   deleting <customer>              before the deletion starts, once nothing else is on its way for them
// Credit and payment keys are the entries' notes, sale keys the bills' ids, collect keys the
// collections' ids, void keys the bills reversed.
class ServedBookings
{
public:
    ServedBookings(AppContext& context, quint32 seed, QString round, int steps)
        : m_context(context), m_random(seed), m_round(std::move(round)), m_steps(steps) {}

    // Adds and enrols the round's customers, then books until killed.
    void start();

private:
    struct Guest
    {
        QString name;
        QString phone;
        qint64 points = 0;   // what its confirmed sales earned, less what is being redeemed
        int busy = 0;        // bookings on their way
        bool leaving = false;
    };
    struct CreditBill
    {
        QString id;
        QString guest;
        qint64 totalPaise = 0;
        qint64 remainingPaise = 0;   // less what is being collected
    };
    void tick();
    void bookOne(int step);
    void sale(const QString& guest, const QString& key, bool credit, bool offer);
    void redeem(const QString& guest, const QString& key);
    void collect(const QString& guest, const QString& key);
    void reverse(const QString& guest, const QString& key);
    void correct(const QString& guest, const QString& key);
    qint64 rupeesPaise(int from, int to);

    AppContext& m_context;
    QRandomGenerator m_random;
    QString m_round;
    int m_steps;
    int m_step = 0;
    bool m_deleted = false;
    QMap<QString, Guest> m_guests;
    QList<CreditBill> m_creditBills;
    QMap<QString, QString> m_reversible;   // bill id → customer, for bills that earned or spent points
};
