#pragma once
#include "models/enum_traits.h"

#include <QStringList>

// An enum's stored names and display texts in index order, so a test compares whole tables.
template <typename E>
QStringList enumNames()
{
    QStringList out;
    for (std::size_t i = 0; i < EnumTraits<E>::names.size(); ++i)
        out << enumName(E(i));
    return out;
}

template <typename E>
QStringList enumLabels()
{
    QStringList out;
    for (std::size_t i = 0; i < EnumTraits<E>::names.size(); ++i)
        out << enumLabel(E(i));
    return out;
}

template <typename E>
QStringList enumEmojis()
{
    QStringList out;
    for (std::size_t i = 0; i < EnumTraits<E>::names.size(); ++i)
        out << enumEmoji(E(i));
    return out;
}

template <typename E>
QStringList enumSymbols()
{
    QStringList out;
    for (std::size_t i = 0; i < EnumTraits<E>::names.size(); ++i)
        out << enumSymbol(E(i));
    return out;
}
