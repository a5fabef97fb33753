#pragma once
#include <QVariantMap>

#include <cstddef>
#include <cstdint>

// Turns arbitrary bytes into a document of every value kind the databases hold (nulls, numbers
// of both kinds including NaN and infinities, texts, bytes, timestamps, date-times, nested
// lists and maps), with keys mostly taken from the record fields so readers go deep.
QVariantMap documentFromBytes(const std::uint8_t* data, std::size_t size);
