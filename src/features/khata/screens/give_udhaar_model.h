#pragma once
#include "features/khata/screens/ledger_sheet_model.h"

// The sheet that gives a customer credit outside a sale: the amount, quick amounts, a note and
// the balance it leads to; 10,000 or more asks first. The write raises the balance and books
// the purchase entry in one batch, once per press.
class GiveUdhaarModel : public LedgerSheetModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool showsPreview READ showsPreview NOTIFY changed)
    Q_PROPERTY(QString previewText READ previewText NOTIFY changed)
    Q_PROPERTY(bool canGive READ canGive NOTIFY changed)
public:
    static constexpr double largeCredit = 10000;
    static inline const QString creditAction = QStringLiteral("giveCredit");

    explicit GiveUdhaarModel(QObject* parent = nullptr);
    GiveUdhaarModel(const ServiceSet& services, const CustomerModel& customer, QObject* parent = nullptr);

    bool showsPreview() const { return amount() > 0; }
    // The balance the sheet opened with plus the amount.
    QString previewText() const;
    bool canGive() const { return rights().canCreate && amount() > 0 && !busy(); }

    // "100", "500", "1000" or "2000" in place of the amount.
    Q_INVOKABLE void chooseQuick(int rupees);
    // Checks the right and the amount; a large amount asks through largeCreditAsked() first.
    Q_INVOKABLE void give();
    // The answer "Confirm" to the large-credit question.
    Q_INVOKABLE void confirmLarge();
    // "You are about to give ₹10000 credit to Asha.\n\nAre you sure?"
    QString largeQuestion() const;

signals:
    void largeCreditAsked(const QString& question);

private:
    void write();
};
