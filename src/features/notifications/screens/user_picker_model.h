#pragma once
#include "core/widgets/screen_model.h"

#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>
#include <memory>

class Clock;
class ClockTimer;
class NotificationFirestoreService;

// The composer's account picker: up to 100 store accounts, a search that settles 300 ms after
// the last keystroke (owner name, e-mail or shop name containing the lower-cased text), and a
// selection that starts from the composer's. "Select All" adds the accounts shown; "Clear All"
// drops every one, hidden ones too.
class UserPickerModel : public ScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QStringList initialSelection WRITE setInitialSelection READ selection NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList shown READ shown NOTIFY selectionChanged)
    Q_PROPERTY(int selectionCount READ selectionCount NOTIFY selectionChanged)
public:
    static constexpr int searchDelayMs = 300;

    explicit UserPickerModel(QObject* parent = nullptr);
    explicit UserPickerModel(const ServiceSet& services, QObject* parent = nullptr);
    ~UserPickerModel() override;

    QStringList selection() const { return m_selection; }
    void setInitialSelection(const QStringList& ids);
    // "id", "name", "email", "initial" and "selected" of each account shown.
    QVariantList shown() const;
    int selectionCount() const { return int(m_selection.size()); }
    // The names of the selected accounts among those loaded, by id.
    Q_INVOKABLE QVariantMap selectedNames() const;

    Q_INVOKABLE void search(const QString& text);
    Q_INVOKABLE void toggle(const QString& id);
    Q_INVOKABLE void selectAll();
    Q_INVOKABLE void clearAll();

    // "Owner (Shop)", the owner alone, the shop alone, else the e-mail, else "Unknown".
    static QString displayName(const QVariantMap& account);

signals:
    void selectionChanged();

protected:
    void attach(const ServiceSet* services) override;

private:
    void filter();

    std::unique_ptr<ClockTimer> m_searchTimer;
    QString m_query;
    QList<QVariantMap> m_accounts;
    QList<QVariantMap> m_shown;
    QStringList m_selection;
};
