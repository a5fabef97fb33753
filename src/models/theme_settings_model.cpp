/*
 * Turns the theme choice into a map and back, and works out a QColor from its hex text. A
 * default-constructed ThemeSettingsModel supplies the fallback for each key that is read.
 */
#include "models/theme_settings_model.h"

#include "domain/records/document_reader.h"
#include "domain/records/document_writer.h"

QVariantMap ThemeSettingsModel::toJson() const
{
    DocumentWriter w;
    w.set("primaryColorHex", primaryColorHex)
        .set("fontFamily", fontFamily)
        .set("fontSizeScale", fontSizeScale)
        .set("useDarkMode", useDarkMode)
        .set("useSystemTheme", useSystemTheme);
    return w.map();
}

ReadResult<ThemeSettingsModel> ThemeSettingsModel::fromJson(const QVariantMap& json)
{
    DocumentReader r(json);
    const ThemeSettingsModel defaults;
    ThemeSettingsModel t;
    t.primaryColorHex = r.text("primaryColorHex", defaults.primaryColorHex);
    t.fontFamily = r.text("fontFamily", defaults.fontFamily);
    t.fontSizeScale = r.real("fontSizeScale", defaults.fontSizeScale);
    t.useDarkMode = r.boolean("useDarkMode", defaults.useDarkMode);
    t.useSystemTheme = r.boolean("useSystemTheme", defaults.useSystemTheme);
    return r.finish(std::move(t));
}

ThemeSettingsModel ThemeSettingsModel::copyWith(const Changes& c) const
{
    // Starts from the defaults and not from a copy of this theme, so a field added to the struct
    // must be added here too, or copyWith would reset it.
    ThemeSettingsModel t;
    t.primaryColorHex = c.primaryColorHex.value_or(primaryColorHex);
    t.fontFamily = c.fontFamily.value_or(fontFamily);
    t.fontSizeScale = c.fontSizeScale.value_or(fontSizeScale);
    t.useDarkMode = c.useDarkMode.value_or(useDarkMode);
    t.useSystemTheme = c.useSystemTheme.value_or(useSystemTheme);
    return t;
}

QColor ThemeSettingsModel::primaryColor() const
{
    QString digits = primaryColorHex;
    const qsizetype hash = digits.indexOf(QLatin1Char('#'));
    if (hash >= 0)
        digits.remove(hash, 1);
    // "FF" in front makes six digits opaque; with eight it lies above the 32 bits kept.
    bool ok = false;
    // "#10B981" becomes "FF10B981" and so 0xFF10B981; "#8010B981" becomes "FF8010B981", which the
    // mask cuts to 0x8010B981. Those ten digits do not fit in 32 bits, hence the qint64.
    const qint64 value = (QStringLiteral("FF") + digits).toLongLong(&ok, 16);
    // Reached, for example, by a second '#' or a letter past F. The value is the default
    // primaryColorHex made opaque, so change both together.
    if (!ok)
        return QColor::fromRgba(0xFF10B981u);
    return QColor::fromRgba(QRgb(quint64(value) & 0xFFFFFFFFu));
}
