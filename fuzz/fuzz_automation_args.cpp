// Fuzz target: the decoding of the arguments of automation calls. The input is read as a small
// program that builds D-Bus values of any shape (numbers, texts, object paths, variants, arrays,
// maps, structures, nested to some depth); they are sent to an object of this process on the
// session bus, which Qt marshals into a message and demarshals again, as it does for a call from
// another process, and the object decodes them as the automation server decodes the arguments of
// Invoke. Needs a session bus (the tests run under dbus-run-session); without one it ends with 77,
// which ctest counts as skipped.
#include "support/FuzzSupport.h"

#include "automation/Wire.h"

#include "com/ComError.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusSignature>
#include <QDBusVariant>
#include <QDBusVirtualObject>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr int kMaxDepth = 6;

// The bytes of the input, read from the front; zeros once they are used up.
class Program {
public:
    Program(const uint8_t* data, size_t size) : m_data(data), m_size(size) {}
    bool atEnd() const { return m_pos >= m_size; }
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    template <typename T> T value()
    {
        T v{};
        unsigned char raw[sizeof(T)] = {};
        for (unsigned char& c : raw)
            c = byte();
        std::memcpy(&v, raw, sizeof(T));
        return v;
    }
    QString text()
    {
        static const char* const kTexts[] = {"",         "null",       "date",      "datetime",
                                             "time",     "2006-10-01", "9999-99-99", "2013-02-28T23:59:58.123",
                                             "08:30:00.000", "24:00:00", "2024-03-31T02:30:00+02:00", "x"};
        const uint8_t n = byte();
        if (n < 128)
            return QString::fromLatin1(kTexts[n % (sizeof kTexts / sizeof *kTexts)]);
        QByteArray b;
        for (int i = 0, len = n % 40; i < len; ++i)
            b.append(char(byte()));
        return QString::fromUtf8(b);
    }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

QDBusVariant variantOf(Program& p, int depth);

// One value of any kind appended to a marshalling argument.
void append(QDBusArgument& arg, Program& p, int depth)
{
    const uint8_t op = depth >= kMaxDepth ? uint8_t(p.byte() % 8) : p.byte();
    switch (op % 16) {
    case 0:
        arg << p.value<int32_t>();
        break;
    case 1:
        arg << qlonglong(p.value<int64_t>());
        break;
    case 2:
        arg << p.value<double>();
        break;
    case 3:
        arg << bool(p.byte() & 1);
        break;
    case 4:
        arg << uchar(p.byte());
        break;
    case 5:
        arg << p.text();
        break;
    case 6: {
        static const char* const kPaths[] = {"/", "/Objects/1", "/Objects/2", "/Objects/99", "/ClassFactory"};
        arg << QDBusObjectPath(QLatin1String(kPaths[p.byte() % 5]));
        break;
    }
    case 7: {
        // only valid ones: Qt refuses another, and a refused value inside a variant breaks the
        // marshalling of the whole message on the sending side (no input reaches the decoding)
        static const char* const kSignatures[] = {"s", "av", "(ss)", "a{sv}", "i", "v"};
        arg << QDBusSignature(QLatin1String(kSignatures[p.byte() % 6]));
        break;
    }
    case 8:
        arg << variantOf(p, depth + 1);
        break;
    case 9: { // av
        arg.beginArray(QMetaType::fromType<QDBusVariant>());
        for (int i = 0, n = p.byte() % 6; i < n; ++i)
            arg << variantOf(p, depth + 1);
        arg.endArray();
        break;
    }
    case 10: { // a{sv}
        arg.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QDBusVariant>());
        for (int i = 0, n = p.byte() % 4; i < n; ++i) {
            arg.beginMapEntry();
            arg << p.text() << variantOf(p, depth + 1);
            arg.endMapEntry();
        }
        arg.endMap();
        break;
    }
    case 11: // (ss): Null, dates and times
        arg.beginStructure();
        arg << p.text() << p.text();
        arg.endStructure();
        break;
    case 12: { // a structure of anything
        arg.beginStructure();
        for (int i = 0, n = 1 + p.byte() % 3; i < n; ++i)
            append(arg, p, depth + 1);
        arg.endStructure();
        break;
    }
    case 13: {
        QStringList list;
        for (int i = 0, n = p.byte() % 4; i < n; ++i)
            list << p.text();
        arg << list;
        break;
    }
    case 14: {
        QByteArray bytes;
        for (int i = 0, n = p.byte() % 16; i < n; ++i)
            bytes.append(char(p.byte()));
        arg << bytes;
        break;
    }
    case 15: { // a{iv}: keys that are no texts
        arg.beginMap(QMetaType::fromType<int>(), QMetaType::fromType<QDBusVariant>());
        for (int i = 0, n = p.byte() % 3; i < n; ++i) {
            arg.beginMapEntry();
            arg << p.value<int32_t>() << variantOf(p, depth + 1);
            arg.endMapEntry();
        }
        arg.endMap();
        break;
    }
    }
}

// D-Bus limits a signature to 255 characters; libdbus does not refuse a longer one when it sends,
// it breaks the message (the bus never passes one on), so that the inputs stay below it.
constexpr int kMaxSignature = 255;

QDBusVariant variantOf(Program& p, int depth)
{
    QDBusArgument inner;
    append(inner, p, depth);
    if (inner.currentSignature().size() > kMaxSignature)
        return QDBusVariant(QVariant(0));
    return QDBusVariant(QVariant::fromValue(inner));
}

// Decodes what arrives as the automation server decodes the arguments of Invoke.
class Decoder : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return QString(); }
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        automation::wire::ObjectCodec codec;
        codec.fromPath = [](const QDBusObjectPath& path) -> QVariant {
            if (path.path() == QLatin1String("/Objects/1"))
                return QVariant(1);
            throw com::ComError(com::hresult::Fail, QStringLiteral("Fuzz"), QStringLiteral("unbekanntes Objekt"));
        };
        for (const QVariant& a : message.arguments()) {
            try {
                automation::wire::decodeList(a, codec, QStringLiteral("Fuzz"));
            } catch (const com::ComError&) {
                // refused, as the server refuses it
            }
            try {
                automation::wire::decode(a, codec, QStringLiteral("Fuzz"));
            } catch (const com::ComError&) {
            }
        }
        connection.send(message.createReply());
        return true;
    }
};

Decoder* g_decoder = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    fuzz::initEnvironment();
    automation::wire::registerTypes();
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        std::fprintf(stderr, "fuzz_automation_args: no session bus, skipped\n");
        std::exit(77);
    }
    g_decoder = new Decoder;
    if (!bus.registerVirtualObject(QStringLiteral("/Fuzz"), g_decoder)) {
        std::fprintf(stderr, "fuzz_automation_args: the object cannot be published\n");
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Program p(data, size);
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage call = QDBusMessage::createMethodCall(bus.baseService(), QStringLiteral("/Fuzz"),
                                                       QStringLiteral("de.zeph.FQ.Dispatch"), QStringLiteral("Invoke"));
    // Invoke(s member, u kind, av args) as a client sends it, then anything the input holds on.
    call << p.text() << uint(p.byte());
    QDBusArgument args;
    args.beginArray(QMetaType::fromType<QDBusVariant>());
    for (int i = 0, n = p.byte() % 5; i < n; ++i)
        args << variantOf(p, 1);
    args.endArray();
    call << QVariant::fromValue(args);
    qsizetype signature = 4; // "suav"
    while (!p.atEnd()) {
        QDBusArgument more;
        append(more, p, 1);
        signature += more.currentSignature().size();
        if (signature > kMaxSignature)
            break;
        call << QVariant::fromValue(more);
    }
    bus.call(call, QDBus::Block, 5000);
    return 0;
}
