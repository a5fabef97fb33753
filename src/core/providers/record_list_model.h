#pragma once
#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <utility>

// A live list of records for QML views: one row per record, one role per property of the
// record's gadget, and "record" for the whole value. A new list is applied row by row, keyed by
// the records' ids: rows that left are removed, new ones inserted, moved ones moved and those
// whose record changed are reported with the roles that changed, so a view rebuilds only the
// delegates of what changed. RecordList<Record> holds the records.
class RecordListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)
public:
    static constexpr int RecordRole = Qt::UserRole;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The role of a property, -1 for a name the record does not have.
    int roleOf(const QByteArray& name) const;

signals:
    void countChanged();

protected:
    RecordListModel(const QMetaObject& recordType, QObject* parent);

    virtual qsizetype size() const = 0;
    virtual const void* recordAt(qsizetype row) const = 0;
    virtual QVariant variantAt(qsizetype row) const = 0;

    // The property roles whose values differ between two records of this type.
    QList<int> changedRoles(const void* before, const void* after) const;

    void notifyRowChanged(qsizetype row, const QList<int>& roles);

private:
    const QMetaObject& m_recordType;
};

template <typename Record>
class RecordList final : public RecordListModel
{
public:
    explicit RecordList(QObject* parent = nullptr) : RecordListModel(Record::staticMetaObject, parent) {}

    const QList<Record>& records() const { return m_rows; }

    void setRecords(const QList<Record>& next);

private:
    qsizetype size() const override { return m_rows.size(); }
    const void* recordAt(qsizetype row) const override { return &m_rows.at(row); }
    QVariant variantAt(qsizetype row) const override { return QVariant::fromValue(m_rows.at(row)); }

    bool sameIds(const QList<Record>& next) const;
    void changeRows(const QList<Record>& next);
    void changeRow(qsizetype row, const Record& record);
    void reset(const QList<Record>& next);
    void removeLeft(const QHash<QString, qsizetype>& nextRows);
    qsizetype insertRun(const QList<Record>& next, qsizetype at, const QSet<QString>& kept);

    QList<Record> m_rows;
};

template <typename Record>
void RecordList<Record>::setRecords(const QList<Record>& next)
{
    if (sameIds(next)) {
        changeRows(next);
        return;
    }
    QHash<QString, qsizetype> nextRows;
    nextRows.reserve(next.size());
    for (qsizetype i = 0; i < next.size(); ++i)
        nextRows.insert(next.at(i).id, i);
    // Rows are told apart by id alone; a list that repeats one is shown afresh.
    if (nextRows.size() != next.size()) {
        reset(next);
        return;
    }
    const qsizetype countBefore = m_rows.size();
    removeLeft(nextRows);

    QSet<QString> kept;
    kept.reserve(m_rows.size());
    for (const Record& record : std::as_const(m_rows))
        kept.insert(record.id);

    for (qsizetype at = 0; at < next.size(); ++at) {
        const Record& wanted = next.at(at);
        if (!kept.contains(wanted.id)) {
            at += insertRun(next, at, kept) - 1;
            continue;
        }
        if (m_rows.at(at).id != wanted.id) {
            qsizetype from = at + 1;
            while (m_rows.at(from).id != wanted.id)
                ++from;
            beginMoveRows(QModelIndex(), int(from), int(from), QModelIndex(), int(at));
            m_rows.move(from, at);
            endMoveRows();
        }
        changeRow(at, wanted);
    }
    if (m_rows.size() != countBefore)
        emit countChanged();
}

// The same records in the same order, as after most changes of a list: no row comes, goes or
// moves.
template <typename Record>
bool RecordList<Record>::sameIds(const QList<Record>& next) const
{
    if (next.size() != m_rows.size())
        return false;
    for (qsizetype row = 0; row < next.size(); ++row) {
        if (next.at(row).id != m_rows.at(row).id)
            return false;
    }
    return true;
}

template <typename Record>
void RecordList<Record>::changeRows(const QList<Record>& next)
{
    for (qsizetype row = 0; row < next.size(); ++row)
        changeRow(row, next.at(row));
}

template <typename Record>
void RecordList<Record>::changeRow(qsizetype row, const Record& record)
{
    if (m_rows.at(row) == record)
        return;
    const QList<int> roles = changedRoles(&m_rows.at(row), &record);
    m_rows[row] = record;
    notifyRowChanged(row, roles);
}

template <typename Record>
void RecordList<Record>::reset(const QList<Record>& next)
{
    const qsizetype countBefore = m_rows.size();
    beginResetModel();
    m_rows = next;
    endResetModel();
    if (m_rows.size() != countBefore)
        emit countChanged();
}

// Removes the rows whose ids the next list lacks, each run of neighbours at once, from the end
// so the rows before a run keep their places.
template <typename Record>
void RecordList<Record>::removeLeft(const QHash<QString, qsizetype>& nextRows)
{
    qsizetype last = m_rows.size() - 1;
    while (last >= 0) {
        if (nextRows.contains(m_rows.at(last).id)) {
            --last;
            continue;
        }
        qsizetype first = last;
        while (first > 0 && !nextRows.contains(m_rows.at(first - 1).id))
            --first;
        beginRemoveRows(QModelIndex(), int(first), int(last));
        m_rows.remove(first, last - first + 1);
        endRemoveRows();
        last = first - 1;
    }
}

// Inserts the run of new records that starts at `at`; returns its length.
template <typename Record>
qsizetype RecordList<Record>::insertRun(const QList<Record>& next, qsizetype at, const QSet<QString>& kept)
{
    qsizetype end = at;
    while (end < next.size() && !kept.contains(next.at(end).id))
        ++end;
    beginInsertRows(QModelIndex(), int(at), int(end - 1));
    m_rows.insert(at, end - at, Record());
    std::copy(next.begin() + at, next.begin() + end, m_rows.begin() + at);
    endInsertRows();
    return end - at;
}
