#pragma once
#include "core/providers/provider.h"
#include "models/staff_model.h"

#include <QList>
#include <optional>

// The staff list's role filter; none: every role. Lives as long as the app's context, so the
// chosen role stays when the staff list opens again.
class StaffRoleFilterProvider : public Provider<std::optional<StaffRole>>
{
public:
    void set(std::optional<StaffRole> role) { setValue(role); }

private:
    std::optional<StaffRole> build(ProviderRef) override { return std::nullopt; }
};

// The staff list's search text, kept for the run like the role filter.
class StaffSearchQueryProvider : public Provider<QString>
{
public:
    void set(const QString& query) { setValue(query); }

private:
    QString build(ProviderRef) override { return {}; }
};

// The staff list narrowed by the role filter, then by the search text lower-cased (not
// trimmed), matched against the lower-cased name or the phone as stored; loading or failed
// while the list is.
class FilteredStaffProvider : public StreamProvider<QList<StaffModel>>
{
public:
    static QList<StaffModel> filtered(const QList<StaffModel>& staff, std::optional<StaffRole> role, const QString& query);

private:
    SnapshotStream<QList<StaffModel>> build(ProviderRef ref) override;
};
