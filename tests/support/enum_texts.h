#pragma once
#include "domain/records/enum_traits.h"

#include <QStringList>

// One text of every value of an enum in index order, so a test compares whole tables.
template <typename E>
QStringList enumTexts(QString (*text)(E))
{
    QStringList out;
    for (std::size_t i = 0; i < EnumTraits<E>::names.size(); ++i)
        out << text(E(i));
    return out;
}

template <typename E> QStringList enumNames() { return enumTexts<E>(&enumName<E>); }
template <typename E> QStringList enumLabels() { return enumTexts<E>(&enumLabel<E>); }
template <typename E> QStringList enumEmojis() { return enumTexts<E>(&enumEmoji<E>); }
template <typename E> QStringList enumSymbols() { return enumTexts<E>(&enumSymbol<E>); }
