#pragma once
#include <QString>

#include <optional>
#include <utility>

// The outcome of reading a stored record: the record, or the reason it could not be read. A
// failed read is a value, not an exception, so a collection reader decides per document.
template <typename T>
class ReadResult
{
public:
    ReadResult(T value) : m_value(std::move(value)) {}

    static ReadResult failure(QString error)
    {
        ReadResult result;
        result.m_error = std::move(error);
        return result;
    }

    bool ok() const { return m_value.has_value(); }
    explicit operator bool() const { return ok(); }

    const T& value() const { return *m_value; }
    const T& operator*() const { return *m_value; }
    const T* operator->() const { return &*m_value; }
    T take() { return std::move(*m_value); }

    const QString& error() const { return m_error; }

private:
    ReadResult() = default;
    std::optional<T> m_value;
    QString m_error;
};
