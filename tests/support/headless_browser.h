#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>
#include <QWebSocket>
#include <memory>

// A headless Chromium ("chromium-headless-shell") with one page, driven over its DevTools
// socket: navigate, evaluate an expression in the page, wait until one holds. Real time only
// bounds the waits (a browser that never answers fails the test); nothing is asserted on it.
class HeadlessBrowser
{
public:
    static constexpr auto program = "chromium-headless-shell";

    // Starts the browser at `width` CSS pixels wide; isRunning() tells whether it came up.
    explicit HeadlessBrowser(int width = 400, int height = 800);
    ~HeadlessBrowser();

    bool isRunning() const { return m_page && m_page->state() == QAbstractSocket::ConnectedState; }
    // Loads the address and waits for its document to be complete.
    bool navigate(const QString& url);
    // The expression's value, promises awaited; an exception in the page gives undefined.
    QJsonValue evaluate(const QString& expression);
    // Evaluates until the expression is true, for at most `seconds` of real time.
    bool waitFor(const QString& expression, int seconds = 20);
    // A PNG of the page as shown.
    QByteArray screenshot();

private:
    QJsonObject call(const QString& method, const QJsonObject& params = {});

    QTemporaryDir m_profile;
    QProcess m_process;
    std::unique_ptr<QWebSocket> m_page;
    int m_nextId = 0;
};
