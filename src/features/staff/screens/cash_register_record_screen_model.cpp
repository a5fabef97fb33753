/*
 * Holds a copy of one register and formats it for display. setRecord() stores the copy, sets the
 * status and then signals, after which the getters derive their texts and lists from it. Without a
 * record they return empty results.
 */
#include "features/staff/screens/cash_register_record_screen_model.h"

CashRegisterRecordScreenModel::CashRegisterRecordScreenModel(QObject* parent) : ScreenModel(parent) {}

void CashRegisterRecordScreenModel::setRecord(const QVariant& record)
{
    // Only an exact CashRegisterModel is taken. Another type, or QML's undefined, clears the
    // record, where value() alone would give a default register that looks real.
    if (record.metaType() == QMetaType::fromType<CashRegisterModel>())
        m_record = record.value<CashRegisterModel>();
    else
        m_record.reset();
    setStatus(m_record ? Status::Ready : Status::Empty);
    emit recordChanged();
}

QString CashRegisterRecordScreenModel::staffName() const
{
    if (!m_record)
        return {};
    return m_record->staffName.isEmpty() ? QStringLiteral("Not assigned") : m_record->staffName;
}

QString CashRegisterRecordScreenModel::openedText() const
{
    return m_record ? QStringLiteral("Opened ") + RegisterText::dayAndTime(m_record->openedAt) : QString();
}

QString CashRegisterRecordScreenModel::closedText() const
{
    return m_record && m_record->closedAt ? QStringLiteral("Closed ") + RegisterText::dayAndTime(*m_record->closedAt)
                                          : QString();
}

// Built anew at each read, so nothing has to be kept in step with the record.
QVariantList CashRegisterRecordScreenModel::lines() const
{
    QVariantList lines;
    if (m_record) {
        for (const RegisterLine& line : RegisterText::recordLines(*m_record))
            lines.append(QVariant::fromValue(line));
    }
    return lines;
}

QVariantList CashRegisterRecordScreenModel::movements() const
{
    QVariantList rows;
    if (m_record) {
        for (const MovementRow& row : MovementRow::of(m_record->movements))
            rows.append(QVariant::fromValue(row));
    }
    return rows;
}
