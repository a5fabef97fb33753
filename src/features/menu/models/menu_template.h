#pragma once
#include "domain/guest/menu_palette.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantMap>

// What a page drawn in a template takes from it: the Material theme's colours and the shapes
// of its chips and buttons.
struct MenuTemplateTheme
{
    bool dark = false;
    QColor primary;         // the accent
    QColor onPrimary;
    QColor background;      // pages
    QColor surface;         // cards
    QColor onSurface;       // body and display texts
    QColor onSurfaceVariant;
    QColor outline;
    QColor chipBackground;
    QColor chipLabel;
    QColor chipSelected;    // the accent at 18 %
    QColor chipBorder;
    QColor buttonBackground;
    QColor buttonForeground;
    int buttonRadius = 0;
    QString headingFamily;  // empty: the theme's own family

    QVariantMap toVariantMap() const;
};

namespace MenuTemplates {
// The serif family of the heritage and premium headings.
inline const QString serifFamily = QStringLiteral("Noto Serif");

QList<MenuTemplate> all();
QString key(MenuTemplate menuTemplate);
QString label(MenuTemplate menuTemplate);
QString description(MenuTemplate menuTemplate);
// "MenuTemplate." and the key.
QString textForm(MenuTemplate menuTemplate);
// The template whose key is exactly the value; anything else (missing, null, another text or
// case, not text) is organic.
MenuTemplate fromKey(const QVariant& value);
const MenuPalette& palette(MenuTemplate menuTemplate);
QColor onPrimary(MenuTemplate menuTemplate);
MenuTemplateTheme theme(MenuTemplate menuTemplate);
// Key, label, description and every palette entry, for QML.
QVariantMap describe(MenuTemplate menuTemplate);
}
