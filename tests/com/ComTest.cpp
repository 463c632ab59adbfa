// The component object layer: CreateObject through the class table, late-bound calls by name and
// by dispatch identifier, by-reference arguments, properties, VB's argument conversions, errors.
#include "com/ClassTable.h"
#include "com/ComError.h"
#include "com/Dispatch.h"

#include <QPointer>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "QtPrint.h"

#include <stdexcept>

using com::ComError;
using com::Dispatch;
using com::DispId;
using com::InvokeKind;

namespace {

// These three constants must agree with the DispId class infos of Rechner below, which spell the
// numbers in decimal, with &H and with 0x, so the tests also cover the reading of all three
// notations.
constexpr DispId kAdd = 1;
constexpr DispId kName = int32_t(0x68030000u);
constexpr DispId kSwap = int32_t(0x60030001u);

} // namespace

// The class infos carry what the class table and Dispatch look up: class identifier, ProgID and
// one dispatch identifier for each named member. Half, Increment, Fill, Kind, Describe and the two
// Fail methods have no identifier and are called by name. There is deliberately no InterfaceId
// entry to match against: the interface test relies on that to see a request refused.
class Rechner : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{6A7F2C10-3B4D-4E5F-8A9B-0C1D2E3F4A5B}")
    Q_CLASSINFO("ProgId", "FqTest.Rechner")
    Q_CLASSINFO("DispId:Add", "1")
    Q_CLASSINFO("DispId:Name", "&H68030000")
    Q_CLASSINFO("DispId:Swap", "0x60030001")
    Q_CLASSINFO("DispId:Count", "0")
    Q_PROPERTY(QString Name READ Name WRITE setName NOTIFY NameChanged)
    Q_PROPERTY(int Count READ Count)

public:
    QString Name() const { return m_name; }
    // The signal is emitted on every call, even when the name stays the same, so the number of
    // signals equals the number of property writes.
    void setName(const QString& name)
    {
        m_name = name;
        emit NameChanged(name);
    }
    // The property has no WRITE function, so a put on it must fail with 438. With dispatch
    // identifier 0 it is also the default member, and the fixed 7 is the value a get on
    // DispIdValue returns.
    int Count() const { return 7; }

    Q_INVOKABLE int Add(int a, int b) { return a + b; }
    Q_INVOKABLE double Half(double x) { return x / 2; }
    // Both parameters are non-const references, so the exchanged texts have to travel back into
    // the caller's argument list and not only into converted temporaries.
    Q_INVOKABLE bool Swap(QString& a, QString& b)
    {
        std::swap(a, b);
        return true;
    }
    // The default for by lets the method be called with one argument or with two; n is the only
    // parameter that comes back changed.
    Q_INVOKABLE void Increment(int& n, int by = 1) { n += by; }
    // A QVariant reference can change its type during the call: v arrives Empty and leaves holding
    // an int.
    Q_INVOKABLE void Fill(QVariant& v, bool& done)
    {
        v = 42;
        done = true;
    }
    // Reports the type that really arrived, which shows whether a Variant parameter received its
    // argument unconverted.
    Q_INVOKABLE QString Kind(const QVariant& v)
    {
        return QString::fromLatin1(v.isValid() ? v.typeName() : "Empty");
    }
    // A null pointer is valid input here and stands for VB's Nothing.
    Q_INVOKABLE QString Describe(QObject* other)
    {
        return other ? other->objectName() : QStringLiteral("Nothing");
    }
    // Throws something other than a ComError, so the dispatch layer has to translate it; the test
    // expects number 440 with this text inside the description.
    Q_INVOKABLE void FailStd() { throw std::runtime_error("Datei fehlt"); }
    // Throws a ComError already, whose number and source must reach the caller unchanged.
    Q_INVOKABLE void FailCom()
    {
        throw ComError(int32_t(0x80040201u), QStringLiteral("FQ.TabUHaltung"), QStringLiteral("Kann nicht"));
    }

signals:
    void NameChanged(const QString& name);

private:
    QString m_name;
};

// The counterpart of Rechner with an InterfaceId that differs from its ClassId, so a test can tell
// whether the interface or the class was compared. It has no members of its own.
class Anderes : public QObject {
    Q_OBJECT
    Q_CLASSINFO("ClassId", "{6A7F2C10-3B4D-4E5F-8A9B-0C1D2E3F4A5C}")
    Q_CLASSINFO("InterfaceId", "{6A7F2C10-3B4D-4E5F-8A9B-0C1D2E3F4A5D}")
    Q_CLASSINFO("ProgId", "FqTest.Anderes")
};

namespace {

// The class table is one shared instance, so each test that needs the classes calls this itself
// and does not depend on the order of the tests. Registering a class again has to be harmless.
void registerTestClasses()
{
    com::ClassTable::instance().registerClass<Rechner>();
    com::ClassTable::instance().registerClass<Anderes>();
}

// Runs fn and returns a copy of the ComError it throws, so a test can check number, source and
// description in one expression. Exceptions of other types pass through and fail the test by
// themselves.
template <class Fn> ComError errorOf(Fn&& fn)
{
    try {
        fn();
    } catch (const ComError& e) {
        return e;
    }
    // ADD_FAILURE is used because the fatal macros return without a value and cannot stand in a
    // function that returns one. The error with number 0 then makes the caller's comparison fail
    // too.
    ADD_FAILURE() << "no ComError";
    return ComError(0, QString(), QString());
}

} // namespace

// A class can be found by ProgID or by class identifier, the latter with or without braces, and
// letter case does not matter in either.
TEST(ClassTable, CreatesByProgIdAndClassIdInAnyCase)
{
    registerTestClasses();
    const QStringList names{QStringLiteral("FqTest.Rechner"), QStringLiteral("fqtest.RECHNER"),
                            QStringLiteral("{6a7f2c10-3b4d-4e5f-8a9b-0c1d2e3f4a5b}"),
                            QStringLiteral("6A7F2C10-3B4D-4E5F-8A9B-0C1D2E3F4A5B")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        com::ObjectPtr obj = com::CreateObject(name);
        ASSERT_TRUE(obj);
        EXPECT_TRUE(qobject_cast<Rechner*>(obj.get()));
    }
    // This variant hands over sole ownership in a unique_ptr, where CreateObject returns a shared
    // pointer.
    std::unique_ptr<QObject> owned = com::CreateOwnedObject(QStringLiteral("FQTEST.ANDERES"));
    EXPECT_TRUE(qobject_cast<Anderes*>(owned.get()));
    // Parsing and printing again gives the normal form: upper case and in braces, whatever the
    // input looked like.
    EXPECT_EQ(com::guidText(com::parseGuid(QStringLiteral("{6a7f2c10-3b4d-4e5f-8a9b-0c1d2e3f4a5b}"))),
              QStringLiteral("{6A7F2C10-3B4D-4E5F-8A9B-0C1D2E3F4A5B}"));
}

// Every failed lookup gives the same number and text, and the source repeats the requested name as
// it was passed in, so the caller can see which class was wanted.
TEST(ClassTable, UnknownClassGivesError429)
{
    registerTestClasses();
    for (const QString& name : {QStringLiteral("FqTest.Fehlt"),
                                QStringLiteral("{00000000-0000-0000-0000-000000000001}"), QString()}) {
        const ComError e = errorOf([&] { com::CreateObject(name); });
        EXPECT_EQ(e.number(), 429);
        EXPECT_EQ(e.description(), QStringLiteral("ActiveX-Komponente kann kein Objekt erstellen"));
        EXPECT_EQ(e.source(), name);
    }
    // The class is known and can be created, but the object is no Rechner. That is a type
    // mismatch, 13, and not 429.
    EXPECT_EQ(errorOf([] { com::CreateObjectAs<Rechner>(QStringLiteral("FqTest.Anderes")); }).number(), 13);

    // Unregistering by ProgID must remove the entry for the class identifier too, which the next
    // creation shows. A second attempt finds nothing and returns false. The final registration
    // restores the shared table for the tests that follow.
    ASSERT_TRUE(com::ClassTable::instance().unregisterClass(QStringLiteral("fqtest.anderes")));
    EXPECT_EQ(
        errorOf([] { com::CreateObject(QStringLiteral("{6A7F2C10-3B4D-4E5F-8A9B-0C1D2E3F4A5C}")); }).number(),
        429);
    EXPECT_FALSE(com::ClassTable::instance().unregisterClass(QStringLiteral("FqTest.Anderes")));
    registerTestClasses();
}

// Two ways a factory can fail: an exception keeps its own number, here 5, while a null object is
// reported as 429 like an unknown class.
TEST(ClassTable, FailingCreationReachesTheCaller)
{
    auto& table = com::ClassTable::instance();
    const QString id = QStringLiteral("{11111111-2222-3333-4444-555555555555}");
    // The return type is written out because the body only throws; it would otherwise be deduced
    // as void and not fit a factory.
    table.registerClass(id, QStringLiteral("FqTest.Scheitert"), QStringLiteral("Scheitert"),
                        []() -> std::unique_ptr<QObject> {
                            throw ComError(5, QStringLiteral("Scheitert"), QStringLiteral("x"));
                        });
    EXPECT_EQ(errorOf([] { com::CreateObject(QStringLiteral("FqTest.Scheitert")); }).number(), 5);
    // Uses the same class identifier with another ProgID, so it takes the place of the entry above
    // instead of standing beside it.
    table.registerClass(id, QStringLiteral("FqTest.Leer"), QStringLiteral("Leer"),
                        [] { return std::unique_ptr<QObject>(); });
    EXPECT_EQ(errorOf([] { com::CreateObject(QStringLiteral("FqTest.Leer")); }).number(), 429);
    // The new registration replaced the old ProgID as well.
    EXPECT_FALSE(table.contains(QStringLiteral("FqTest.Scheitert")));
    // A text that is no GUID is refused at registration with error 5, before any object is asked
    // for.
    EXPECT_EQ(errorOf([&] {
                  table.registerClass(QStringLiteral("keine-guid"), QString(), QString(),
                                      [] { return std::unique_ptr<QObject>(new QObject); });
              }).number(),
              5);
    // Takes the test entry out of the shared table again, so that later tests do not meet it.
    table.unregisterClass(id);
}

// An interface identifier may be given as a second argument; the object is returned only if it
// answers to that interface.
TEST(ClassTable, ObjectsAnswerTheirOwnInterfaceAndIUnknownAndIDispatch)
{
    registerTestClasses();
    const QString own = QStringLiteral("{6A7F2C10-3B4D-4E5F-8A9B-0C1D2E3F4A5D}");
    // The text has 38 characters with its braces, so mid(1, 36) cuts out the bare GUID, here in
    // lower case as well.
    for (const QString& iid : {own, own.toLower().mid(1, 36), QString::fromLatin1(com::IID_IUnknown),
                               QString::fromLatin1(com::IID_IDispatch)}) {
        SCOPED_TRACE(iid.toStdString());
        EXPECT_TRUE(qobject_cast<Anderes*>(com::CreateObject(QStringLiteral("FqTest.Anderes"), iid).get()));
    }
    // The first row asks for the class identifier of Rechner, a well-formed GUID that is not an
    // interface of Anderes. The second shows that a malformed identifier gives the same error
    // instead of a separate one.
    struct {
        QString progId;
        QString iid;
    } refused[] = {
        {QStringLiteral("FqTest.Anderes"), QStringLiteral("{6A7F2C10-3B4D-4E5F-8A9B-0C1D2E3F4A5B}")},
        {QStringLiteral("FqTest.Anderes"), QStringLiteral("kein GUID")},
        {QStringLiteral("FqTest.Rechner"), own}, // a class without an interface of its own
    };
    for (const auto& r : refused) {
        const ComError e = errorOf([&] { com::CreateObject(r.progId, r.iid); });
        EXPECT_EQ(e.number(), com::hresult::NoInterface);
        EXPECT_EQ(e.source(), r.progId);
        EXPECT_EQ(e.description(), QStringLiteral("Schnittstelle nicht unterstützt"));
    }
}

// The QPointer only observes: it turns null when the object is destroyed and does not keep it
// alive. After a is reset, c still holds the object; leaving the inner block releases the last
// reference.
TEST(ClassTable, SharedObjectLivesWhileReferenced)
{
    registerTestClasses();
    QPointer<QObject> watch;
    {
        com::ObjectPtr a = com::CreateObject(QStringLiteral("FqTest.Rechner"));
        watch = a.get();
        std::shared_ptr<Rechner> b = com::CreateObjectAs<Rechner>(QStringLiteral("FqTest.Rechner"));
        com::ObjectPtr c = a;
        a.reset();
        EXPECT_FALSE(watch.isNull());
    }
    EXPECT_TRUE(watch.isNull());
}

// Name lookup ignores case, and a member without a DispId class info, such as Half, is still found
// by name although idOfName has no number for it.
TEST(Dispatch, NameInAnyCaseAndDispatchIdReachTheSameMember)
{
    Rechner r;
    Dispatch d(&r);
    EXPECT_EQ(d.call(QStringLiteral("Add"), {2, 3}), QVariant(5));
    EXPECT_EQ(d.call(QStringLiteral("aDD"), {2, 3}), QVariant(5));
    EXPECT_EQ(d.call(kAdd, {2, 3}), QVariant(5));
    EXPECT_EQ(d.idOfName(QStringLiteral("ADD")), kAdd);
    EXPECT_EQ(d.nameOfId(kSwap), QStringLiteral("Swap"));
    EXPECT_EQ(d.idOfName(QStringLiteral("Half")), std::nullopt);
    EXPECT_TRUE(d.hasMember(QStringLiteral("half")));
    // Dispatch identifier 0 is the default member.
    EXPECT_EQ(d.get(com::DispIdValue), QVariant(7));
}

// Reading and writing use the same identifier, so the kind of call, put or get, decides which
// accessor runs.
TEST(Dispatch, PropertyGetAndLetShareOneDispatchId)
{
    Rechner r;
    Dispatch d(&r);
    QSignalSpy changed(&r, &Rechner::NameChanged);
    d.put(kName, QStringLiteral("Haltung"));
    EXPECT_EQ(r.Name(), QStringLiteral("Haltung"));
    EXPECT_EQ(d.get(kName), QVariant(QStringLiteral("Haltung")));
    EXPECT_EQ(d.get(QStringLiteral("NAME")), QVariant(QStringLiteral("Haltung")));
    // The int 12 reaches setName as the text "12", and the signal carries the converted text as
    // well.
    d.put(QStringLiteral("name"), 12); // converted to the property's type
    EXPECT_EQ(r.Name(), QStringLiteral("12"));
    EXPECT_EQ(d.call(QStringLiteral("Name")), QVariant(QStringLiteral("12")))
        << "VB reads a property as obj.Name";
    // Events are signals.
    ASSERT_EQ(changed.count(), 2);
    // The first index selects the second emission, the next one its first argument.
    EXPECT_EQ(changed.at(1).at(0).toString(), QStringLiteral("12"));
}

// The argument lists are named variables because Dispatch writes the values of reference
// parameters back into them; a temporary list would lose them.
TEST(Dispatch, ByReferenceArgumentsComeBackChanged)
{
    Rechner r;
    Dispatch d(&r);
    QVariantList swap{QStringLiteral("links"), QStringLiteral("rechts")};
    EXPECT_EQ(d.call(kSwap, swap), QVariant(true));
    EXPECT_EQ(swap, (QVariantList{QStringLiteral("rechts"), QStringLiteral("links")}));

    QVariantList inc{5};
    // One element is passed for two parameters, so by takes its default 1 and the 5 becomes 6. The
    // list keeps its single element.
    d.call(QStringLiteral("Increment"), inc); // optional argument left out
    EXPECT_EQ(inc, QVariantList{6});
    // The text "5" is converted to the int 5, Increment adds 10, and the element comes back as the
    // int 15, not as text. The second element belongs to a by-value parameter and stays 10.
    QVariantList incBy{QStringLiteral("5"),
                       10}; // converted on the way in, the parameter's type on the way out
    d.call(QStringLiteral("increment"), incBy);
    EXPECT_EQ(incBy.at(0), QVariant(15));
    EXPECT_EQ(incBy.at(1), QVariant(10));

    QVariantList fill{QVariant(), false};
    d.call(QStringLiteral("Fill"), fill);
    EXPECT_EQ(fill, (QVariantList{42, true}));

    // By-value arguments stay as they were.
    QVariantList add{QStringLiteral("2"), 3};
    // The text "2" is converted for the call, giving 2 + 3 = 5, but the caller's element must
    // still be the text afterwards.
    EXPECT_EQ(d.call(QStringLiteral("Add"), add), QVariant(5));
    EXPECT_EQ(add.at(0), QVariant(QStringLiteral("2")));
}

// Error 438 means that there is no such member for this kind of access; 450 means that the member
// exists but the number of arguments does not fit.
TEST(Dispatch, UnknownMemberGivesError438)
{
    Rechner r;
    Dispatch d(&r);
    const QString text = QStringLiteral("Objekt unterstützt diese Eigenschaft oder Methode nicht");
    const ComError byName = errorOf([&] { d.call(QStringLiteral("Subtract"), {1, 2}); });
    EXPECT_EQ(byName.number(), 438);
    EXPECT_EQ(byName.description(), text);
    EXPECT_EQ(byName.source(), QStringLiteral("FqTest.Rechner"));
    // No class info declares 99, so an unknown identifier fails in the same way as an unknown
    // name.
    EXPECT_EQ(errorOf([&] { d.call(DispId(99), {}); }).number(), 438);
    EXPECT_EQ(errorOf([&] { d.put(QStringLiteral("Count"), 3); }).number(), 438) << "get-only property";
    // A method cannot be assigned to, even though the name is known.
    EXPECT_EQ(errorOf([&] { d.put(QStringLiteral("Add"), 3); }).number(), 438);
    EXPECT_EQ(errorOf([&] { d.call(QStringLiteral("deleteLater")); }).number(), 438)
        << "QObject's own members";
    // Signals are events of the object and must not be callable as methods from outside.
    EXPECT_EQ(errorOf([&] { d.call(QStringLiteral("NameChanged"), {QStringLiteral("x")}); }).number(), 438);
    // Add has no default arguments, so one value is too few; Count is a property and takes none.
    EXPECT_EQ(errorOf([&] { d.call(QStringLiteral("Add"), {1}); }).number(), 450);
    EXPECT_EQ(errorOf([&] { d.call(QStringLiteral("Count"), {1}); }).number(), 450);
}

// Errors raised inside a member keep their identity if they are ComErrors. Others become 440, and
// the original message survives in the description.
TEST(Dispatch, ErrorsOfTheMemberReachTheCaller)
{
    Rechner r;
    Dispatch d(&r);
    const ComError own = errorOf([&] { d.call(QStringLiteral("FailCom")); });
    EXPECT_EQ(own.number(), int32_t(0x80040201u));
    EXPECT_EQ(own.source(), QStringLiteral("FQ.TabUHaltung"));
    const ComError other = errorOf([&] { d.call(QStringLiteral("FailStd")); });
    EXPECT_EQ(other.number(), 440);
    EXPECT_TRUE(other.description().contains(QStringLiteral("Datei fehlt")));

    // The object is deleted while the Dispatch still refers to it. The call must notice this and
    // raise 424 instead of using the dangling pointer.
    auto* gone = new Rechner;
    Dispatch late(gone);
    delete gone;
    EXPECT_EQ(errorOf([&] { late.call(QStringLiteral("Add"), {1, 2}); }).number(), 424);
    EXPECT_EQ(errorOf([] { Dispatch none(static_cast<QObject*>(nullptr)); }).number(), 424);
}

// An object parameter accepts a plain pointer, a shared pointer, which is unwrapped, or Empty,
// which arrives as null. A number is no object and gives 13.
TEST(Dispatch, ObjectArguments)
{
    registerTestClasses();
    Rechner r;
    Dispatch d(&r);
    Anderes other;
    other.setObjectName(QStringLiteral("anderes"));
    EXPECT_EQ(d.call(QStringLiteral("Describe"), {QVariant::fromValue<QObject*>(&other)}),
              QVariant(QStringLiteral("anderes")));
    com::ObjectPtr shared = com::CreateObject(QStringLiteral("FqTest.Rechner"));
    shared->setObjectName(QStringLiteral("geteilt"));
    EXPECT_EQ(d.call(QStringLiteral("Describe"), {QVariant::fromValue(shared)}),
              QVariant(QStringLiteral("geteilt")));
    EXPECT_EQ(d.call(QStringLiteral("Describe"), {QVariant()}), QVariant(QStringLiteral("Nothing")));
    EXPECT_EQ(errorOf([&] { d.call(QStringLiteral("Describe"), {3}); }).number(), 13);
    // Kind takes a Variant, so here Empty stays Empty and is not turned into a null pointer.
    EXPECT_EQ(d.call(QStringLiteral("Kind"), {QVariant()}), QVariant(QStringLiteral("Empty")));
}

// Checks the conversion function directly, without an object in between, one table row for each
// rule.
TEST(Convert, FollowsVbRules)
{
    struct Case {
        const char* what;
        QVariant in;
        QMetaType target;
        QVariant expected; // invalid: an error is expected
        // Zero means that the conversion must succeed. The loop branches on this field and not on
        // expected, because the last row expects an invalid Variant without an error.
        int error = 0;
    };
    // In VB's terms int is Long, short is Integer and uchar is Byte, which sets the limits of the
    // overflow rows.
    const QMetaType Int = QMetaType::fromType<int>();
    const QMetaType Short = QMetaType::fromType<short>();
    const QMetaType Double = QMetaType::fromType<double>();
    const QMetaType Text = QMetaType::fromType<QString>();
    const QMetaType Bool = QMetaType::fromType<bool>();
    const QMetaType Byte = QMetaType::fromType<uchar>();
    // Texts follow German notation: in "1.234,5" the point groups and the comma separates
    // decimals. "1.500" is a full group and gives 1500, while "1.5" cannot be one and gives 1.5.
    // Halves round to the even neighbour: 2,5 to 2, 3.5 to 4, -2.5 to -2. &HFFFFFFFF fills all 32
    // bits and so is -1. Errors are 13 for unreadable text, 6 for values out of range, such as
    // 40000 above the Integer limit 32767, and 94 for Null or Empty where a value is needed.
    const Case cases[] = {
        {"German decimal", QStringLiteral("1,5"), Double, 1.5},
        {"German groups", QStringLiteral("1.234,5"), Double, 1234.5},
        {"groups without decimals", QStringLiteral("1.500"), Double, 1500.0},
        {"point where no group can be meant", QStringLiteral("1.5"), Double, 1.5},
        {"blanks around", QStringLiteral("  -12 "), Int, -12},
        {"exponent", QStringLiteral("1,5E3"), Double, 1500.0},
        {"hex", QStringLiteral("&H10"), Int, 16},
        {"hex all bits", QStringLiteral("&HFFFFFFFF"), Int, -1},
        {"octal", QStringLiteral("&O17"), Int, 15},
        {"half to even down", QStringLiteral("2,5"), Int, 2},
        {"half to even up", 3.5, Int, 4},
        {"negative half", -2.5, Int, -2},
        {"True is -1", true, Int, -1},
        {"Wahr text", QStringLiteral("Wahr"), Bool, true},
        {"Boolean word is no number", QStringLiteral("false"), Int, QVariant(), 13},
        {"number to Boolean", 0.0, Bool, false},
        {"number text to Boolean", QStringLiteral("-1"), Bool, true},
        {"no number", QStringLiteral("abc"), Int, QVariant(), 13},
        {"empty text", QString(), Double, QVariant(), 13},
        {"two commas", QStringLiteral("1,2,3"), Double, QVariant(), 13},
        {"overflow Long", QStringLiteral("3000000000"), Int, QVariant(), 6},
        {"overflow Integer", 40000, Short, QVariant(), 6},
        {"overflow Byte", -1, Byte, QVariant(), 6},
        {"Null to text", QVariant::fromValue(nullptr), Text, QVariant(), 94},
        {"Empty to number", QVariant(), Int, QVariant(), 94},
        {"double to text", 1.5, Text, QStringLiteral("1,5")},
        {"whole double to text", 3.0, Text, QStringLiteral("3")},
        {"small double to text", 0.00001, Text, QStringLiteral("1E-05")},
        {"Boolean to text", true, Text, QStringLiteral("Wahr")},
        {"Long to text", -42, Text, QStringLiteral("-42")},
        {"date to text", QDateTime(QDate(2024, 12, 31), QTime(0, 0)), Text, QStringLiteral("31.12.2024")},
        {"date and time to text", QDateTime(QDate(2024, 12, 31), QTime(13, 45, 10)), Text,
         QStringLiteral("31.12.2024 13:45:10")},
        {"German date text", QStringLiteral("31.12.2024"), QMetaType::fromType<QDate>(), QDate(2024, 12, 31)},
        {"two-digit year", QStringLiteral("1.2.29"), QMetaType::fromType<QDate>(), QDate(2029, 2, 1)},
        {"no date", QStringLiteral("31.02.2024"), QMetaType::fromType<QDate>(), QVariant(), 13},
        {"Variant passes unchanged", QVariant(), QMetaType::fromType<QVariant>(), QVariant()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.error) {
            EXPECT_EQ(errorOf([&] { com::convertArgument(c.in, c.target, QStringLiteral("Test")); }).number(),
                      c.error);
            continue;
        }
        const QVariant out = com::convertArgument(c.in, c.target);
        // The type is checked apart from the value because QVariant compares numbers across types,
        // so an int 2 would pass as a double 2.0. For the invalid Variant the expected type is the
        // empty QMetaType.
        EXPECT_EQ(out.metaType(), c.expected.isValid() ? c.target : QMetaType());
        EXPECT_EQ(out, c.expected) << out.toString().toStdString();
    }
    Rechner r;
    // The same rules apply to a late-bound call: "3,0" becomes 3.0 and half of it is 1.5.
    EXPECT_EQ(Dispatch(&r).call(QStringLiteral("Half"), {QStringLiteral("3,0")}), QVariant(1.5));
}

#include "ComTest.moc"
