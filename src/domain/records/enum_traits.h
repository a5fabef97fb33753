#pragma once
#include <QString>

#include <array>
#include <cstddef>

// Every stored enum specialises EnumTraits with its type name, the stored names in declaration
// order, the value an unrecognised text reads as, and whichever display data it carries
// (labels, emojis, codes, symbols). The stored form is always the value's name.
template <typename E>
struct EnumTraits;

template <typename E>
QString enumName(E value)
{
    return QString::fromLatin1(EnumTraits<E>::names[std::size_t(value)]);
}

// Exact, case-sensitive match on the stored name; anything else gives the enum's fallback.
// An enum whose traits bring their own fromString (extra accepted forms) uses that.
template <typename E>
E enumFromString(const QString& text)
{
    if constexpr (requires { EnumTraits<E>::fromString(text); }) {
        return EnumTraits<E>::fromString(text);
    } else {
        const auto& names = EnumTraits<E>::names;
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (text == QLatin1String(names[i]))
                return E(i);
        }
        return EnumTraits<E>::fallback;
    }
}

// "Type.value": for diagnostics only, never stored.
template <typename E>
QString enumDebugText(E value)
{
    return QString::fromLatin1(EnumTraits<E>::typeName) + QLatin1Char('.') + enumName(value);
}

namespace enum_traits_detail {
template <typename E, typename Table>
QString textAt(const Table& table, E value)
{
    return QString::fromUtf8(table[std::size_t(value)]);
}
}

template <typename E>
QString enumLabel(E value) { return enum_traits_detail::textAt(EnumTraits<E>::labels, value); }
template <typename E>
QString enumEmoji(E value) { return enum_traits_detail::textAt(EnumTraits<E>::emojis, value); }
template <typename E>
QString enumCode(E value) { return enum_traits_detail::textAt(EnumTraits<E>::codes, value); }
template <typename E>
QString enumSymbol(E value) { return enum_traits_detail::textAt(EnumTraits<E>::symbols, value); }
