/*
 * Tests how bytes reach a Bluetooth printer: split into parts with pauses between them, and only
 * after a connection is up. A fake printer records every write and connect request, while a fake
 * clock stands in for real time, so pauses and timeouts are checked to the millisecond without
 * waiting. Each test creates the clock, then the printer, then the service, starts a task in a
 * probe and moves the clock to drive it on.
 */
#include "core/async/delay.h"
#include "core/platform/bluetooth_printing.h"
#include "core/services/printing/thermal_printer_service.h"
#include "support/fake_clock.h"
#include "support/task_probe.h"

#include <QCoroSignal>

#include <QtTest>

namespace {
// Records each write with the fake clock's time; a connect answers when the test says so; with
// `answerAfter`, the connection check and each write answer only once the clock has moved so far.
class FakeBluetooth final : public BluetoothPrinting
{
    Q_OBJECT
public:
    // Keeps a reference to the clock, so the clock has to be declared before the printer and
    // outlive it.
    explicit FakeBluetooth(FakeClock& clock) : m_clock(clock) {}

    bool connected = false;
    int failWriteNumber = 0;       // 1-based; 0 never fails
    std::optional<bool> connectAnswer = true; // nothing: never answers on its own
    std::optional<std::chrono::milliseconds> answerAfter;
    QList<QByteArray> writes;
    QList<qint64> writeTimes;
    QStringList connectRequests;

    // Without `answerAfter` nothing is awaited, so the task is finished as soon as it is called;
    // that lets tests check results without running an event loop.
    QCoro::Task<bool> isConnected() override
    {
        if (answerAfter)
            co_await delay(*answerAfter, m_clock);
        co_return connected;
    }
    QCoro::Task<bool> connectTo(QString address) override
    {
        connectRequests << address;
        if (connectAnswer)
            connected = *connectAnswer;
        else
            connected = co_await qCoro(this, &FakeBluetooth::connectAnswered);
        co_return connected;
    }
    QCoro::Task<bool> write(QByteArray bytes) override
    {
        writes << bytes;
        writeTimes << m_clock.now().microsecondsSinceEpoch();
        // The write has just been recorded, so the list's size is its 1-based number; a size is
        // never 0 here, which is why 0 means no failure. A refused part thus still appears in
        // `writes`.
        const bool written = writes.size() != failWriteNumber;
        if (answerAfter)
            co_await delay(*answerAfter, m_clock);
        co_return written;
    }

signals:
    void connectAnswered(bool connected);

private:
    FakeClock& m_clock;
};

// The pattern repeats every 251 bytes, which does not divide the part size of 512, so parts start
// at different values: the first at 0, the second at 512 * 7 % 251 = 70. Parts that are swapped or
// sent twice therefore show up when the writes are joined.
QByteArray bytesOf(qsizetype size)
{
    QByteArray bytes(size, Qt::Uninitialized);
    for (qsizetype i = 0; i < size; ++i)
        bytes[i] = char(i * 7 % 251);
    return bytes;
}
}

class TestThermalPrinterService : public QObject
{
    Q_OBJECT
private slots:
    void chunkedWrites_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<QList<int>>("parts");
        // The rows sit on both sides of the limit: 512 bytes still fit one write, one more byte
        // needs a second, and 1300 splits into 512 + 512 + 276.
        QTest::newRow("512 in one write") << 512 << QList<int>{512};
        QTest::newRow("513 in two") << 513 << QList<int>{512, 1};
        QTest::newRow("1300 in three") << 1300 << QList<int>{512, 512, 276};
    }

    void chunkedWrites()
    {
        QFETCH(int, size);
        QFETCH(QList<int>, parts);
        FakeClock clock;
        FakeBluetooth bluetooth(clock);
        ThermalPrinterService service(bluetooth, clock);
        const QByteArray bytes = bytesOf(size);
        TaskProbe<bool> probe(service.writeChunked(bytes));
        // The first part has gone out by now, but the fake clock has not moved, so this is also
        // the time of that write.
        const qint64 start = clock.now().microsecondsSinceEpoch();

        // One part, then one 20 ms pause before each further part.
        for (int i = 1; i < parts.size(); ++i) {
            // Before pause number i exactly i parts are out; after 19 ms there is still no further
            // one, and the next millisecond releases it.
            QCOMPARE(bluetooth.writes.size(), i);
            clock.advance(std::chrono::milliseconds(19));
            QCOMPARE(bluetooth.writes.size(), i);
            clock.advance(std::chrono::milliseconds(1));
        }
        QVERIFY(probe.isDone());
        QVERIFY(probe.value());
        QList<int> written;
        for (const QByteArray& part : bluetooth.writes)
            written << int(part.size());
        QCOMPARE(written, parts);
        QCOMPARE(bluetooth.writes.join(), bytes);
        for (int i = 0; i < parts.size(); ++i)
            QCOMPARE(bluetooth.writeTimes[i] - start, qint64(i) * 20000);
    }

    void failingPartStopsTheWrite()
    {
        FakeClock clock;
        FakeBluetooth bluetooth(clock);
        bluetooth.failWriteNumber = 2;
        ThermalPrinterService service(bluetooth, clock);
        TaskProbe<bool> probe(service.writeChunked(bytesOf(1300)));
        // Longer than the two pauses that three parts would need, so a third write would have
        // shown up by now.
        clock.advance(std::chrono::milliseconds(100));
        QVERIFY(probe.isDone());
        QCOMPARE(probe.value(), false);
        QCOMPARE(bluetooth.writes.size(), 2);
    }

    void noSavedPrinterMeansNoConnectRequest()
    {
        FakeClock clock;
        FakeBluetooth bluetooth(clock);
        ThermalPrinterService service(bluetooth, clock);
        // Neither connected nor given a printer, so the answer is an immediate false, without the
        // clock moving.
        TaskProbe<bool> probe(service.ensureConnected(std::nullopt));
        QVERIFY(probe.isDone());
        QCOMPARE(probe.value(), false);
        QVERIFY(bluetooth.connectRequests.isEmpty());
    }

    void reconnectWaitsForWarmUp()
    {
        FakeClock clock;
        FakeBluetooth bluetooth(clock);
        ThermalPrinterService service(bluetooth, clock);
        TaskProbe<bool> probe(service.ensureConnected(PrinterDevice{"BT-58", "00:11:22:33:44:55"}));
        QCOMPARE(bluetooth.connectRequests, QStringList{"00:11:22:33:44:55"});
        // The printer accepts at once, but the service holds back its answer for 600 ms: not done
        // at 599, done one millisecond later.
        clock.advance(std::chrono::milliseconds(599));
        QVERIFY(!probe.isDone());
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(probe.isDone());
        QVERIFY(probe.value());
    }

    void connectOverTenSecondsFails()
    {
        FakeClock clock;
        FakeBluetooth bluetooth(clock);
        // Leaves the connect request without an answer, so only the service's own time limit can
        // end it.
        bluetooth.connectAnswer.reset();
        ThermalPrinterService service(bluetooth, clock);
        TaskProbe<bool> probe(service.ensureConnected(PrinterDevice{"BT", "AA"}));
        clock.advance(std::chrono::milliseconds(9999));
        QVERIFY(!probe.isDone());
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(probe.isDone());
        QCOMPARE(probe.value(), false);
        emit bluetooth.connectAnswered(true); // the late answer changes nothing
        // Gives anything the late signal may have queued a chance to run before the result is
        // checked again.
        QCoreApplication::processEvents();
        QCOMPARE(probe.value(), false);
    }

    void refusedConnectFails()
    {
        FakeClock clock;
        FakeBluetooth bluetooth(clock);
        bluetooth.connectAnswer = false;
        ThermalPrinterService service(bluetooth, clock);
        // The refused connect must end the print before any byte is written.
        TaskProbe<bool> probe(service.printTestPage(PrinterDevice{"BT", "AA"}, {}));
        clock.advance(std::chrono::seconds(1));
        QVERIFY(probe.isDone());
        QCOMPARE(probe.value(), false);
        QVERIFY(bluetooth.writes.isEmpty());
    }

    void testPageGoesOutInParts()
    {
        FakeClock clock;
        FakeBluetooth bluetooth(clock);
        bluetooth.connected = true;
        ThermalPrinterService service(bluetooth, clock);
        // Built with the same clock before it moves, so the expected page and the service's own
        // are made for the same moment.
        const QByteArray page = EscPosBuilder::buildTestPage({1, 1, 200}, clock);
        // Guards the test itself: a page that fits one part would not show that it is split.
        QVERIFY(page.size() > ThermalPrinterService::chunkSize);
        // The printer is already connected, so no saved device is needed.
        TaskProbe<bool> probe(service.printTestPage(std::nullopt, {1, 1, 200}));
        clock.advance(std::chrono::seconds(1));
        QVERIFY(probe.isDone());
        QVERIFY(probe.value());
        QCOMPARE(bluetooth.writes.join(), page);
    }

    // A printer that answers later suspends the checks the page waits on: the connection
    // check, then each part's write.
    void aPrinterThatAnswersLaterGetsThePage_data()
    {
        QTest::addColumn<int>("failWriteNumber");
        QTest::addColumn<bool>("printed");
        QTest::addColumn<int>("writes");
        QTest::newRow("both parts written") << 0 << true << 2;
        QTest::newRow("the first part refused") << 1 << false << 1;
    }

    void aPrinterThatAnswersLaterGetsThePage()
    {
        QFETCH(int, failWriteNumber);
        QFETCH(bool, printed);
        QFETCH(int, writes);
        FakeClock clock;
        FakeBluetooth bluetooth(clock);
        bluetooth.connected = true;
        // Every answer now takes 5 ms, so the task really suspends at the connection check and at
        // each write.
        bluetooth.answerAfter = std::chrono::milliseconds(5);
        bluetooth.failWriteNumber = failWriteNumber;
        ThermalPrinterService service(bluetooth, clock);
        const EscPosLayoutSettings layout{1, 1, 200};
        const QByteArray page = EscPosBuilder::buildTestPage(layout, clock);
        QVERIFY(page.size() > ThermalPrinterService::chunkSize);

        TaskProbe<bool> probe(service.printTestPage(std::nullopt, layout));
        // Shows that the task is waiting for the connection check and has not run straight
        // through.
        QVERIFY(!probe.isDone());
        // A single step has to carry the task through all its delays in turn: two parts need about
        // 5 + 5 + 20 + 5 = 35 ms.
        clock.advance(std::chrono::seconds(1));
        QVERIFY(probe.isDone());
        QCOMPARE(probe.value(), printed);
        QCOMPARE(bluetooth.writes.size(), writes);
        // When the first part is refused, only that one full part has been recorded and the rest
        // of the page is not sent.
        QCOMPARE(bluetooth.writes.join().size(), printed ? page.size() : ThermalPrinterService::chunkSize);

    }
};


// Nothing here draws or loads fonts, so a core application with its event loop is enough.
QTEST_GUILESS_MAIN(TestThermalPrinterService)
#include "tst_thermal_printer_service.moc"
