/*
 * Checks staff members, attendance entries and shifts as they are written to and read from
 * Firestore documents, and staff members also as the session JSON kept on the device. A large part
 * guards the PIN: a document may hold it as a hash, a session may hold neither PIN nor hash, and
 * an old clear-text PIN is replaced by a hash when the member is saved. Fixtures give a filled and
 * a sparse variant of staff and attendance, and the tests compare keys, whole models, fallbacks
 * and error texts. Tables named "ReadRules" cover input that is tolerated, while those named
 * "WrongKindFails" cover input that must be refused. A FakeClock supplies the time wherever a
 * default or a change would otherwise use the present.
 */
#include "core/utils/pin_hash.h"
#include "models/attendance_model.h"
#include "models/shift_model.h"
#include "models/staff_model.h"
#include "support/fake_clock.h"
#include "support/enum_texts.h"
#include "support/gadget_property.h"

#include <QJsonDocument>
#include <QTest>

namespace {
// The .123456 part matters in two ways: documents must keep it in full, while sessions keep whole
// milliseconds and come back with .123.
const Timestamp kStaffMoment = *Timestamp::fromIsoString("2026-03-05T10:20:30.123456Z");
const Timestamp kStaffLater = *Timestamp::fromIsoString("2026-03-05T18:00:00Z");
const QString kStore = QStringLiteral("store_1");

// Goes through microseconds, the unit that workedDuration reports: 59 minutes and 59 seconds add
// (59 * 60 + 59) * 1000000 = 3599000000.
Timestamp plusMinutes(const Timestamp& t, qint64 minutes, qint64 extraSeconds = 0)
{
    return Timestamp::fromMicroseconds(t.microsecondsSinceEpoch() + (minutes * 60 + extraSeconds) * 1'000'000);
}

// Puts expected keys into the ascending order in which QVariantMap::keys returns them.
QStringList sortedStaffKeys(QStringList keys)
{
    keys.sort();
    return keys;
}

// Every text anywhere in a document or session, to prove no PIN material is in it.
QStringList allTexts(const QVariant& value)
{
    // Values are told apart by their exact stored type. Maps and variant lists are walked
    // recursively; anything else that is not a QString, such as a number, a flag or a timestamp,
    // adds nothing.
    QStringList out;
    if (value.metaType() == QMetaType::fromType<QVariantMap>()) {
        const QVariantMap map = value.toMap();
        // Keys are collected as well as values, so a PIN that ended up as a key would also be
        // found.
        for (auto it = map.cbegin(); it != map.cend(); ++it)
            out << it.key() << allTexts(it.value());
    } else if (value.metaType() == QMetaType::fromType<QVariantList>()) {
        for (const QVariant& element : value.toList())
            out << allTexts(element);
    } else if (value.metaType() == QMetaType::fromType<QString>()) {
        out << value.toString();
    }
    return out;
}

// Reports the PIN anywhere inside a text, or a text that begins like an Argon2 hash. That suits
// sessions, which may hold neither; a saved document rightly holds a hash, so the document tests
// search allTexts for the digits instead.
bool holdsPinMaterial(const QVariantMap& map, const QString& pin)
{
    for (const QString& text : allTexts(map)) {
        if (text.contains(pin) || text.startsWith(QLatin1String("$argon2")))
            return true;
    }
    return false;
}

// Hashing is deliberately slow, so the hashed member is made once.
StaffModel makeFullStaff()
{
    StaffModel s;
    s.id = "staff_1";
    s.name = "Ravi";
    s.email = "ravi@example.com";
    s.phone = "9876543210";
    s.role = StaffRole::manager;
    // The opposite of the default, as a missing flag reads as true; a lost isActive would
    // otherwise go unnoticed.
    s.isActive = false;
    s.createdAt = kStaffMoment;
    s.updatedAt = kStaffLater;
    s.permissions = PermissionMap{{"/billing", {"view", "create"}}};
    s.permissionMode = PermissionMode::rolePlusCustom;
    // "/staff" has an empty action list on purpose of coverage: an entry that grants nothing must
    // survive the round trip and not be dropped.
    s.customPermissions = PermissionMap{{"/khata", {"view"}}, {"/staff", {}}};
    s.revokedPermissions = PermissionMap{{"/products", {"delete"}}};
    // withPin returns a changed copy and stamps updatedAt from the clock, so the clock shows
    // kStaffLater to agree with the value set above.
    return s.withPin("4821", FakeClock(kStaffLater));
}

const StaffModel& fullStaff()
{
    // Built on the first call and shared by the tests from then on. It is const, so a test that
    // needs changes takes a copy, as staffCopyWith does.
    static const StaffModel staff = makeFullStaff();
    return staff;
}

// The sparse counterpart of fullStaff: no PIN, no email or phone, no updatedAt and no permission
// maps.
StaffModel plainStaff()
{
    StaffModel s;
    s.id = "staff_2";
    s.name = "Meena";
    s.createdAt = kStaffMoment;
    return s;
}

AttendanceModel fullAttendance()
{
    AttendanceModel a;
    a.id = "att_1";
    a.staffId = "staff_1";
    a.staffName = "Ravi";
    // 18:30 UTC on 4 March is midnight of 5 March at +05:30, so the date differs from the UTC day
    // of the clock-in while naming the same working day in that zone.
    a.date = *Timestamp::fromIsoString("2026-03-04T18:30:00Z");
    a.clockIn = kStaffMoment;
    a.clockOut = kStaffLater;
    a.status = AttendanceStatus::clockedOut;
    a.clockInLat = 12.97;
    a.clockInLng = 77.59;
    a.clockInAddress = "MG Road";
    a.clockInInside = true;
    // The clock-out position, address, inside flag and source all differ from the clock-in ones,
    // so values swapped between the two halves would be caught.
    a.clockOutLat = 12.98;
    a.clockOutLng = 77.6;
    a.clockOutAddress = "Brigade Road";
    a.clockOutInside = false;
    a.clockInSource = ClockSource::admin;
    a.clockOutSource = ClockSource::manual;
    a.editedBy = "owner";
    a.editedAt = kStaffLater;
    a.editNote = "Forgot to clock out";
    return a;
}

// Has no clockOut and no position; status and clockInSource are left at the model's defaults.
AttendanceModel openAttendance()
{
    AttendanceModel a;
    a.id = "att_2";
    a.staffId = "staff_2";
    a.staffName = "Meena";
    a.date = kStaffMoment;
    a.clockIn = kStaffMoment;
    return a;
}

ShiftModel fullShift()
{
    ShiftModel s;
    s.id = "shift_1";
    s.staffId = "staff_1";
    s.staffName = "Ravi";
    s.role = StaffRole::chef;
    s.shiftType = ShiftType::night;
    s.date = kStaffMoment;
    s.startTime = kStaffMoment;
    // Nine hours after the start, 19:20:30 UTC. The shift type is set independently of these
    // times.
    s.endTime = plusMinutes(kStaffMoment, 9 * 60);
    s.notes = "Inventory count";
    s.isSwapRequested = true;
    s.swapWithStaffId = "staff_3";
    s.createdAt = kStaffLater;
    return s;
}

// Gives the name of the value that an enum falls back to when the stored text matches none of its
// names, so the enumerations table can list that fallback as plain text.
template <typename E>
QString readsUnknownAs()
{
    return enumName(enumFromString<E>(QStringLiteral("no such value")));
}
}

class TestStaffRecords : public QObject
{
    Q_OBJECT
private slots:
    void staffDocumentRoundTrip_data()
    {
        QTest::addColumn<StaffModel>("staff");
        QTest::addColumn<QStringList>("keys");
        // These nine keys are written even when unset, with null for a missing value. The three
        // permission maps are different: their keys appear when the map is set, which is why the
        // rows add them separately.
        const QStringList always{"name", "email", "phone", "role", "pinHash", "isActive", "createdAt", "updatedAt",
                                 "permissionMode"};
        QTest::newRow("every field") << fullStaff()
                                     << always + QStringList{"permissions", "customPermissions", "revokedPermissions"};
        QTest::newRow("no PIN, no maps") << plainStaff() << always;
    }

    void staffDocumentRoundTrip()
    {
        QFETCH(StaffModel, staff);
        QFETCH(QStringList, keys);
        const QVariantMap doc = staff.toFirestore();
        QCOMPARE(doc.keys(), sortedStaffKeys(keys));
        // The mode is stored under its own key text, such as "role_plus_custom", whereas the role
        // is stored as the plain enum name.
        QCOMPARE(doc["permissionMode"], QVariant(permissionModeKey(staff.permissionMode)));
        QCOMPARE(doc["role"], QVariant(enumName(staff.role)));
        const auto back = StaffModel::fromFirestore(staff.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, staff);
    }

    void unsetTextsAreWrittenAsNull()
    {
        const QVariantMap doc = plainStaff().toFirestore();
        QVERIFY(doc["email"].isNull() && doc["phone"].isNull() && doc["updatedAt"].isNull());
        // The lookup alone would also be null for a missing key, so contains shows that the key is
        // really written.
        QVERIFY(doc.contains("pinHash") && doc["pinHash"].isNull());
    }

    void pinIsStoredOnlyAsHash()
    {
        const StaffModel staff = plainStaff().withPin("4821", FakeClock(kStaffLater));
        QVERIFY(staff.hasPin());
        // plainStaff has no updatedAt, so this time can have come only from withPin and its clock.
        QCOMPARE(staff.updatedAt, std::optional<Timestamp>(kStaffLater));
        const QVariantMap doc = staff.toFirestore();
        QVERIFY(!doc.contains("pin"));
        QVERIFY(doc["pinHash"].toString().startsWith("$argon2id$"));
        // The separator keeps the digits at the end of one text and the start of the next from
        // joining into a false match.
        QVERIFY(!allTexts(doc).join('|').contains("4821"));
        const auto back = StaffModel::fromFirestore("s", doc);
        // The hash must still work after the trip through a document: the right PIN passes, while
        // one wrong digit or an empty guess does not.
        QVERIFY(back->verifyPin("4821"));
        QVERIFY(!back->verifyPin("4822"));
        QVERIFY(!back->verifyPin(""));
    }

    // Follows an old member through its change of format: a clear "pin" is read and still signs
    // in, saving writes a hash in its place, and the saved document then reads as an ordinary
    // hashed member.
    void legacyPinIsHashedOnSave()
    {
        const auto legacy = StaffModel::fromFirestore("s", {{"name", "Old"}, {"pin", "1234"}});
        QVERIFY2(legacy.ok(), qPrintable(legacy.error()));
        QVERIFY(legacy->hasLegacyPin());
        QVERIFY(legacy->hasPin());
        QVERIFY(legacy->verifyPin("1234"));
        QVERIFY(!legacy->verifyPin("1235"));
        // A guess that merely starts with the right PIN is refused, so the whole text is compared.
        QVERIFY(!legacy->verifyPin("12345"));

        const QVariantMap saved = legacy->toFirestore();
        // The key is written with null instead of being left out. In a write that merges keys, a
        // missing key would leave the old clear value in the store.
        QVERIFY(saved.contains("pin") && saved["pin"].isNull());
        QVERIFY(PinHash::verify(saved["pinHash"].toString(), "1234"));
        // The session made from a member who still has a clear PIN must not carry it either, in
        // clear or hashed form.
        QVERIFY(!holdsPinMaterial(legacy->toJson(kStore), "1234"));
        QVERIFY(!allTexts(saved).join('|').contains("1234"));

        const auto reread = StaffModel::fromFirestore("s", saved);
        QVERIFY(!reread->hasLegacyPin());
        QVERIFY(reread->verifyPin("1234"));
        // Once the stored pin is null the member no longer counts as legacy, and later saves stop
        // writing the key.
        QVERIFY(!reread->toFirestore().contains("pin"));
    }

    // With both keys stored, the hash decides and the clear PIN no longer signs in. Saving passes
    // the hash on unchanged and clears the old value, so the two cannot disagree afterwards.
    void hashWinsOverLegacyPin()
    {
        const QString hash = PinHash::hash("7777");
        const auto both = StaffModel::fromFirestore("s", {{"pin", "1234"}, {"pinHash", hash}});
        QVERIFY(both->verifyPin("7777"));
        QVERIFY(!both->verifyPin("1234"));
        const QVariantMap saved = both->toFirestore();
        QCOMPARE(saved["pinHash"], QVariant(hash));
        QVERIFY(saved["pin"].isNull());
    }

    void newPinReplacesLegacyPin()
    {
        const auto legacy = StaffModel::fromFirestore("s", {{"pin", "1234"}});
        // Setting a PIN has to drop the legacy one as well; otherwise the old "1234" would still
        // be accepted, or be hashed on the next save in place of "9999".
        const StaffModel reset = legacy->withPin("9999");
        QVERIFY(reset.verifyPin("9999"));
        QVERIFY(!reset.verifyPin("1234"));
        const QVariantMap saved = reset.toFirestore();
        QVERIFY(saved["pin"].isNull());
        QVERIFY(PinHash::verify(saved["pinHash"].toString(), "9999"));
    }

    void withoutPinNobodySignsIn_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        // The rows cover the ways of having no usable PIN. Reading must succeed for each of them,
        // so such a member still loads but cannot sign in.
        QTest::newRow("no keys") << QVariantMap();
        QTest::newRow("null pin") << QVariantMap{{"pin", QVariant::fromValue(nullptr)}};
        QTest::newRow("null hash") << QVariantMap{{"pinHash", QVariant::fromValue(nullptr)}};
        // Guards against comparing an empty guess with an empty stored PIN and finding them equal.
        QTest::newRow("empty legacy pin") << QVariantMap{{"pin", ""}};
        // Text in pinHash that is no hash must not be compared as clear text; the guess "1234" in
        // the test matches it literally and still has to fail.
        QTest::newRow("clear pin where the hash goes") << QVariantMap{{"pinHash", "1234"}};
    }

    void withoutPinNobodySignsIn()
    {
        QFETCH(QVariantMap, doc);
        const auto staff = StaffModel::fromFirestore("s", doc);
        QVERIFY2(staff.ok(), qPrintable(staff.error()));
        // The empty guess and "1234" are the ones that would match the stored texts of the last
        // two rows; the guess is printed if one gets through.
        for (const char* guess : {"", "0000", "1234", "1111"})
            QVERIFY2(!staff->verifyPin(guess), guess);
    }

    void sessionRoundTrip_data()
    {
        QTest::addColumn<StaffModel>("staff");
        QTest::newRow("every field") << fullStaff();
        QTest::newRow("plain") << plainStaff();
    }

    void sessionRoundTrip()
    {
        QFETCH(StaffModel, staff);
        const QVariantMap json = staff.toJson(kStore);
        // A session leaves out updatedAt as well as the PIN fields, which is why the expected
        // model below resets it.
        QVERIFY(!json.contains("pin") && !json.contains("pinHash") && !json.contains("updatedAt"));
        QVERIFY(!holdsPinMaterial(json, "4821"));
        QCOMPARE(json["storeId"], QVariant(kStore));
        // A session stores the creation time as integer milliseconds since the epoch, not as a
        // timestamp object, because JSON has no such type.
        QCOMPARE(json["createdAt"], QVariant::fromValue<qint64>(kStaffMoment.millisecondsSinceEpoch()));

        // Through JSON text, as the device keeps it.
        const QByteArray text = QJsonDocument::fromVariant(json).toJson(QJsonDocument::Compact);
        // Searches the finished bytes, which covers places that allTexts does not look at, such as
        // numbers.
        QVERIFY(!text.contains("4821") && !text.contains("argon2"));
        // createdAt has to leave the JSON parser as an integer again, since fromJson refuses a
        // real number there (see sessionDefaults).
        const auto back = StaffModel::fromJson(QJsonDocument::fromJson(text).toVariant().toMap(), kStore);
        QVERIFY2(back.ok(), qPrintable(back.error()));

        // Spells out what a session loses: the hash, updatedAt, and the part of createdAt below a
        // millisecond, 30.123456 seconds becoming 30.123. Everything else must match the original.
        StaffModel expected = staff;
        expected.pinHash.reset();
        expected.updatedAt.reset();
        expected.createdAt = Timestamp::fromMilliseconds(kStaffMoment.millisecondsSinceEpoch());
        QCOMPARE(*back, expected);
        // A member restored from a session cannot check a PIN, not even the right one; that takes
        // the member read from its document.
        QVERIFY(!back->hasPin());
        QVERIFY(!back->verifyPin("4821"));
    }

    // A session is bound to the store it was written for. A different store, a missing or null
    // store in the session, and no store chosen by the caller are all refused.
    void sessionOfAnotherStoreIsRefused_data()
    {
        QTest::addColumn<QVariantMap>("json");
        QTest::addColumn<QString>("storeId");
        const QVariantMap good = plainStaff().toJson(kStore);
        QTest::newRow("other store") << good << "store_2";
        QVariantMap noStore = good;
        noStore.remove("storeId");
        QTest::newRow("session without store") << noStore << kStore;
        QTest::newRow("no store chosen") << good << QString();
        QVariantMap nullStore = good;
        nullStore["storeId"] = QVariant::fromValue(nullptr);
        QTest::newRow("null store") << nullStore << kStore;
    }

    void sessionOfAnotherStoreIsRefused()
    {
        QFETCH(QVariantMap, json);
        QFETCH(QString, storeId);
        const auto staff = StaffModel::fromJson(json, storeId);
        QVERIFY(!staff.ok());
        // The same text is expected in each row, so a caller cannot tell from it which of these
        // cases occurred.
        QCOMPARE(staff.error(), QString("Staff session belongs to another store"));
    }

    // The matching storeId is the one thing a session must have. Unlike fromFirestore, which takes
    // the id as an argument and a missing createdAt from the clock, fromJson reads the id from the
    // map and falls back to the epoch.
    void sessionDefaults()
    {
        const auto staff = StaffModel::fromJson({{"storeId", kStore}}, kStore);
        QVERIFY2(staff.ok(), qPrintable(staff.error()));
        QCOMPARE(staff->id, QString());
        QCOMPARE(staff->name, QString());
        QCOMPARE(staff->role, StaffRole::waiter);
        QVERIFY(staff->isActive);
        QCOMPARE(staff->createdAt, Timestamp::fromMilliseconds(0));
        QCOMPARE(staff->permissionMode, PermissionMode::customOnly);
        QVERIFY(!staff->permissions && !staff->updatedAt && !staff->pinHash);

        // A createdAt that is present but of the wrong kind is an error; the fallback to the epoch
        // is for a missing one.
        const auto realCreatedAt = StaffModel::fromJson({{"storeId", kStore}, {"createdAt", 1.5}}, kStore);
        QCOMPARE(realCreatedAt.error(), QString("Type error in \"createdAt\": expected an integer, found a real number"));
        const auto textCreatedAt = StaffModel::fromJson({{"storeId", kStore}, {"createdAt", "0"}}, kStore);
        QVERIFY(!textCreatedAt.ok());
    }

    // Input that is tolerated, one field per row. Fields are read by name as QVariant, so roles,
    // flags, maps and times can share one table; an invalid QVariant stands for an unset field.
    void staffReadRules_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        QTest::newRow("role in other case") << QVariantMap{{"role", "Chef"}} << "role" << QVariant("waiter");
        QTest::newRow("missing role") << QVariantMap() << "role" << QVariant("waiter");
        QTest::newRow("cashier") << QVariantMap{{"role", "cashier"}} << "role" << QVariant("cashier");
        QTest::newRow("role_only") << QVariantMap{{"permissionMode", "role_only"}} << "permissionMode"
                                   << QVariant("role_only");
        QTest::newRow("role_plus_custom") << QVariantMap{{"permissionMode", "role_plus_custom"}} << "permissionMode"
                                          << QVariant("role_plus_custom");
        // The mode is matched by its stored key, not by the name of the enum value, so "roleOnly"
        // is unknown and falls back to custom_only.
        QTest::newRow("value name is no key") << QVariantMap{{"permissionMode", "roleOnly"}} << "permissionMode"
                                              << QVariant("custom_only");
        QTest::newRow("missing mode") << QVariantMap() << "permissionMode" << QVariant("custom_only");
        // A permissions value that is not a map at all reads as unset. A map with a bad entry
        // inside is an error instead, as staffWrongKindFails shows.
        QTest::newRow("permissions as a list") << QVariantMap{{"permissions", QVariantList{"view"}}} << "permissions"
                                               << QVariant();
        QTest::newRow("permissions as text") << QVariantMap{{"revokedPermissions", "all"}} << "revokedPermissions"
                                             << QVariant();
        QTest::newRow("permission map")
            << QVariantMap{{"customPermissions", QVariantMap{{"/billing", QVariantList{"view", "create"}}}}}
            << "customPermissions" << QVariant(QVariantMap{{"/billing", QVariantList{"view", "create"}}});
        QTest::newRow("missing active flag") << QVariantMap() << "isActive" << QVariant(true);
        QTest::newRow("missing createdAt") << QVariantMap() << "createdAt" << QVariant::fromValue(kStaffMoment);
    }

    void staffReadRules()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const auto staff = StaffModel::fromFirestore("s", doc, FakeClock(kStaffMoment));
        QVERIFY2(staff.ok(), qPrintable(staff.error()));
        QCOMPARE(gadgetProperty(*staff, field), expected);
    }

    // The message gives the path to the bad value: a map key follows a dot and a list position
    // stands in brackets. Permission keys bring their own slash, which gives
    // "permissions./billing".
    void staffWrongKindFails_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("message");
        QTest::newRow("numeric legacy pin") << QVariantMap{{"pin", qint64(1234)}}
                                            << "Type error in \"pin\": expected text, found an integer";
        QTest::newRow("text active flag") << QVariantMap{{"isActive", "yes"}}
                                          << "Type error in \"isActive\": expected a boolean, found text";
        QTest::newRow("entry not a list")
            << QVariantMap{{"permissions", QVariantMap{{"/billing", "view"}}}}
            << "Type error in \"permissions./billing\": expected a list, found text";
        // The bad action is the second in its list, and positions count from 0, hence [1].
        QTest::newRow("action not text")
            << QVariantMap{{"customPermissions", QVariantMap{{"/khata", QVariantList{"view", qint64(2)}}}}}
            << "Type error in \"customPermissions./khata[1]\": expected text, found an integer";
        // Unknown text falls back to custom_only, but a value that is not text is refused.
        QTest::newRow("numeric mode") << QVariantMap{{"permissionMode", qint64(1)}}
                                      << "Type error in \"permissionMode\": expected text, found an integer";
    }

    void staffWrongKindFails()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, message);
        const auto staff = StaffModel::fromFirestore("s", doc);
        QVERIFY(!staff.ok());
        QCOMPARE(staff.error(), message);
    }

    void staffCopyWith()
    {
        const StaffModel before = fullStaff();
        // Five minutes after the member's own updatedAt, so a copy that kept the old time would
        // not pass.
        FakeClock clock(plusMinutes(kStaffLater, 5));
        // An empty map given for customPermissions replaces the old entries with none; that
        // differs from leaving the member out, which keeps the old map.
        const StaffModel after = before.copyWith(
            {.isActive = true, .permissionMode = PermissionMode::roleOnly, .customPermissions = PermissionMap()},
            clock);
        // Starting from the original and changing just the given fields also proves that the rest,
        // including the hash and the revoked permissions, is carried over.
        StaffModel expected = before;
        expected.isActive = true;
        expected.permissionMode = PermissionMode::roleOnly;
        expected.customPermissions = PermissionMap();
        expected.updatedAt = clock.now();
        QCOMPARE(after, expected);
        QVERIFY(after.verifyPin("4821"));
        // Nothing given keeps every map.
        QCOMPARE(after.copyWith({}, clock).permissions, before.permissions);
    }

    void attendanceRoundTrip_data()
    {
        QTest::addColumn<AttendanceModel>("attendance");
        QTest::addColumn<QStringList>("keys");
        // clockOut is among the keys that are written even when unset, as null. The position,
        // address, source and edit keys are left out altogether when they have no value.
        const QStringList always{"staffId", "staffName", "date", "clockIn", "clockOut", "status", "clockInSource"};
        QTest::newRow("every field")
            << fullAttendance()
            << always + QStringList{"clockInLat", "clockInLng", "clockInAddress", "clockInInside", "clockOutLat",
                                    "clockOutLng", "clockOutAddress", "clockOutInside", "clockOutSource",
                                    "editedBy", "editedAt", "editNote"};
        QTest::newRow("still clocked in, no position") << openAttendance() << always;
    }

    void attendanceRoundTrip()
    {
        QFETCH(AttendanceModel, attendance);
        QFETCH(QStringList, keys);
        const QVariantMap doc = attendance.toFirestore();
        QCOMPARE(doc.keys(), sortedStaffKeys(keys));
        if (!attendance.clockOut)
            QVERIFY(doc["clockOut"].isNull());
        const auto back = AttendanceModel::fromFirestore(attendance.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, attendance);
    }

    void attendanceReadRules_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("expected");
        // Missing and unknown status have different fallbacks: no status at all means clockedIn,
        // while text that matches no name reads as absent.
        QTest::newRow("missing status") << QVariantMap() << "status" << QVariant("clockedIn");
        QTest::newRow("unknown status") << QVariantMap{{"status", "late"}} << "status" << QVariant("absent");
        QTest::newRow("clocked out") << QVariantMap{{"status", "clockedOut"}} << "status" << QVariant("clockedOut");
        QTest::newRow("missing clock-in source") << QVariantMap() << "clockInSource" << QVariant("staff");
        QTest::newRow("unknown clock-in source") << QVariantMap{{"clockInSource", "kiosk"}} << "clockInSource"
                                                 << QVariant("staff");
        // A null clock-out source stays unset, unlike a missing clock-in source, which becomes
        // staff.
        QTest::newRow("null clock-out source") << QVariantMap{{"clockOutSource", QVariant::fromValue(nullptr)}}
                                               << "clockOutSource" << QVariant();
        // Once there is text, an unknown clock-out source falls back to staff. "Admin" is unknown
        // because names are matched with their exact capitals.
        QTest::newRow("unknown clock-out source") << QVariantMap{{"clockOutSource", "Admin"}} << "clockOutSource"
                                                  << QVariant("staff");
        QTest::newRow("manual clock-out") << QVariantMap{{"clockOutSource", "manual"}} << "clockOutSource"
                                          << QVariant("manual");
        // An integer is accepted where a real number is expected and is widened, 13 becoming 13.0.
        QTest::newRow("integer latitude") << QVariantMap{{"clockInLat", qint64(13)}} << "clockInLat" << QVariant(13.0);
        QTest::newRow("missing clock-in") << QVariantMap() << "clockIn" << QVariant::fromValue(kStaffMoment);
        QTest::newRow("missing clock-out") << QVariantMap() << "clockOut" << QVariant();
    }

    void attendanceReadRules()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, field);
        QFETCH(QVariant, expected);
        const auto a = AttendanceModel::fromFirestore("a", doc, FakeClock(kStaffMoment));
        QVERIFY2(a.ok(), qPrintable(a.error()));
        QCOMPARE(gadgetProperty(*a, field), expected);
    }

    void attendanceWrongKindFails_data()
    {
        QTest::addColumn<QVariantMap>("doc");
        QTest::addColumn<QString>("message");
        // Text that spells a boolean or a time of day is not converted; the stored kind itself has
        // to be right.
        QTest::newRow("text inside flag") << QVariantMap{{"clockInInside", "true"}}
                                          << "Type error in \"clockInInside\": expected a boolean, found text";
        QTest::newRow("text clock-out") << QVariantMap{{"clockOut", "18:00"}}
                                        << "Type error in \"clockOut\": expected a timestamp, found text";
        QTest::newRow("numeric status") << QVariantMap{{"status", qint64(1)}}
                                        << "Type error in \"status\": expected text, found an integer";
    }

    void attendanceWrongKindFails()
    {
        QFETCH(QVariantMap, doc);
        QFETCH(QString, message);
        const auto a = AttendanceModel::fromFirestore("a", doc);
        QVERIFY(!a.ok());
        QCOMPARE(a.error(), message);
    }

    // The label shows hours and minutes, each padded to two digits. 125 minutes are 2 * 60 + 5, so
    // "02:05"; hours are not wrapped at a day or cut to two digits, so 6000 minutes give "100:00".
    // Leftover seconds are dropped, not rounded.
    void workedTimeLabel_data()
    {
        QTest::addColumn<qint64>("minutes");
        QTest::addColumn<qint64>("extraSeconds");
        QTest::addColumn<QString>("label");
        QTest::newRow("two hours five") << qint64(125) << qint64(0) << "02:05";
        QTest::newRow("six minutes") << qint64(6) << qint64(0) << "00:06";
        QTest::newRow("a hundred hours") << qint64(6000) << qint64(0) << "100:00";
        QTest::newRow("59 seconds") << qint64(0) << qint64(59) << "00:00";
        QTest::newRow("seconds are dropped") << qint64(59) << qint64(59) << "00:59";
        QTest::newRow("one hour") << qint64(60) << qint64(0) << "01:00";
    }

    void workedTimeLabel()
    {
        QFETCH(qint64, minutes);
        QFETCH(qint64, extraSeconds);
        QFETCH(QString, label);
        AttendanceModel a = openAttendance();
        a.clockOut = plusMinutes(a.clockIn, minutes, extraSeconds);
        QCOMPARE(a.workedDurationLabel(), label);
        // The duration itself keeps the seconds that the label drops: 59 minutes 59 seconds is
        // 3599000000 microseconds although the label says "00:59".
        QCOMPARE(a.workedDuration(), (minutes * 60 + extraSeconds) * 1'000'000);
    }

    // Without a clockOut there is no end to count to, so the result is zero and does not run on to
    // the present.
    void stillClockedInHasNoWorkedTime()
    {
        QCOMPARE(openAttendance().workedDuration(), 0);
        QCOMPARE(openAttendance().workedDurationLabel(), QString("00:00"));
        QCOMPARE(formatMinutes(0), QString("00:00"));
        QCOMPARE(formatMinutes(61), QString("01:01"));
    }

    void shiftRoundTrip()
    {
        const ShiftModel shift = fullShift();
        const QVariantMap doc = shift.toFirestore();
        // A shift writes these eleven keys whether or not they have a value; unset notes and swap
        // partner become null, as the second half of the test checks.
        QCOMPARE(doc.keys(), sortedStaffKeys({"staffId", "staffName", "role", "shiftType", "date", "startTime", "endTime",
                                     "notes", "isSwapRequested", "swapWithStaffId", "createdAt"}));
        const auto back = ShiftModel::fromFirestore(shift.id, doc);
        QVERIFY2(back.ok(), qPrintable(back.error()));
        QCOMPARE(*back, shift);

        ShiftModel plain = shift;
        plain.notes.reset();
        plain.swapWithStaffId.reset();
        const QVariantMap plainDoc = plain.toFirestore();
        QVERIFY(plainDoc["notes"].isNull() && plainDoc["swapWithStaffId"].isNull());
    }

    void shiftDefaults()
    {
        // "Night" with a capital is no known type and reads as custom. The missing start and end
        // both take the clock's time, which gives a shift of zero length.
        const auto s = ShiftModel::fromFirestore("shift", {{"shiftType", "Night"}}, FakeClock(kStaffMoment));
        QVERIFY2(s.ok(), qPrintable(s.error()));
        QCOMPARE(s->shiftType, ShiftType::custom);
        QCOMPARE(s->role, StaffRole::waiter);
        QCOMPARE(s->startTime, kStaffMoment);
        QCOMPARE(s->endTime, kStaffMoment);
        QCOMPARE(s->createdAt, kStaffMoment);
        QVERIFY(!s->isSwapRequested && !s->notes && !s->swapWithStaffId);
        // The integer 0 is not accepted as false.
        const auto bad = ShiftModel::fromFirestore("shift", {{"isSwapRequested", qint64(0)}});
        QCOMPARE(bad.error(), QString("Type error in \"isSwapRequested\": expected a boolean, found an integer"));
    }

    // Each row pairs the lists read from an enum with the expected ones. The lists are compared in
    // order, so rearranging the values of an enum fails here as well as renaming one.
    void enumerations_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QStringList>("expectedNames");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QStringList>("expectedLabels");
        QTest::addColumn<QStringList>("emojis");
        QTest::addColumn<QStringList>("expectedEmojis");
        QTest::addColumn<QString>("unknown");
        QTest::addColumn<QString>("expectedUnknown");
        QTest::newRow("StaffRole") << enumNames<StaffRole>() << QStringList{"waiter", "chef", "manager", "cashier"}
                                   << enumLabels<StaffRole>() << QStringList{"Waiter", "Chef", "Manager", "Cashier"}
                                   << enumEmojis<StaffRole>() << QStringList{"🧑🍽️", "👨🍳", "👔", "💰"}
                                   << readsUnknownAs<StaffRole>() << "waiter";
        QTest::newRow("ShiftType") << enumNames<ShiftType>()
                                   << QStringList{"morning", "afternoon", "evening", "night", "custom"}
                                   << enumLabels<ShiftType>()
                                   << QStringList{"Morning", "Afternoon", "Evening", "Night", "Custom"}
                                   << enumEmojis<ShiftType>() << QStringList{"🌅", "☀️", "🌆", "🌙", "⚙️"}
                                   << readsUnknownAs<ShiftType>() << "custom";
        QTest::newRow("AttendanceStatus")
            << enumNames<AttendanceStatus>() << QStringList{"clockedIn", "clockedOut", "absent"}
            << enumLabels<AttendanceStatus>() << QStringList{"Clocked In", "Clocked Out", "Absent"} << QStringList()
            << QStringList() << readsUnknownAs<AttendanceStatus>() << "absent";
        // This enum is checked by names and fallback alone; the empty lists on both sides make the
        // label and emoji comparisons pass without testing anything.
        QTest::newRow("ClockSource") << enumNames<ClockSource>() << QStringList{"staff", "admin", "manual"}
                                     << QStringList() << QStringList() << QStringList() << QStringList()
                                     << readsUnknownAs<ClockSource>() << "staff";
    }

    void enumerations()
    {
        QFETCH(QStringList, names);
        QFETCH(QStringList, expectedNames);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, expectedLabels);
        QFETCH(QStringList, emojis);
        QFETCH(QStringList, expectedEmojis);
        QFETCH(QString, unknown);
        QFETCH(QString, expectedUnknown);
        QCOMPARE(names, expectedNames);
        QCOMPARE(labels, expectedLabels);
        QCOMPARE(emojis, expectedEmojis);
        QCOMPARE(unknown, expectedUnknown);
    }

    void permissionModeKeys()
    {
        QCOMPARE(permissionModeKey(PermissionMode::roleOnly), QString("role_only"));
        QCOMPARE(permissionModeKey(PermissionMode::customOnly), QString("custom_only"));
        QCOMPARE(permissionModeKey(PermissionMode::rolePlusCustom), QString("role_plus_custom"));
        // A missing key and a key in the wrong case both give customOnly, the mode that a member
        // without a stored mode gets as well.
        QCOMPARE(permissionModeFromKey(std::nullopt), PermissionMode::customOnly);
        QCOMPARE(permissionModeFromKey(QString("ROLE_ONLY")), PermissionMode::customOnly);
        QCOMPARE(enumDebugText(ShiftType::night), QString("ShiftType.night"));
    }
};

// Runs the whole class without a GUI application; the .moc include below supplies the meta-object
// code through which Qt Test finds the slots.
QTEST_GUILESS_MAIN(TestStaffRecords)
#include "tst_staff_records.moc"
