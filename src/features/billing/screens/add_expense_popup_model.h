#pragma once
#include "core/providers/provider.h"
#include "core/widgets/screen_model.h"
#include "features/permissions/providers/route_permission_provider.h"
#include "models/expense_model.h"

#include <QDateTime>
#include <QPointer>
#include <QStringList>

class Clock;

// The expense entry: amount, category, description, payment method and day, checked and saved
// to the store's expenses (the demo store's during a demo) under the create right on "/bills".
// A save that ends after the popup closed shows nothing.
class AddExpensePopupModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(SnackBarMessenger* messenger READ messenger WRITE setMessenger NOTIFY changed)
    Q_PROPERTY(QString amountText READ amountText WRITE setAmountText NOTIFY changed)
    Q_PROPERTY(QString amountError READ amountError NOTIFY changed)
    Q_PROPERTY(int categoryIndex READ categoryIndex WRITE setCategoryIndex NOTIFY changed)
    Q_PROPERTY(QStringList categoryChoices READ categoryChoices CONSTANT)
    Q_PROPERTY(QString descriptionText READ descriptionText WRITE setDescriptionText NOTIFY changed)
    Q_PROPERTY(int paymentIndex READ paymentIndex WRITE setPaymentIndex NOTIFY changed)
    Q_PROPERTY(QStringList paymentChoices READ paymentChoices CONSTANT)
    Q_PROPERTY(QDateTime date READ date NOTIFY changed)
    Q_PROPERTY(QString dateText READ dateText NOTIFY changed)
    Q_PROPERTY(QDateTime firstDay READ firstDay CONSTANT)
    Q_PROPERTY(QDateTime lastDay READ lastDay CONSTANT)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)
    Q_PROPERTY(bool isOpen READ isOpen NOTIFY changed)
public:
    static inline const QString route = QStringLiteral("/bills");
    // The popup's one write, as its ActionButton names it.
    static inline const QString saveAction = QStringLiteral("saveExpense");
    static inline const QString enterAmount = QStringLiteral("Please enter amount");
    static inline const QString validNumber = QStringLiteral("Please enter a valid number");

    explicit AddExpensePopupModel(QObject* parent = nullptr);
    AddExpensePopupModel(const ServiceSet& services, QObject* parent = nullptr);

    // The history's snack bars, where a saved expense is announced once the popup has closed.
    SnackBarMessenger* messenger() const { return m_messenger; }
    void setMessenger(SnackBarMessenger* messenger);
    QString amountText() const { return m_amountText; }
    void setAmountText(const QString& text);
    QString amountError() const { return m_amountError; }
    // The amount field's message, empty when it passes: any decimal number, zero and below too.
    static QString amountProblem(const QString& text);
    int categoryIndex() const { return int(m_category); }
    void setCategoryIndex(int index);
    // "🏠 Rent" …, in the categories' order.
    static QStringList categoryChoices();
    QString descriptionText() const { return m_descriptionText; }
    void setDescriptionText(const QString& text);
    // Cash and UPI only: an expense is never put on credit.
    int paymentIndex() const { return m_payment == PaymentMethod::upi ? 1 : 0; }
    void setPaymentIndex(int index);
    static QStringList paymentChoices();
    PaymentMethod paymentMethod() const { return m_payment; }
    ExpenseCategory category() const { return m_category; }
    QDateTime date() const { return m_date.toDateTime().toLocalTime(); }
    // "Mar 07, 2026"
    QString dateText() const;
    QDateTime firstDay() const;
    QDateTime lastDay() const;
    bool saving() const { return isRunning(saveAction); }
    bool canSave() const;
    bool isOpen() const { return m_open; }

    // A day from the picker: that day's midnight replaces the date; nothing keeps it.
    Q_INVOKABLE void pickDate(const QVariant& day);
    Q_INVOKABLE void save();
    // The popup is gone: what is still running shows nothing.
    Q_INVOKABLE void close();

    // The record the fields make now, under `id`.
    ExpenseModel expense(const QString& id) const;

signals:
    void changed();

private:
    void attach(const ServiceSet* services) override;
    QCoro::Task<> write(ExpenseModel expense) const;
    void show(const QString& text, SnackBarTone tone) const;

    QPointer<SnackBarMessenger> m_messenger;
    const ServiceSet* m_services = nullptr;
    const Clock* m_clock = nullptr;
    ProviderHandle<RoutePermissionProvider> m_rights;
    QString m_amountText;
    QString m_amountError;
    ExpenseCategory m_category = ExpenseCategory::other;
    QString m_descriptionText;
    PaymentMethod m_payment = PaymentMethod::cash;
    Timestamp m_date;
    bool m_open = true;
};
