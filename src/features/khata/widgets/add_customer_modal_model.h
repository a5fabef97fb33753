#pragma once
#include "features/khata/providers/customers_provider.h"
#include "features/khata/widgets/customer_sheet_model.h"

#include <QtQml/qqmlregistration.h>
#include <optional>

class ServiceSet;

// The add-or-edit sheet of a credit customer: the form, its name check, the right on "/khata"
// (create when adding, update when editing) and the save through the ledger service. Results
// are told on the page's snack-bar host; a success asks the sheet to close. Callers see the new
// or changed customer through the customer list, which the save refreshes. Ready while the
// form is edited, Loading while a save runs; a failed save keeps every entry as typed.
class AddCustomerModalModel : public CustomerSheetModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool editMode READ editMode NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString saveLabel READ saveLabel NOTIFY changed)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString phone READ phone WRITE setPhone NOTIFY changed)
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY changed)
    Q_PROPERTY(QString openingBalance READ openingBalance WRITE setOpeningBalance NOTIFY changed)
    Q_PROPERTY(bool owes READ owes WRITE setOwes NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(bool hasRight READ hasRight NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
public:
    static inline const QString duplicatePhone = QStringLiteral("A guest with this phone number already exists");
    static inline const QString added = QStringLiteral("Customer added successfully");
    static inline const QString updated = QStringLiteral("Customer updated successfully");

    explicit AddCustomerModalModel(QObject* parent = nullptr);
    AddCustomerModalModel(const ServiceSet& services, std::optional<CustomerModel> customer = std::nullopt,
                          QObject* parent = nullptr);
    ~AddCustomerModalModel() override;

    // The customer to edit; none: the sheet adds one.
    bool editMode() const { return customer().has_value(); }
    QString title() const;
    QString saveLabel() const;
    QString name() const { return m_name; }
    void setName(const QString& text);
    QString phone() const { return m_phone; }
    void setPhone(const QString& text);
    QString address() const { return m_address; }
    void setAddress(const QString& text);
    QString openingBalance() const { return m_openingBalance; }
    void setOpeningBalance(const QString& text);
    bool owes() const { return m_owes; }
    void setOwes(bool owes);
    // The name check's message since the last save press; empty when it passed.
    QString nameError() const { return m_nameError; }
    // The create right when adding, the update right when editing.
    bool hasRight() const;
    bool canSave() const { return hasRight() && !busy(); }
    bool busy() const { return status() == Status::Loading; }
    // The last save went through; the fields are edited again from scratch.
    bool saved() const { return m_saved; }

    // The balance the form stands for: the amount (0 when empty or unreadable), negative
    // when the customer does not owe the shop.
    double balance() const;
    // The record a save would send now.
    CustomerModel record() const;

    // Checks the form and the right, then asks the store whether the phone is another
    // customer's and saves. A press while a save runs does nothing.
    Q_INVOKABLE void submit();

private:
    void attached() override;
    // Starts the fields again from the customer (or empty for a new one).
    void customerSet() override;
    void finish(const QString& error);
    void setText(QString& field, const QString& text);

    ProviderHandle<CustomersProvider> m_customers;
    QString m_name;
    QString m_phone;
    QString m_address;
    QString m_openingBalance = QStringLiteral("0");
    bool m_owes = true;
    QString m_nameError;
    bool m_saved = false;
};
