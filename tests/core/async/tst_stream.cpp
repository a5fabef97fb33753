// The one stream mechanism: each listener gets its own producer and subscription, with
// cancel, pause and resume, errors on the stream and an end.
#include "core/data/db/snapshot_stream.h"
#include "core/utils/uncaught_errors.h"

#include <QTest>

namespace {
// The sending side of a stream. The callbacks made in stream() capture this, so a Producer must
// stay in place for as long as its stream or channel is in use.
struct Producer
{
    // Holds the channel opened last; a second listener replaces it, so a test that needs the
    // earlier one must copy it first.
    std::shared_ptr<StreamChannel<int>> channel;
    int started = 0;
    int cancelled = 0;

    SnapshotStream<int> stream()
    {
        // This function runs on each listen(), not when stream() is called, which is why started
        // counts listeners. It has run by the time listen() returns, so the tests can use channel
        // straight away.
        return SnapshotStream<int>([this](const std::shared_ptr<StreamChannel<int>>& opened) {
            ++started;
            opened->setOnCancel([this] { ++cancelled; });
            channel = opened;
        });
    }
};

// The receiving side. Values, errors and the end go into one list, so a test can check their order
// relative to each other. The callbacks capture this, so the recorder must outlive delivery.
struct Recorder
{
    QStringList events;

    StreamSubscription listen(const SnapshotStream<int>& stream, QObject* context = nullptr)
    {
        return stream.listen(
            context, [this](const int& value) { events << QString::number(value); },
            [this](std::exception_ptr error) {
                try {
                    // An exception_ptr cannot be read directly, so it is thrown again to get at
                    // its text. Only types derived from std::exception are turned into an event
                    // here.
                    std::rethrow_exception(error);
                } catch (const std::exception& e) {
                    events << QStringLiteral("error:%1").arg(QString::fromUtf8(e.what()));
                }
            },
            [this] { events << QStringLiteral("done"); });
    }
};

// Gives the event loop one pass. Events are queued rather than delivered from inside add(), so
// recorded events are checked after this call.
void settle()
{
    QCoreApplication::processEvents();
}
}

class TestStream : public QObject
{
    Q_OBJECT
private slots:
    void eventsArriveLaterInOrder()
    {
        Producer producer;
        Recorder recorder;
        StreamSubscription subscription = recorder.listen(producer.stream());
        producer.channel->add(1);
        producer.channel->add(2);
        QVERIFY(recorder.events.isEmpty());   // never from inside add()
        settle();
        QCOMPARE(recorder.events, (QStringList{"1", "2"}));
    }

    void errorsDoNotEndTheStreamCloseDoes()
    {
        Producer producer;
        Recorder recorder;
        StreamSubscription subscription = recorder.listen(producer.stream());
        producer.channel->add(1);
        producer.channel->addError(std::make_exception_ptr(std::runtime_error("offline")));
        producer.channel->add(2);
        producer.channel->close();
        // Comes after close(), so it is ignored: the list below ends with "done" and has no "3".
        // The error before it left the stream open, as the "2" shows.
        producer.channel->add(3);
        settle();
        QCOMPARE(recorder.events, (QStringList{"1", "error:offline", "2", "done"}));
        QVERIFY(!subscription.isActive());
        QCOMPARE(producer.cancelled, 1);   // the producer's clean-up ran at the end
    }

    void pauseHoldsEventsUntilResume()
    {
        Producer producer;
        Recorder recorder;
        StreamSubscription subscription = recorder.listen(producer.stream());
        producer.channel->add(1);
        settle();
        subscription.pause();
        QVERIFY(subscription.isPaused());
        // Added during the pause, these two are held back rather than dropped, and arrive in their
        // old order after resume().
        producer.channel->add(2);
        producer.channel->add(3);
        settle();
        QCOMPARE(recorder.events, (QStringList{"1"}));
        subscription.resume();
        QVERIFY(!subscription.isPaused());
        settle();
        QCOMPARE(recorder.events, (QStringList{"1", "2", "3"}));
    }

    void cancelDropsWhatIsQueuedAndTellsTheProducerOnce()
    {
        Producer producer;
        Recorder recorder;
        StreamSubscription subscription = recorder.listen(producer.stream());
        producer.channel->add(1);
        // The 1 is still queued at this point, so cancelling has to discard it as well as stop
        // later events. The second call must do nothing, or the producer's clean-up would be
        // counted twice.
        subscription.cancel();
        subscription.cancel();
        // The producer's shared_ptr keeps the channel object alive after the cancel, so this call
        // is valid but has no effect.
        producer.channel->add(2);
        settle();
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(producer.cancelled, 1);
        QVERIFY(!subscription.isActive());
    }

    void eachListenerHasItsOwnProducer()
    {
        Producer producer;
        const SnapshotStream<int> stream = producer.stream();
        Recorder first;
        Recorder second;
        StreamSubscription a = first.listen(stream);
        // Copied now because the next listen() overwrites producer.channel. Without the copy both
        // values would go to the second listener.
        auto firstChannel = producer.channel;
        StreamSubscription b = second.listen(stream);
        QCOMPARE(producer.started, 2);
        firstChannel->add(1);
        producer.channel->add(2);
        settle();
        QCOMPARE(first.events, QStringList{"1"});
        QCOMPARE(second.events, QStringList{"2"});
    }

    void destroyingTheContextCancels()
    {
        Producer producer;
        Recorder recorder;
        auto context = std::make_unique<QObject>();
        StreamSubscription subscription = recorder.listen(producer.stream(), context.get());
        producer.channel->add(1);
        // The context goes while the 1 is still queued. Nothing may reach the recorder afterwards,
        // and the producer is told exactly as with an explicit cancel().
        context.reset();
        settle();
        QVERIFY(recorder.events.isEmpty());
        QCOMPARE(producer.cancelled, 1);
    }

    void aProducerThatFailsToStartIsReportedAndGivesNothing()
    {
        std::exception_ptr reported;
        // The handler is shared state outside this test, so the previous one is kept in order to
        // be put back.
        auto previous = UncaughtErrors::setHandler([&](std::exception_ptr error) { reported = error; });
        const SnapshotStream<int> failing([](const std::shared_ptr<StreamChannel<int>>&) {
            throw std::runtime_error("bad path");
        });
        Recorder recorder;
        // The exception from the start function does not come out of listen(). It goes to the
        // handler, and the caller gets a subscription that is already inactive.
        StreamSubscription subscription = recorder.listen(failing);
        // Put back before the checks, because a failing QVERIFY returns at once and would leave a
        // handler that refers to the dead local reported.
        UncaughtErrors::setHandler(previous);
        QVERIFY(reported);
        QVERIFY(!subscription.isActive());
    }
};

QTEST_GUILESS_MAIN(TestStream)
#include "tst_stream.moc"
