/*
 * Converts the settings to a map and back. The work of reading is done by read on a reader it is
 * given, so UserModel::fromFirestore can use it for the nested map and fromMap for a map on its
 * own. Errors stay in that reader, and the caller of read has to ask it for them afterwards.
 */
#include "models/user_settings.h"

#include "domain/records/document_writer.h"

QVariantMap UserSettings::toMap() const
{
    DocumentWriter w;
    w.set("language", language)
        .set("darkMode", darkMode)
        .set("autoPrint", autoPrint)
        .set("printPreview", printPreview)
        .set("soundEnabled", soundEnabled)
        .set("notificationsEnabled", notificationsEnabled)
        .set("lowStockAlerts", lowStockAlerts)
        .set("dailySummary", dailySummary)
        .set("printerAddress", printerAddress)
        .set("billSize", billSize)
        .set("gstEnabled", gstEnabled)
        .set("taxRate", taxRate)
        .set("receiptFooter", receiptFooter);
    return w.map();
}

UserSettings UserSettings::read(DocumentReader& r)
{
    const UserSettings defaults;
    UserSettings s;
    // Each key falls back on its own: a map that holds only "taxRate" leaves the other twelve
    // settings at their defaults.
    s.language = r.text("language", defaults.language);
    s.darkMode = r.boolean("darkMode", defaults.darkMode);
    s.autoPrint = r.boolean("autoPrint", defaults.autoPrint);
    s.printPreview = r.boolean("printPreview", defaults.printPreview);
    s.soundEnabled = r.boolean("soundEnabled", defaults.soundEnabled);
    s.notificationsEnabled = r.boolean("notificationsEnabled", defaults.notificationsEnabled);
    s.lowStockAlerts = r.boolean("lowStockAlerts", defaults.lowStockAlerts);
    s.dailySummary = r.boolean("dailySummary", defaults.dailySummary);
    s.printerAddress = r.optionalText("printerAddress");
    s.billSize = r.text("billSize", defaults.billSize);
    s.gstEnabled = r.boolean("gstEnabled", defaults.gstEnabled);
    s.taxRate = r.real("taxRate", defaults.taxRate);
    s.receiptFooter = r.text("receiptFooter", defaults.receiptFooter);
    return s;
}

ReadResult<UserSettings> UserSettings::fromMap(const QVariantMap& map)
{
    DocumentReader r(map);
    // This comes before finish, which can report only on what the reader has met so far.
    UserSettings s = read(r);
    return r.finish(std::move(s));
}

UserSettings UserSettings::copyWith(const QString& newReceiptFooter, double newTaxRate) const
{
    // Both arguments are applied on every call, so to change the footer alone, pass the present
    // taxRate along with it.
    UserSettings s = *this;
    s.receiptFooter = newReceiptFooter;
    s.taxRate = newTaxRate;
    return s;
}
