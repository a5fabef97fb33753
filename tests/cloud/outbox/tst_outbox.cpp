/*
 * Checks the files an Outbox writes, without a cloud around it: a mail becomes one .eml file and a
 * text message one .json file, and the call returns the path, which the tests read back. Each test
 * has a temporary folder of its own, while the fake clock is shared and supplies the times that
 * are compared.
 */
#include "outbox/outbox.h"
#include "support/fake_clock.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

// What the cloud would send, as files.
class TestOutbox : public QObject
{
    Q_OBJECT

    FakeClock m_clock;

    // A file that cannot be opened gives empty bytes, so a wrong path ends in a failed comparison.
    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    void anEmailIsOneRfc5322File()
    {
        QTemporaryDir folder;
        // This subfolder does not exist beforehand, so the outbox has to create it.
        Outbox outbox(folder.filePath("outbox"), m_clock);
        const QString path = outbox.sendEmail("asha@example.com", "Verify your email", "Line one\nLine two");
        QVERIFY(path.endsWith(".eml"));
        // The listing must hold the returned file and no other, so nothing half-written may stay
        // beside it.
        QCOMPARE(QDir(folder.filePath("outbox")).entryList(QDir::Files), QStringList{QFileInfo(path).fileName()});
        const QByteArray message = contents(path);
        // startsWith also fixes the order of the first three headers.
        QVERIFY(message.startsWith("From: noreply@localhost\r\nTo: asha@example.com\r\nSubject: Verify your email\r\n"));
        // The weekday in front of the date is not compared.
        QVERIFY(message.contains("\r\nDate: ") && message.contains("01 Jan 2026 00:00:00 +0000\r\n"));
        QVERIFY(message.contains("\r\nContent-Type: text/plain; charset=UTF-8\r\n"));
        // The empty line ends the headers, and the line feed inside the body has become CRLF, as
        // mail requires.
        QVERIFY(message.contains("\r\n\r\nLine one\r\nLine two\r\n"));
        // With CRLF throughout, an empty line reads CR LF CR LF and never has two line feeds side
        // by side; a pair would show a bare one.
        QVERIFY(!message.contains("\n\n"));
    }

    void aSubjectBeyondAsciiIsEncoded()
    {
        QTemporaryDir folder;
        Outbox outbox(folder.path(), m_clock);
        const QByteArray message = contents(outbox.sendEmail("asha@example.com", "बिल ₹120", "ok"));
        // Headers are ASCII, so the subject travels as an encoded word: the character set, B for
        // Base64, then the UTF-8 bytes in Base64.
        QVERIFY(message.contains("Subject: =?UTF-8?B?" + QString("बिल ₹120").toUtf8().toBase64() + "?=\r\n"));
    }

    void headerInjectionIsRefused_data()
    {
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("subject");
        QTest::newRow("line break in the address") << "a@example.com\r\nBcc: all@example.com" << "Hi";
        // A bare line feed must be refused just like CRLF, or the rest of the subject could be
        // read as a header of its own.
        QTest::newRow("line break in the subject") << "a@example.com" << "Hi\nBcc: all@example.com";
        QTest::newRow("no address") << "nobody" << "Hi";
    }

    void headerInjectionIsRefused()
    {
        QFETCH(QString, to);
        QFETCH(QString, subject);
        QTemporaryDir folder;
        Outbox outbox(folder.path(), m_clock);
        QVERIFY_THROWS_EXCEPTION(std::invalid_argument, outbox.sendEmail(to, subject, "body"));
        // The check has to come before any writing: a refused mail leaves no file.
        QVERIFY(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    }

    void aTextMessageIsOneJsonFile()
    {
        QTemporaryDir folder;
        Outbox outbox(folder.path(), m_clock);
        const QString path = outbox.sendTextMessage("+919800000000", "Your code is 123456");
        QVERIFY(path.endsWith(".json"));
        // Text that is not JSON would parse to an empty object and fail the comparisons below.
        const QJsonObject message = QJsonDocument::fromJson(contents(path)).object();
        QCOMPARE(message.value("to").toString(), QStringLiteral("+919800000000"));
        QCOMPARE(message.value("text").toString(), QStringLiteral("Your code is 123456"));
        QCOMPARE(message.value("sentAt").toString(), m_clock.now().toIsoString());
    }
};

QTEST_GUILESS_MAIN(TestOutbox)
#include "tst_outbox.moc"
