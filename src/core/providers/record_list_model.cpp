/*
 * Serves records to views by reading their properties through Qt's meta-object system, so one
 * untyped implementation fits any gadget type. The subclass supplies each row as a raw pointer or
 * a variant, and a fixed offset turns a property index into a role. Looking up names, reading data
 * and reporting changes all have to use that same offset.
 */
#include "core/providers/record_list_model.h"

#include <QMetaProperty>

namespace {

// Property roles follow the record role, in the order the gadget declares its properties.
constexpr int firstPropertyRole = RecordListModel::RecordRole + 1;

}  // namespace

RecordListModel::RecordListModel(const QMetaObject& recordType, QObject* parent)
    : QAbstractListModel(parent), m_recordType(recordType)
{
}

int RecordListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const
{
    // Refuses a row past the end or an index with a parent, so the subclass is asked only for rows
    // it has.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return QVariant();
    if (role == RecordRole)
        return variantAt(index.row());
    // The first property gives 0 here; built-in roles such as Qt::DisplayRole come out negative
    // and are refused below.
    const int property = role - firstPropertyRole;
    if (property < 0 || property >= m_recordType.propertyCount())
        return QVariant();
    return m_recordType.property(property).readOnGadget(recordAt(index.row()));
}

QHash<int, QByteArray> RecordListModel::roleNames() const
{
    QHash<int, QByteArray> names{{RecordRole, QByteArrayLiteral("record")}};
    for (int i = 0; i < m_recordType.propertyCount(); ++i)
        names.insert(firstPropertyRole + i, m_recordType.property(i).name());
    return names;
}

int RecordListModel::roleOf(const QByteArray& name) const
{
    const int property = m_recordType.indexOfProperty(name.constData());
    return property < 0 ? -1 : firstPropertyRole + property;
}

QList<int> RecordListModel::changedRoles(const void* before, const void* after) const
{
    // The whole record counts as changed too, which also keeps the list from being empty:
    // dataChanged takes an empty list to mean all roles.
    QList<int> roles{RecordRole};
    for (int i = 0; i < m_recordType.propertyCount(); ++i) {
        const QMetaProperty property = m_recordType.property(i);
        if (property.readOnGadget(before) != property.readOnGadget(after))
            roles.append(firstPropertyRole + i);
    }
    return roles;
}

void RecordListModel::notifyRowChanged(qsizetype row, const QList<int>& roles)
{
    const QModelIndex changed = index(int(row));
    emit dataChanged(changed, changed, roles);
}
