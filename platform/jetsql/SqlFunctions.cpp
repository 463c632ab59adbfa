// The collation UNOCASE, the like() of the dialect and the SQL functions that translated statements
// call (jet_*), with the value semantics of the basic library.
#include "JetSql.h"

#include "CaseFold.h"
#include "LikeMatcher.h"

#include "basic/Basic.h"
#include "com/ComError.h"

#include <QDate>
#include <QVariant>

#include "SqliteApi.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

namespace jetsql {

namespace {

// ---- Values between SQLite and QVariant -------------------------------------------------------

QString textOf(sqlite3_value* v)
{
    const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
    return QString::fromUtf8(p ? p : "", sqlite3_value_bytes(v));
}

QVariant toVariant(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_INTEGER:
        return QVariant(qlonglong(sqlite3_value_int64(v)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return QVariant(textOf(v));
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char*>(sqlite3_value_blob(v)), sqlite3_value_bytes(v)));
    default:
        return QVariant();
    }
}

bool isNull(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_NULL;
}

bool isNumber(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

// The result text z of n UTF-8 bytes, followed by a NUL byte (z[n] == 0). A text without a NUL
// of its own is given to SQLite as terminated (length -1): the engine then keeps it with its
// terminator, and whoever reads it as a text later (the statement's caller, an enclosing function)
// reads it as it is, where a text given by its length alone is copied to add one at every read.
// xDel as in sqlite3_result_text (SQLITE_TRANSIENT, or the function that frees z).
void resultTerminated(sqlite3_context* ctx, const char* z, size_t n, void (*xDel)(void*))
{
    if (n < size_t(std::numeric_limits<int>::max()) && !std::memchr(z, 0, n))
        sqlite3_result_text(ctx, z, -1, xDel);
    else
        sqlite3_result_text64(ctx, z, sqlite3_uint64(n), xDel, SQLITE_UTF8);
}

void resultText(sqlite3_context* ctx, const QString& s)
{
    const QByteArray utf8 = s.toUtf8(); // (a QByteArray ends in a NUL byte)
    resultTerminated(ctx, utf8.constData(), size_t(utf8.size()), SQLITE_TRANSIENT);
}

// A whole number as its digits.
void resultWhole(sqlite3_context* ctx, sqlite3_int64 x)
{
    char digits[24];
    char* const end = std::to_chars(digits, digits + sizeof digits - 1, x).ptr;
    *end = 0;
    resultTerminated(ctx, digits, size_t(end - digits), SQLITE_TRANSIENT);
}

// Thrown by a function whose text would be longer than SQLite takes on the connection
// (SQLITE_LIMIT_LENGTH), before the text is built.
struct TooLong {};

// Refuses a text of at least `characters` characters (each one byte or more) that SQLite would
// refuse anyway.
void requireLength(sqlite3_context* ctx, qint64 characters)
{
    if (characters > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1))
        throw TooLong{};
}

void resultDate(sqlite3_context* ctx, const QDateTime& d)
{
    resultText(ctx, dateTimeToText(d));
}

// A number that is not whole by its nature (a sum of doubles, a difference) is a double.
void resultNumber(sqlite3_context* ctx, double x)
{
    sqlite3_result_double(ctx, x);
}

[[noreturn]] void vbError(int32_t number)
{
    QString description;
    switch (number) {
    case com::vberr::InvalidCall:
        description = QStringLiteral("Unzulässiger Prozeduraufruf oder unzulässiges Argument");
        break;
    case com::vberr::Overflow:
        description = QStringLiteral("Überlauf");
        break;
    case 11:
        description = QStringLiteral("Division durch Null");
        break;
    case com::vberr::TypeMismatch:
        description = QStringLiteral("Typen unverträglich");
        break;
    case com::vberr::InvalidUseOfNull:
        description = QStringLiteral("Unzulässige Verwendung von Null");
        break;
    default:
        break;
    }
    throw com::ComError(number, QStringLiteral("jetsql"), description);
}

// Runs a function body; errors of the value semantics become SQL errors named after the function.
template <class F> void guarded(sqlite3_context* ctx, const char* name, F&& body)
{
    try {
        body();
    } catch (const TooLong&) {
        const QByteArray msg = QByteArray(name) + ": " + sqlite3_errstr(SQLITE_TOOBIG);
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
        sqlite3_result_error_code(ctx, SQLITE_TOOBIG);
    } catch (const com::ComError& e) {
        const QByteArray msg = (QLatin1String(name) + QStringLiteral(": ") + e.description() +
                                QStringLiteral(" (%1)").arg(e.number()))
                                   .toUtf8();
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
    } catch (const std::exception& e) {
        const QByteArray msg =
            (QLatin1String(name) + QStringLiteral(": ") + QString::fromUtf8(e.what())).toUtf8();
        sqlite3_result_error(ctx, msg.constData(), int(msg.size()));
    }
}

// A date from a stored value: the storage text, another date text, or a VB date number.
std::optional<QDateTime> dateOf(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_TEXT: {
        const QString t = textOf(v);
        if (auto d = textToDateTime(t))
            return d;
        return basic::CDate(QVariant(t));
    }
    default:
        return basic::CDate(toVariant(v));
    }
}

// The text that joining gives a value: numbers as CStr writes them.
QString joinText(sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL:
        return QString();
    case SQLITE_INTEGER:
        return QString::number(sqlite3_value_int64(v));
    case SQLITE_FLOAT:
        return basic::CStr(QVariant(sqlite3_value_double(v)));
    default:
        return textOf(v);
    }
}

double numberOf(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return double(sqlite3_value_int64(v));
    if (sqlite3_value_type(v) == SQLITE_FLOAT)
        return sqlite3_value_double(v);
    return basic::CDbl(toVariant(v));
}

// VB rounds the operands of \, Mod, And and Or to whole numbers (half to even).
qint64 wholeOf(double x)
{
    const double r = std::nearbyint(x); // the default rounding mode is half to even
    if (!std::isfinite(r) || std::fabs(r) > 9.2e18)
        vbError(com::vberr::Overflow);
    return qint64(r);
}

qint64 wholeOf(sqlite3_value* v)
{
    if (sqlite3_value_type(v) == SQLITE_INTEGER)
        return sqlite3_value_int64(v);
    return wholeOf(numberOf(v));
}

qint64 wholeOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::LongLong)
        return v.toLongLong();
    return wholeOf(v.typeId() == QMetaType::Double ? v.toDouble() : basic::CDbl(v));
}

int intArg(sqlite3_value* v)
{
    return basic::CLng(toVariant(v));
}

// ---- Operators ---------------------------------------------------------------------------------

void fnAmp(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, "&", [&] {
        bool allNull = true;
        QString out;
        for (int i = 0; i < argc; ++i) {
            if (isNull(argv[i]))
                continue;
            allNull = false;
            out += joinText(argv[i]);
            requireLength(ctx, out.size());
        }
        if (allNull)
            sqlite3_result_null(ctx);
        else
            resultText(ctx, out);
    });
}

// a || b || c ... in one call: the texts of the arguments (numbers in the text form SQLite gives
// them) joined byte for byte, Null when one of them is Null; built in one buffer instead of one
// text per operator.
void fnJoin(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    sqlite3_int64 total = 0;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        // the text form first, its length after it (the length of a number's text is known only
        // once the text is made)
        if (!sqlite3_value_text(argv[i])) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        total += sqlite3_value_bytes(argv[i]);
    }
    if (total > sqlite3_limit(sqlite3_context_db_handle(ctx), SQLITE_LIMIT_LENGTH, -1)) {
        sqlite3_result_error_toobig(ctx);
        return;
    }
    // a short text (a name) is built on the stack and copied by the engine into the buffer its
    // result keeps from row to row; a long one is handed over
    char local[512];
    const bool onStack = total < sqlite3_int64(sizeof local);
    char* out = onStack ? local : static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(total) + 1));
    if (!out) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    char* at = out;
    for (int i = 0; i < argc; ++i) {
        const int n = sqlite3_value_bytes(argv[i]);
        if (n > 0)
            std::memcpy(at, sqlite3_value_text(argv[i]), size_t(n));
        at += n;
    }
    *at = 0;
    resultTerminated(ctx, out, size_t(total), onStack ? SQLITE_TRANSIENT : sqlite3_free);
}

void fnDateText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "CStr", [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT) {
            if (auto d = textToDateTime(textOf(argv[0]))) {
                resultText(ctx, basic::CStr(QVariant(*d)));
                return;
            }
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
        resultText(ctx, basic::CStr(QVariant(*dateOf(argv[0]))));
    });
}

int flagsOf(int argc, sqlite3_value** argv)
{
    return argc > 2 ? sqlite3_value_int(argv[2]) : 0;
}

// The text a value gives when '+' joins it: numbers as CStr writes them.
QString joinTextOf(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::LongLong:
        return QString::number(v.toLongLong());
    case QMetaType::Double:
        return basic::CStr(v);
    case QMetaType::QByteArray:
        return QString::fromUtf8(v.toByteArray());
    default:
        return v.toString();
    }
}

bool isNumberVariant(const QVariant& v)
{
    return v.typeId() == QMetaType::LongLong || v.typeId() == QMetaType::Double;
}

// a + b where neither is a date: Null when one is Null; numbers add; two texts are joined; a
// number and a text add when the text reads as a number (in the regional form, "1,5"), otherwise
// they are a type mismatch.
QVariant plusOf(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return QVariant();
    const bool numberA = isNumberVariant(a);
    const bool numberB = isNumberVariant(b);
    if (numberA && numberB) {
        if (a.typeId() == QMetaType::LongLong && b.typeId() == QMetaType::LongLong) {
            qint64 r;
            if (!__builtin_add_overflow(a.toLongLong(), b.toLongLong(), &r))
                return QVariant(qlonglong(r));
        }
        return QVariant(a.toDouble() + b.toDouble());
    }
    if (!numberA && !numberB)
        return QVariant(joinTextOf(a) + joinTextOf(b));
    const QVariant& number = numberA ? a : b;
    const QVariant& text = numberA ? b : a;
    if (text.typeId() != QMetaType::QString || !basic::IsNumeric(text))
        vbError(com::vberr::TypeMismatch);
    return QVariant(number.toDouble() + basic::CDbl(text));
}

void resultVariant(sqlite3_context* ctx, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_result_null(ctx);
        break;
    case QMetaType::LongLong:
        sqlite3_result_int64(ctx, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_result_double(ctx, v.toDouble());
        break;
    default:
        resultText(ctx, joinTextOf(v));
        break;
    }
}

void fnPlus(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, "+", [&] {
        sqlite3_value* a = argv[0];
        sqlite3_value* b = argv[1];
        if (isNull(a) || isNull(b)) {
            sqlite3_result_null(ctx);
            return;
        }
        const int flags = flagsOf(argc, argv);
        if (flags) {
            const bool da = flags & 1;
            const bool db = flags & 2;
            if ((da && !db && isNumber(b)) || (db && !da && isNumber(a)) || (da && db)) {
                const double x = (da ? basic::DateToDouble(*dateOf(a)) : numberOf(a)) +
                                 (db ? basic::DateToDouble(*dateOf(b)) : numberOf(b));
                resultDate(ctx, basic::DoubleToDate(x));
                return;
            }
            // A date joined with a text: the date as CStr writes it.
            const QString ta = da ? basic::CStr(QVariant(*dateOf(a))) : joinText(a);
            const QString tb = db ? basic::CStr(QVariant(*dateOf(b))) : joinText(b);
            resultText(ctx, ta + tb);
            return;
        }
        resultVariant(ctx, plusOf(toVariant(a), toVariant(b)));
    });
}

// ---- Long chains -------------------------------------------------------------------------------
// A function that folds its arguments from left to right takes at most 127 of them; a longer chain
// gets its operands in packs: jet_pack(x, y, ...) is a blob that holds the values in order (a pack
// among them is taken apart), which the folding functions unpack in place.

const char kPackMagic[] = "\x01fq-pack\x02";
constexpr int kPackMagicSize = int(sizeof(kPackMagic) - 1);

bool isPack(sqlite3_value* v)
{
    return sqlite3_value_type(v) == SQLITE_BLOB && sqlite3_value_bytes(v) >= kPackMagicSize &&
           memcmp(sqlite3_value_blob(v), kPackMagic, kPackMagicSize) == 0;
}

void appendPacked(QByteArray& out, sqlite3_value* v)
{
    const int type = sqlite3_value_type(v);
    out += char(type);
    switch (type) {
    case SQLITE_INTEGER: {
        const qint64 x = sqlite3_value_int64(v);
        out.append(reinterpret_cast<const char*>(&x), sizeof x);
        break;
    }
    case SQLITE_FLOAT: {
        const double x = sqlite3_value_double(v);
        out.append(reinterpret_cast<const char*>(&x), sizeof x);
        break;
    }
    case SQLITE_TEXT:
    case SQLITE_BLOB: {
        const void* p =
            type == SQLITE_TEXT ? static_cast<const void*>(sqlite3_value_text(v)) : sqlite3_value_blob(v);
        const qint32 n = sqlite3_value_bytes(v);
        out.append(reinterpret_cast<const char*>(&n), sizeof n);
        out.append(static_cast<const char*>(p), n);
        break;
    }
    default:
        break;
    }
}

// Calls f with each operand, packs taken apart, in order.
template <class F> void forEachOperand(int argc, sqlite3_value** argv, F&& f)
{
    for (int i = 0; i < argc; ++i) {
        if (!isPack(argv[i])) {
            f(toVariant(argv[i]));
            continue;
        }
        const char* p = static_cast<const char*>(sqlite3_value_blob(argv[i])) + kPackMagicSize;
        const char* end = p + (sqlite3_value_bytes(argv[i]) - kPackMagicSize);
        while (p < end) {
            const int type = *p++;
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT) {
                qint64 bits;
                memcpy(&bits, p, sizeof bits);
                p += sizeof bits;
                double x;
                memcpy(&x, &bits, sizeof x);
                f(type == SQLITE_INTEGER ? QVariant(qlonglong(bits)) : QVariant(x));
            } else if (type == SQLITE_TEXT || type == SQLITE_BLOB) {
                qint32 n;
                memcpy(&n, p, sizeof n);
                p += sizeof n;
                f(type == SQLITE_TEXT ? QVariant(QString::fromUtf8(p, n)) : QVariant(QByteArray(p, n)));
                p += n;
            } else {
                f(QVariant());
            }
        }
    }
}

void fnPack(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    QByteArray out(kPackMagic, kPackMagicSize);
    for (int i = 0; i < argc; ++i) {
        if (isPack(argv[i]))
            out.append(static_cast<const char*>(sqlite3_value_blob(argv[i])) + kPackMagicSize,
                       sqlite3_value_bytes(argv[i]) - kPackMagicSize);
        else
            appendPacked(out, argv[i]);
    }
    sqlite3_result_blob(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// Folds the operands from left to right with op.
template <class Op>
void foldOperands(sqlite3_context* ctx, const char* name, int argc, sqlite3_value** argv, Op&& op)
{
    guarded(ctx, name, [&] {
        QVariant acc;
        bool first = true;
        forEachOperand(argc, argv, [&](const QVariant& v) {
            acc = first ? v : op(acc, v);
            first = false;
        });
        resultVariant(ctx, acc);
    });
}

// a + b + c ...: summed from left to right as '+' sums two (a long chain of '+').
void fnPlusChain(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    foldOperands(ctx, "+", argc, argv, plusOf);
}

// And and Or of numbers are bitwise; with Null, as VB has them: False And Null is False and
// True Or Null is True (every bit is known), otherwise Null.
QVariant andOf(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() && !b.isValid())
        return QVariant();
    if (!a.isValid() || !b.isValid())
        return wholeOf(a.isValid() ? a : b) == 0 ? QVariant(qlonglong(0)) : QVariant();
    return QVariant(qlonglong(wholeOf(a) & wholeOf(b)));
}

QVariant orOf(const QVariant& a, const QVariant& b)
{
    if (!a.isValid() && !b.isValid())
        return QVariant();
    if (!a.isValid() || !b.isValid())
        return wholeOf(a.isValid() ? a : b) == -1 ? QVariant(qlonglong(-1)) : QVariant();
    return QVariant(qlonglong(wholeOf(a) | wholeOf(b)));
}

// And and Or of numbers, from left to right.
void fnAnd(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    foldOperands(ctx, "And", argc, argv, andOf);
}

void fnOr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    foldOperands(ctx, "Or", argc, argv, orOf);
}

void fnMinus(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, "-", [&] {
        sqlite3_value* a = argv[0];
        sqlite3_value* b = argv[1];
        if (isNull(a) || isNull(b)) {
            sqlite3_result_null(ctx);
            return;
        }
        int flags = flagsOf(argc, argv);
        // Texts that are stored dates count as dates.
        if (!(flags & 1) && sqlite3_value_type(a) == SQLITE_TEXT && textToDateTime(textOf(a)))
            flags |= 1;
        if (!(flags & 2) && sqlite3_value_type(b) == SQLITE_TEXT && textToDateTime(textOf(b)))
            flags |= 2;
        if (flags) {
            const double x = (flags & 1 ? basic::DateToDouble(*dateOf(a)) : numberOf(a)) -
                             (flags & 2 ? basic::DateToDouble(*dateOf(b)) : numberOf(b));
            if (flags == 1)
                resultDate(ctx, basic::DoubleToDate(x));
            else
                sqlite3_result_double(ctx, x);
            return;
        }
        if (sqlite3_value_type(a) == SQLITE_INTEGER && sqlite3_value_type(b) == SQLITE_INTEGER) {
            qint64 r;
            if (!__builtin_sub_overflow(sqlite3_value_int64(a), sqlite3_value_int64(b), &r)) {
                sqlite3_result_int64(ctx, r);
                return;
            }
        }
        resultNumber(ctx, numberOf(a) - numberOf(b));
    });
}

void fnDiv(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "/", [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const double a = numberOf(argv[0]);
        const double b = numberOf(argv[1]);
        if (b == 0.0)
            vbError(11);
        sqlite3_result_double(ctx, a / b);
    });
}

void fnIntDiv(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "\\", [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const qint64 a = wholeOf(argv[0]);
        const qint64 b = wholeOf(argv[1]);
        if (b == 0)
            vbError(11);
        sqlite3_result_int64(ctx, a / b);
    });
}

void fnMod(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "Mod", [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const qint64 a = wholeOf(argv[0]);
        const qint64 b = wholeOf(argv[1]);
        if (b == 0)
            vbError(11);
        sqlite3_result_int64(ctx, a % b);
    });
}

void fnPow(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "^", [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const double r = std::pow(numberOf(argv[0]), numberOf(argv[1]));
        if (std::isnan(r))
            vbError(com::vberr::InvalidCall);
        if (std::isinf(r))
            vbError(com::vberr::Overflow);
        sqlite3_result_double(ctx, r);
    });
}

// ---- Conversions -------------------------------------------------------------------------------

void fnCStr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, "CStr", [&] {
        sqlite3_value* v = argv[0];
        if (argc > 1 && sqlite3_value_int(argv[1]) && !isNull(v)) {
            resultText(ctx, basic::CStr(QVariant(*dateOf(v))));
            return;
        }
        // Whole numbers (also a whole REAL short of 15 digits, which CStr writes without decimals
        // and exponent) are written straight from their digits.
        const int type = sqlite3_value_type(v);
        if (type == SQLITE_INTEGER) {
            resultWhole(ctx, sqlite3_value_int64(v));
            return;
        }
        if (type == SQLITE_FLOAT) {
            const double d = sqlite3_value_double(v);
            if (std::abs(d) < 1e15 && std::trunc(d) == d) {
                resultWhole(ctx, static_cast<sqlite3_int64>(d));
                return;
            }
            // the text of CStr written straight into the result, without a QString
            char text[basic::kNumberChars + 1];
            const int n = basic::CStrUtf8(d, text);
            text[n] = 0;
            resultTerminated(ctx, text, size_t(n), SQLITE_TRANSIENT);
            return;
        }
        resultText(ctx, basic::CStr(toVariant(v)));
    });
}

void fnFormat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, "Format", [&] {
        QVariant v = toVariant(argv[0]);
        if (argc > 2 && sqlite3_value_int(argv[2]) && !isNull(argv[0]))
            v = QVariant(*dateOf(argv[0]));
        else if (v.typeId() == QMetaType::QString)
            if (auto d = textToDateTime(v.toString()))
                v = QVariant(*d); // a stored date-time
        const QString picture = argc > 1 && !isNull(argv[1]) ? textOf(argv[1]) : QString();
        resultText(ctx, basic::Format(v, picture));
    });
}

void fnCLng(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "CLng", [&] { sqlite3_result_int64(ctx, basic::CLng(toVariant(argv[0]))); });
}

void fnCInt(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "CInt", [&] { sqlite3_result_int64(ctx, basic::CInt(toVariant(argv[0]))); });
}

void fnCByte(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "CByte", [&] {
        const int32_t x = basic::CLng(toVariant(argv[0]));
        if (x < 0 || x > 255)
            vbError(com::vberr::Overflow);
        sqlite3_result_int64(ctx, x);
    });
}

void fnCDbl(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "CDbl", [&] {
        if (isNull(argv[0]))
            vbError(com::vberr::InvalidUseOfNull);
        sqlite3_result_double(ctx, numberOf(argv[0]));
    });
}

void fnCSng(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "CSng", [&] {
        if (isNull(argv[0]))
            vbError(com::vberr::InvalidUseOfNull);
        const double x = numberOf(argv[0]);
        if (std::fabs(x) > double(std::numeric_limits<float>::max()))
            vbError(com::vberr::Overflow);
        sqlite3_result_double(ctx, double(float(x)));
    });
}

void fnCCur(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "CCur", [&] {
        if (isNull(argv[0]))
            vbError(com::vberr::InvalidUseOfNull);
        sqlite3_result_double(ctx, basic::Round(numberOf(argv[0]), 4));
    });
}

void fnCBool(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "CBool", [&] { sqlite3_result_int(ctx, basic::CBool(toVariant(argv[0])) ? -1 : 0); });
}

void fnCDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "CDate", [&] {
        if (isNull(argv[0]))
            vbError(com::vberr::InvalidUseOfNull);
        resultDate(ctx, *dateOf(argv[0]));
    });
}

// A value assigned to a DATETIME column (second argument: the column's name, for the message):
// Null stays Null, anything else becomes a date as CDate reads it, or is the type mismatch.
void fnToDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The column's name is only read for the message of a failure: taken as SQLite holds it, it
    // costs no conversion per value.
    const auto* column = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    guarded(ctx, column ? column : "", [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        if (sqlite3_value_type(argv[0]) == SQLITE_BLOB)
            vbError(com::vberr::TypeMismatch);
        resultDate(ctx, *dateOf(argv[0]));
    });
}

// A value assigned to a BOOLEAN column: Null stays Null; a number is True (-1) unless it is 0; a
// text "Wahr", "True", "Ja" or "Falsch", "False", "Nein" or a number text, as the data layer reads
// texts for such a column; anything else is the type mismatch.
void fnToBool(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The column's name is only read for the message of a failure: taken as SQLite holds it, it
    // costs no conversion per value.
    const auto* column = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    guarded(ctx, column ? column : "", [&] {
        sqlite3_value* v = argv[0];
        if (isNull(v)) {
            sqlite3_result_null(ctx);
            return;
        }
        if (isNumber(v)) {
            sqlite3_result_int(ctx, numberOf(v) != 0 ? -1 : 0);
            return;
        }
        if (sqlite3_value_type(v) != SQLITE_TEXT)
            vbError(com::vberr::TypeMismatch);
        const QString t = textOf(v).trimmed();
        for (const char* yes : {"Wahr", "True", "Ja"})
            if (t.compare(QLatin1String(yes), Qt::CaseInsensitive) == 0) {
                sqlite3_result_int(ctx, -1);
                return;
            }
        for (const char* no : {"Falsch", "False", "Nein"})
            if (t.compare(QLatin1String(no), Qt::CaseInsensitive) == 0) {
                sqlite3_result_int(ctx, 0);
                return;
            }
        if (!basic::IsNumeric(QVariant(t)))
            vbError(com::vberr::TypeMismatch);
        sqlite3_result_int(ctx, basic::CDbl(QVariant(t)) != 0 ? -1 : 0);
    });
}

// The characters of UTF-8 bytes as the data layer counts a text it refuses for a column: code
// points, as XML Schema counts them (basic::CharCount), so that a character beyond the basic plane
// is one, though a QString holds it in two halves.
qint64 characterCount(const unsigned char* s, qint64 n)
{
    qint64 characters = 0;
    for (qint64 i = 0; i < n; ++i)
        if ((s[i] & 0xC0) != 0x80) // each character has one byte that does not continue another
            ++characters;
    return characters;
}

// A value assigned to a text column of a size (second argument: the column's name, third: its
// size): the value itself when its text fits, else Jet's error of a field too small. A number is
// measured by the text the column's affinity makes of it.
void fnToText(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // The column's name is only read for the message of a failure: taken as SQLite holds it, it
    // costs no conversion per value.
    const auto* column = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    guarded(ctx, column ? column : "", [&] {
        sqlite3_value* v = argv[0];
        const sqlite3_int64 size = sqlite3_value_int64(argv[2]);
        qint64 length = 0;
        switch (sqlite3_value_type(v)) {
        case SQLITE_NULL:
            break;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: {
            // the text SQLite makes of the number, from a copy (the value itself keeps its type)
            sqlite3_value* copy = sqlite3_value_dup(v);
            if (!copy)
                throw std::bad_alloc();
            sqlite3_value_text(copy);
            length = sqlite3_value_bytes(copy);
            sqlite3_value_free(copy);
            break;
        }
        case SQLITE_TEXT: {
            // a text of no more bytes than the size fits (a character takes at least one byte)
            const qint64 bytes = sqlite3_value_bytes(v);
            length = size > 0 && bytes > size ? characterCount(sqlite3_value_text(v), bytes) : bytes;
            break;
        }
        default:
            length = characterCount(static_cast<const unsigned char*>(sqlite3_value_blob(v)),
                                    sqlite3_value_bytes(v));
            break;
        }
        if (size > 0 && length > size)
            throw com::ComError(
                3163, QStringLiteral("jetsql"),
                QStringLiteral("Das Feld ist zu klein für die Datenmenge, die Sie hinzufügen wollten"));
        sqlite3_result_value(ctx, v);
    });
}

void fnVal(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "Val", [&] {
        sqlite3_value* v = argv[0];
        if (isNull(v))
            vbError(com::vberr::InvalidUseOfNull);
        if (sqlite3_value_type(v) == SQLITE_INTEGER) {
            sqlite3_result_int64(ctx, sqlite3_value_int64(v));
            return;
        }
        if (sqlite3_value_type(v) == SQLITE_FLOAT) {
            sqlite3_result_double(ctx, sqlite3_value_double(v));
            return;
        }
        sqlite3_result_double(ctx, basic::Val(textOf(v)));
    });
}

void fnIsNumeric(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "IsNumeric", [&] {
        sqlite3_result_int(ctx, !isNull(argv[0]) && basic::IsNumeric(toVariant(argv[0])) ? -1 : 0);
    });
}

void fnIsDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "IsDate", [&] {
        bool is = false;
        if (sqlite3_value_type(argv[0]) == SQLITE_TEXT)
            is = textToDateTime(textOf(argv[0])).has_value() || basic::IsDate(toVariant(argv[0]));
        sqlite3_result_int(ctx, is ? -1 : 0);
    });
}

// ---- Texts -------------------------------------------------------------------------------------

// Text functions give Null for Null, as VB's do.
template <class F> void textFunction(sqlite3_context* ctx, const char* name, sqlite3_value* v, F&& f)
{
    guarded(ctx, name, [&] {
        if (isNull(v)) {
            sqlite3_result_null(ctx);
            return;
        }
        f(joinText(v));
    });
}

void fnMid(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    textFunction(ctx, "Mid", argv[0], [&](const QString& s) {
        const int start = intArg(argv[1]);
        if (argc > 2 && !isNull(argv[2])) {
            const int length = intArg(argv[2]);
            resultText(ctx, basic::Mid(s, start, length));
        } else {
            resultText(ctx, basic::Mid(s, start));
        }
    });
}

void fnLeft(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    textFunction(ctx, "Left", argv[0],
                 [&](const QString& s) { resultText(ctx, basic::Left(s, intArg(argv[1]))); });
}

void fnRight(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    textFunction(ctx, "Right", argv[0],
                 [&](const QString& s) { resultText(ctx, basic::Right(s, intArg(argv[1]))); });
}

void fnLen(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    textFunction(ctx, "Len", argv[0], [&](const QString& s) { sqlite3_result_int64(ctx, s.size()); });
}

void fnTrim(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    textFunction(ctx, "Trim", argv[0], [&](const QString& s) { resultText(ctx, basic::Trim(s)); });
}

void fnLTrim(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    textFunction(ctx, "LTrim", argv[0], [&](const QString& s) { resultText(ctx, basic::LTrim(s)); });
}

void fnRTrim(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    textFunction(ctx, "RTrim", argv[0], [&](const QString& s) { resultText(ctx, basic::RTrim(s)); });
}

void fnUCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    textFunction(ctx, "UCase", argv[0], [&](const QString& s) { resultText(ctx, basic::UCase(s)); });
}

void fnLCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    textFunction(ctx, "LCase", argv[0], [&](const QString& s) { resultText(ctx, basic::LCase(s)); });
}

void fnInStr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, "InStr", [&] {
        // InStr(s1, s2) or InStr(start, s1, s2[, compare]); compare 0 is binary, else text (the
        // default in queries, where texts compare without regard to case).
        int start = 1;
        int i = 0;
        if (argc >= 3) {
            if (isNull(argv[0]))
                vbError(com::vberr::InvalidUseOfNull);
            start = intArg(argv[0]);
            i = 1;
        }
        if (isNull(argv[i]) || isNull(argv[i + 1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const bool text = argc < 4 || isNull(argv[3]) || intArg(argv[3]) != 0;
        sqlite3_result_int64(ctx, basic::InStr(start, joinText(argv[i]), joinText(argv[i + 1]), text));
    });
}

void fnChr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "Chr", [&] {
        if (isNull(argv[0]))
            vbError(com::vberr::InvalidUseOfNull);
        resultText(ctx, basic::Chr(intArg(argv[0])));
    });
}

void fnAsc(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "Asc", [&] {
        if (isNull(argv[0]))
            vbError(com::vberr::InvalidUseOfNull);
        sqlite3_result_int64(ctx, basic::Asc(joinText(argv[0])));
    });
}

void fnSpace(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "Space", [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        const int n = intArg(argv[0]);
        if (n < 0)
            vbError(com::vberr::InvalidCall);
        requireLength(ctx, n);
        const QByteArray blanks(n, ' ');
        resultTerminated(ctx, blanks.constData(), size_t(n), SQLITE_TRANSIENT);
    });
}

// String(n, c): n times the first character of c, or of the character code c.
void fnString(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "String", [&] {
        if (isNull(argv[0]))
            vbError(com::vberr::InvalidUseOfNull);
        if (isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const int n = intArg(argv[0]);
        if (n < 0)
            vbError(com::vberr::InvalidCall);
        QString c = isNumber(argv[1]) ? basic::Chr(intArg(argv[1])) : textOf(argv[1]);
        if (c.isEmpty())
            vbError(com::vberr::InvalidCall);
        c.truncate(c.front().isHighSurrogate() && c.size() > 1 ? 2 : 1);
        requireLength(ctx, qint64(n) * c.size());
        resultText(ctx, c.repeated(n));
    });
}

// The comparison of the text functions: without regard to case unless the argument is 0 (binary),
// as InStr has it in the dialect.
Qt::CaseSensitivity comparisonArg(int argc, sqlite3_value** argv, int index)
{
    if (argc <= index || isNull(argv[index]))
        return Qt::CaseInsensitive;
    const int compare = intArg(argv[index]);
    if (compare < -1 || compare > 2)
        vbError(com::vberr::InvalidCall);
    return compare == 0 ? Qt::CaseSensitive : Qt::CaseInsensitive;
}

// Replace(text, find, with[, start[, count[, compare]]]): the text from start on, with count
// occurrences of find (all for -1) replaced.
void fnReplace(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, "Replace", [&] {
        if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString text = joinText(argv[0]);
        const QString find = joinText(argv[1]);
        const QString with = joinText(argv[2]);
        const int start = argc > 3 && !isNull(argv[3]) ? intArg(argv[3]) : 1;
        const int count = argc > 4 && !isNull(argv[4]) ? intArg(argv[4]) : -1;
        const Qt::CaseSensitivity cs = comparisonArg(argc, argv, 5);
        if (start < 1 || count < -1)
            vbError(com::vberr::InvalidCall);
        if (start > text.size()) {
            resultText(ctx, QString());
            return;
        }
        QString out;
        qsizetype at = start - 1;
        int replaced = 0;
        while (!find.isEmpty() && (count < 0 || replaced < count)) {
            const qsizetype next = text.indexOf(find, at, cs);
            if (next < 0)
                break;
            out += QStringView(text).mid(at, next - at);
            out += with;
            requireLength(ctx, out.size());
            at = next + find.size();
            ++replaced;
        }
        out += QStringView(text).mid(at);
        requireLength(ctx, out.size());
        resultText(ctx, out);
    });
}

// StrComp(a, b[, compare]): -1, 0 or 1.
void fnStrComp(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, "StrComp", [&] {
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString a = joinText(argv[0]);
        const QString b = joinText(argv[1]);
        const int c =
            comparisonArg(argc, argv, 2) == Qt::CaseSensitive ? a.compare(b) : basic::TextCompare(a, b);
        sqlite3_result_int(ctx, c < 0 ? -1 : (c > 0 ? 1 : 0));
    });
}

// InStrRev(text, find[, start[, compare]]): the 1-based place of the last find that ends at or
// before start (-1: the end), 0 when there is none.
void fnInStrRev(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, "InStrRev", [&] {
        if (argc > 2 && isNull(argv[2]))
            vbError(com::vberr::InvalidUseOfNull);
        if (isNull(argv[0]) || isNull(argv[1])) {
            sqlite3_result_null(ctx);
            return;
        }
        const QString text = joinText(argv[0]);
        const QString find = joinText(argv[1]);
        const int start = argc > 2 ? intArg(argv[2]) : -1;
        const Qt::CaseSensitivity cs = comparisonArg(argc, argv, 3);
        if (start == 0 || start < -1)
            vbError(com::vberr::InvalidCall);
        const qsizetype end = start == -1 ? text.size() : start;
        if (end > text.size()) {
            sqlite3_result_int(ctx, 0);
            return;
        }
        if (find.isEmpty()) {
            sqlite3_result_int64(ctx, end);
            return;
        }
        const qsizetype at = QStringView(text).left(end).lastIndexOf(find, -1, cs);
        sqlite3_result_int64(ctx, at < 0 ? 0 : at + 1);
    });
}

// StrReverse(text): the characters in reverse order.
void fnStrReverse(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "StrReverse", [&] {
        if (isNull(argv[0]))
            vbError(com::vberr::InvalidUseOfNull);
        const QString text = joinText(argv[0]);
        QString out;
        out.reserve(text.size());
        for (qsizetype i = text.size(); i > 0;) {
            // a character beyond the BMP keeps its two halves in order
            const qsizetype n =
                i > 1 && text[i - 1].isLowSurrogate() && text[i - 2].isHighSurrogate() ? 2 : 1;
            out += QStringView(text).mid(i - n, n);
            i -= n;
        }
        resultText(ctx, out);
    });
}

// Str(number): the number with '.' as its decimal point, a blank before it when not negative.
void fnStr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "Str", [&] {
        if (isNull(argv[0])) {
            sqlite3_result_null(ctx);
            return;
        }
        QString s;
        bool negative;
        if (sqlite3_value_type(argv[0]) == SQLITE_INTEGER) {
            const qint64 x = sqlite3_value_int64(argv[0]);
            s = QString::number(x);
            negative = x < 0;
        } else {
            const double x = numberOf(argv[0]);
            s = basic::CStr(QVariant(x));
            s.replace(basic::regional().decimal, QLatin1Char('.'));
            negative = x < 0;
        }
        resultText(ctx, negative ? s : QLatin1Char(' ') + s);
    });
}

// Hex(n) and Oct(n): the whole number (a Long, negative ones in two's complement) in base 16 or 8.
void radixText(sqlite3_context* ctx, const char* name, sqlite3_value* v, int base)
{
    guarded(ctx, name, [&] {
        if (isNull(v)) {
            sqlite3_result_null(ctx);
            return;
        }
        resultText(ctx, QString::number(quint32(basic::CLng(toVariant(v))), base).toUpper());
    });
}

void fnHex(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    radixText(ctx, "Hex", argv[0], 16);
}

void fnOct(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    radixText(ctx, "Oct", argv[0], 8);
}

// ---- Numbers -----------------------------------------------------------------------------------

template <class F> void numberFunction(sqlite3_context* ctx, const char* name, sqlite3_value* v, F&& f)
{
    guarded(ctx, name, [&] {
        if (isNull(v)) {
            sqlite3_result_null(ctx);
            return;
        }
        if (sqlite3_value_type(v) == SQLITE_INTEGER) {
            f(double(sqlite3_value_int64(v)), true);
            return;
        }
        f(numberOf(v), false);
    });
}

void fnInt(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    numberFunction(ctx, "Int", argv[0], [&](double x, bool whole) {
        if (whole)
            sqlite3_result_value(ctx, argv[0]);
        else
            sqlite3_result_double(ctx, basic::Int(x));
    });
}

void fnFix(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    numberFunction(ctx, "Fix", argv[0], [&](double x, bool whole) {
        if (whole)
            sqlite3_result_value(ctx, argv[0]);
        else
            sqlite3_result_double(ctx, basic::Fix(x));
    });
}

void fnRound(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    numberFunction(ctx, "Round", argv[0], [&](double x, bool whole) {
        const int digits = argc > 1 && !isNull(argv[1]) ? intArg(argv[1]) : 0;
        if (whole && digits >= 0)
            sqlite3_result_value(ctx, argv[0]);
        else
            sqlite3_result_double(ctx, basic::Round(x, digits));
    });
}

void fnSgn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    numberFunction(ctx, "Sgn", argv[0],
                   [&](double x, bool) { sqlite3_result_int(ctx, x > 0 ? 1 : (x < 0 ? -1 : 0)); });
}

void fnSqr(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    numberFunction(ctx, "Sqr", argv[0], [&](double x, bool) {
        if (x < 0)
            vbError(com::vberr::InvalidCall);
        sqlite3_result_double(ctx, std::sqrt(x));
    });
}

void fnAbs(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    numberFunction(ctx, "Abs", argv[0], [&](double x, bool whole) {
        if (!whole) {
            sqlite3_result_double(ctx, std::fabs(x));
            return;
        }
        const qint64 n = sqlite3_value_int64(argv[0]);
        if (n == std::numeric_limits<qint64>::min())
            vbError(com::vberr::Overflow);
        sqlite3_result_int64(ctx, n < 0 ? -n : n);
    });
}

// Log (natural), Exp and the angle functions (radians) of VB.
void fnLog(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    numberFunction(ctx, "Log", argv[0], [&](double x, bool) {
        if (x <= 0)
            vbError(com::vberr::InvalidCall);
        sqlite3_result_double(ctx, std::log(x));
    });
}

void fnExp(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    numberFunction(ctx, "Exp", argv[0], [&](double x, bool) {
        const double r = std::exp(x);
        if (std::isinf(r))
            vbError(com::vberr::Overflow);
        sqlite3_result_double(ctx, r);
    });
}

void fnSin(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    numberFunction(ctx, "Sin", argv[0], [&](double x, bool) { sqlite3_result_double(ctx, std::sin(x)); });
}

void fnCos(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    numberFunction(ctx, "Cos", argv[0], [&](double x, bool) { sqlite3_result_double(ctx, std::cos(x)); });
}

void fnTan(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    numberFunction(ctx, "Tan", argv[0], [&](double x, bool) { sqlite3_result_double(ctx, std::tan(x)); });
}

void fnAtn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    numberFunction(ctx, "Atn", argv[0], [&](double x, bool) { sqlite3_result_double(ctx, std::atan(x)); });
}

// ---- Dates -------------------------------------------------------------------------------------

// The local clock to the second, as VB's Now, Date and Time give it.
QTime secondsOfNow(const QDateTime& now)
{
    return QTime(now.time().hour(), now.time().minute(), now.time().second());
}

void fnNow(sqlite3_context* ctx, int, sqlite3_value**)
{
    const QDateTime now = basic::Now();
    resultDate(ctx, basic::wallClock(now.date(), secondsOfNow(now)));
}

void fnDate(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultDate(ctx, basic::wallClock(basic::Now().date()));
}

void fnTime(sqlite3_context* ctx, int, sqlite3_value**)
{
    resultDate(ctx, basic::wallClock(QDate(1899, 12, 30), secondsOfNow(basic::Now())));
}

template <class F> void datePartFunction(sqlite3_context* ctx, const char* name, sqlite3_value* v, F&& f)
{
    guarded(ctx, name, [&] {
        const auto d = dateOf(v);
        if (!d) {
            sqlite3_result_null(ctx);
            return;
        }
        sqlite3_result_int64(ctx, f(*d));
    });
}

void fnYear(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    datePartFunction(ctx, "Year", argv[0], [](const QDateTime& d) { return d.date().year(); });
}

void fnMonth(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    datePartFunction(ctx, "Month", argv[0], [](const QDateTime& d) { return d.date().month(); });
}

void fnDay(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    datePartFunction(ctx, "Day", argv[0], [](const QDateTime& d) { return d.date().day(); });
}

void fnHour(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    datePartFunction(ctx, "Hour", argv[0], [](const QDateTime& d) { return d.time().hour(); });
}

void fnMinute(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    datePartFunction(ctx, "Minute", argv[0], [](const QDateTime& d) { return d.time().minute(); });
}

void fnSecond(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    datePartFunction(ctx, "Second", argv[0], [](const QDateTime& d) { return d.time().second(); });
}

// VB's weekday: 1 for the first day of the week (Sunday unless given: 1 Sunday ... 7 Saturday).
int weekday(const QDate& d, int firstDay)
{
    const int sundayBased = d.dayOfWeek() % 7 + 1; // Sunday 1 .. Saturday 7
    return (sundayBased - firstDay + 7) % 7 + 1;
}

int firstDayArg(int argc, sqlite3_value** argv, int index)
{
    if (argc <= index || isNull(argv[index]))
        return 1;
    const int f = intArg(argv[index]);
    if (f == 0)
        return 1; // the system's setting: Sunday, as VB's default
    if (f < 1 || f > 7)
        vbError(com::vberr::InvalidCall);
    return f;
}

void fnWeekday(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, "Weekday", [&] {
        const auto d = dateOf(argv[0]);
        if (!d) {
            sqlite3_result_null(ctx);
            return;
        }
        sqlite3_result_int(ctx, weekday(d->date(), firstDayArg(argc, argv, 1)));
    });
}

QString intervalOf(sqlite3_value* v)
{
    if (isNull(v))
        vbError(com::vberr::InvalidUseOfNull);
    return textOf(v).trimmed().toLower();
}

void fnDateAdd(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "DateAdd", [&] {
        const QString iv = intervalOf(argv[0]);
        if (isNull(argv[1]) || isNull(argv[2])) {
            sqlite3_result_null(ctx);
            return;
        }
        const double number = numberOf(argv[1]);
        // No date lies more than 1e12 seconds from another: a larger amount cannot give one (and would
        // overflow the arithmetic below).
        if (!(std::abs(number) < 1e12))
            vbError(com::vberr::InvalidCall);
        const qint64 n = qint64(basic::Fix(number));
        const QDateTime d = *dateOf(argv[2]);
        QDateTime r;
        if (iv == QLatin1String("yyyy"))
            r = basic::wallClock(d.date().addYears(int(n)), d.time());
        else if (iv == QLatin1String("q"))
            r = basic::wallClock(d.date().addMonths(int(n * 3)), d.time());
        else if (iv == QLatin1String("m"))
            r = basic::wallClock(d.date().addMonths(int(n)), d.time());
        else if (iv == QLatin1String("y") || iv == QLatin1String("d") || iv == QLatin1String("w"))
            r = basic::wallClock(d.date().addDays(n), d.time());
        else if (iv == QLatin1String("ww"))
            r = basic::wallClock(d.date().addDays(n * 7), d.time());
        // Hours, minutes and seconds move the wall clock itself: the serial number's fraction counts
        // time away from 30.12.1899 before that day, so adding to the number would run backwards there.
        else if (iv == QLatin1String("h"))
            r = basic::wallClock(d).addSecs(n * 3600);
        else if (iv == QLatin1String("n"))
            r = basic::wallClock(d).addSecs(n * 60);
        else if (iv == QLatin1String("s"))
            r = basic::wallClock(d).addSecs(n);
        else
            vbError(com::vberr::InvalidCall);
        if (!r.date().isValid())
            vbError(com::vberr::InvalidCall);
        resultDate(ctx, r);
    });
}

qint64 secondsOf(const QDateTime& d)
{
    return QDate(1899, 12, 30).daysTo(d.date()) * 86400 + d.time().msecsSinceStartOfDay() / 1000;
}

void fnDateDiff(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, "DateDiff", [&] {
        const QString iv = intervalOf(argv[0]);
        const auto a = dateOf(argv[1]);
        const auto b = dateOf(argv[2]);
        if (!a || !b) {
            sqlite3_result_null(ctx);
            return;
        }
        const QDate da = a->date();
        const QDate db = b->date();
        qint64 r = 0;
        if (iv == QLatin1String("yyyy"))
            r = db.year() - da.year();
        else if (iv == QLatin1String("q"))
            r = (db.year() * 4 + (db.month() - 1) / 3) - (da.year() * 4 + (da.month() - 1) / 3);
        else if (iv == QLatin1String("m"))
            r = (db.year() * 12 + db.month()) - (da.year() * 12 + da.month());
        else if (iv == QLatin1String("y") || iv == QLatin1String("d"))
            r = da.daysTo(db);
        else if (iv == QLatin1String("w"))
            r = da.daysTo(db) / 7;
        else if (iv == QLatin1String("ww")) {
            // Week boundaries crossed: the first days of the week between the two dates.
            const int first = firstDayArg(argc, argv, 3);
            auto weekStart = [&](const QDate& d) { return d.addDays(-(weekday(d, first) - 1)); };
            r = weekStart(da).daysTo(weekStart(db)) / 7;
        } else if (iv == QLatin1String("h"))
            r = secondsOf(*b) / 3600 - secondsOf(*a) / 3600;
        else if (iv == QLatin1String("n"))
            r = secondsOf(*b) / 60 - secondsOf(*a) / 60;
        else if (iv == QLatin1String("s"))
            r = secondsOf(*b) - secondsOf(*a);
        else
            vbError(com::vberr::InvalidCall);
        sqlite3_result_int64(ctx, r);
    });
}

void fnDatePart(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    guarded(ctx, "DatePart", [&] {
        const QString iv = intervalOf(argv[0]);
        const auto d = dateOf(argv[1]);
        if (!d) {
            sqlite3_result_null(ctx);
            return;
        }
        const QDate date = d->date();
        const int first = firstDayArg(argc, argv, 2);
        qint64 r = 0;
        if (iv == QLatin1String("yyyy"))
            r = date.year();
        else if (iv == QLatin1String("q"))
            r = (date.month() - 1) / 3 + 1;
        else if (iv == QLatin1String("m"))
            r = date.month();
        else if (iv == QLatin1String("y"))
            r = date.dayOfYear();
        else if (iv == QLatin1String("d"))
            r = date.day();
        else if (iv == QLatin1String("w"))
            r = weekday(date, first);
        else if (iv == QLatin1String("ww")) {
            // The week that holds 1 January is week 1.
            const QDate jan1(date.year(), 1, 1);
            const QDate start = jan1.addDays(-(weekday(jan1, first) - 1));
            r = start.daysTo(date) / 7 + 1;
        } else if (iv == QLatin1String("h"))
            r = d->time().hour();
        else if (iv == QLatin1String("n"))
            r = d->time().minute();
        else if (iv == QLatin1String("s"))
            r = d->time().second();
        else
            vbError(com::vberr::InvalidCall);
        sqlite3_result_int64(ctx, r);
    });
}

void fnDateSerial(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "DateSerial", [&] {
        if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2]))
            vbError(com::vberr::InvalidUseOfNull);
        int y = intArg(argv[0]);
        if (y >= 0 && y < 30)
            y += 2000;
        else if (y >= 30 && y < 100)
            y += 1900;
        const QDate date = QDate(y, 1, 1).addMonths(intArg(argv[1]) - 1).addDays(intArg(argv[2]) - 1);
        if (!date.isValid())
            vbError(com::vberr::InvalidCall);
        resultDate(ctx, basic::wallClock(date));
    });
}

void fnTimeSerial(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "TimeSerial", [&] {
        if (isNull(argv[0]) || isNull(argv[1]) || isNull(argv[2]))
            vbError(com::vberr::InvalidUseOfNull);
        const double seconds =
            double(intArg(argv[0])) * 3600.0 + double(intArg(argv[1])) * 60.0 + double(intArg(argv[2]));
        resultDate(ctx, basic::DoubleToDate(seconds / 86400.0));
    });
}

void fnDateValue(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    guarded(ctx, "DateValue", [&] {
        if (isNull(argv[0]))
            vbError(com::vberr::InvalidUseOfNull);
        resultDate(ctx, basic::wallClock(dateOf(argv[0])->date()));
    });
}

// ---- Aggregates First and Last -----------------------------------------------------------------

struct Pick {
    sqlite3_value* value;
    bool set;
};

void firstStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* p = static_cast<Pick*>(sqlite3_aggregate_context(ctx, sizeof(Pick)));
    if (p && !p->set) {
        p->value = sqlite3_value_dup(argv[0]);
        p->set = true;
    }
}

void lastStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* p = static_cast<Pick*>(sqlite3_aggregate_context(ctx, sizeof(Pick)));
    if (p) {
        sqlite3_value_free(p->value);
        p->value = sqlite3_value_dup(argv[0]);
        p->set = true;
    }
}

void pickFinal(sqlite3_context* ctx)
{
    auto* p = static_cast<Pick*>(sqlite3_aggregate_context(ctx, 0));
    if (p && p->set && p->value) {
        sqlite3_result_value(ctx, p->value);
        sqlite3_value_free(p->value);
        p->value = nullptr;
    } else {
        sqlite3_result_null(ctx);
    }
}

// ---- Collation and LIKE ------------------------------------------------------------------------

int unocase(void*, int n1, const void* s1, int n2, const void* s2)
{
    return fold::compareUtf8(static_cast<const char*>(s1), n1, static_cast<const char*>(s2), n2);
}

void deleteMatcher(void* p)
{
    delete static_cast<LikeMatcher*>(p);
}

void fnLike(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (argc > 2) {
        sqlite3_result_error(ctx, "LIKE ... ESCAPE is not supported; write [*], [?], [#] for the characters",
                             -1);
        return;
    }
    // like(pattern, text): the pattern is compiled once per statement when it is constant.
    if (isNull(argv[0]) || isNull(argv[1])) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto* t = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    const int tn = sqlite3_value_bytes(argv[1]);
    if (const auto* m = static_cast<const LikeMatcher*>(sqlite3_get_auxdata(ctx, 0))) {
        sqlite3_result_int(ctx, m->matchUtf8(t, tn) ? 1 : 0);
        return;
    }
    std::unique_ptr<LikeMatcher> compiled;
    try {
        const auto* p = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
        compiled = std::make_unique<LikeMatcher>(LikeMatcher::compileUtf8(p, sqlite3_value_bytes(argv[0])));
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
        return;
    }
    sqlite3_result_int(ctx, compiled->matchUtf8(t, tn) ? 1 : 0);
    // Kept for the next rows while the pattern is a constant of the statement.
    sqlite3_set_auxdata(ctx, 0, compiled.release(), deleteMatcher);
}

struct Registration {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
};

const Registration kScalars[] = {
    {"jet_amp", -1, fnAmp, true},
    {"jet_join", -1, fnJoin, true},
    {"jet_datetext", 1, fnDateText, true},
    {"jet_plus", 2, fnPlus, true},
    {"jet_plus", 3, fnPlus, true},
    {"jet_plus_chain", -1, fnPlusChain, true},
    {"jet_pack", -1, fnPack, true},
    {"jet_and", -1, fnAnd, true},
    {"jet_or", -1, fnOr, true},
    {"jet_minus", 2, fnMinus, true},
    {"jet_minus", 3, fnMinus, true},
    {"jet_div", 2, fnDiv, true},
    {"jet_idiv", 2, fnIntDiv, true},
    {"jet_mod", 2, fnMod, true},
    {"jet_pow", 2, fnPow, true},
    {"jet_cstr", 1, fnCStr, true},
    {"jet_cstr", 2, fnCStr, true},
    {"jet_format", 1, fnFormat, true},
    {"jet_format", 2, fnFormat, true},
    {"jet_format", 3, fnFormat, true},
    {"jet_clng", 1, fnCLng, true},
    {"jet_cint", 1, fnCInt, true},
    {"jet_cbyte", 1, fnCByte, true},
    {"jet_cdbl", 1, fnCDbl, true},
    {"jet_csng", 1, fnCSng, true},
    {"jet_ccur", 1, fnCCur, true},
    {"jet_cbool", 1, fnCBool, true},
    {"jet_cdate", 1, fnCDate, true},
    {"jet_todate", 2, fnToDate, true},
    {"jet_tobool", 2, fnToBool, true},
    {"jet_totext", 3, fnToText, true},
    {"jet_val", 1, fnVal, true},
    {"jet_isnumeric", 1, fnIsNumeric, true},
    {"jet_isdate", 1, fnIsDate, true},
    {"jet_mid", 2, fnMid, true},
    {"jet_mid", 3, fnMid, true},
    {"jet_left", 2, fnLeft, true},
    {"jet_right", 2, fnRight, true},
    {"jet_len", 1, fnLen, true},
    {"jet_trim", 1, fnTrim, true},
    {"jet_ltrim", 1, fnLTrim, true},
    {"jet_rtrim", 1, fnRTrim, true},
    {"jet_ucase", 1, fnUCase, true},
    {"jet_lcase", 1, fnLCase, true},
    {"jet_instr", 2, fnInStr, true},
    {"jet_instr", 3, fnInStr, true},
    {"jet_instr", 4, fnInStr, true},
    {"jet_chr", 1, fnChr, true},
    {"jet_asc", 1, fnAsc, true},
    {"jet_space", 1, fnSpace, true},
    {"jet_string", 2, fnString, true},
    {"jet_replace", 3, fnReplace, true},
    {"jet_replace", 4, fnReplace, true},
    {"jet_replace", 5, fnReplace, true},
    {"jet_replace", 6, fnReplace, true},
    {"jet_strcomp", 2, fnStrComp, true},
    {"jet_strcomp", 3, fnStrComp, true},
    {"jet_instrrev", 2, fnInStrRev, true},
    {"jet_instrrev", 3, fnInStrRev, true},
    {"jet_instrrev", 4, fnInStrRev, true},
    {"jet_strreverse", 1, fnStrReverse, true},
    {"jet_str", 1, fnStr, true},
    {"jet_hex", 1, fnHex, true},
    {"jet_oct", 1, fnOct, true},
    {"jet_abs", 1, fnAbs, true},
    {"jet_log", 1, fnLog, true},
    {"jet_exp", 1, fnExp, true},
    {"jet_sin", 1, fnSin, true},
    {"jet_cos", 1, fnCos, true},
    {"jet_tan", 1, fnTan, true},
    {"jet_atn", 1, fnAtn, true},
    {"jet_int", 1, fnInt, true},
    {"jet_fix", 1, fnFix, true},
    {"jet_round", 1, fnRound, true},
    {"jet_round", 2, fnRound, true},
    {"jet_sgn", 1, fnSgn, true},
    {"jet_sqr", 1, fnSqr, true},
    {"jet_now", 0, fnNow, false},
    {"jet_date", 0, fnDate, false},
    {"jet_time", 0, fnTime, false},
    {"jet_year", 1, fnYear, true},
    {"jet_month", 1, fnMonth, true},
    {"jet_day", 1, fnDay, true},
    {"jet_hour", 1, fnHour, true},
    {"jet_minute", 1, fnMinute, true},
    {"jet_second", 1, fnSecond, true},
    {"jet_weekday", 1, fnWeekday, true},
    {"jet_weekday", 2, fnWeekday, true},
    {"jet_dateadd", 3, fnDateAdd, true},
    {"jet_datediff", 3, fnDateDiff, true},
    {"jet_datediff", 4, fnDateDiff, true},
    {"jet_datediff", 5, fnDateDiff, true},
    {"jet_datepart", 2, fnDatePart, true},
    {"jet_datepart", 3, fnDatePart, true},
    {"jet_datepart", 4, fnDatePart, true},
    {"jet_dateserial", 3, fnDateSerial, true},
    {"jet_timeserial", 3, fnTimeSerial, true},
    {"jet_datevalue", 1, fnDateValue, true},
    {"like", 2, fnLike, true},
    {"like", 3, fnLike, true},
};

} // namespace

void registerFunctions(sqlite3* db)
{
    sqlite3_create_collation_v2(db, "UNOCASE", SQLITE_UTF8, nullptr, unocase, nullptr);
    for (const Registration& r : kScalars) {
        int flags = SQLITE_UTF8 | SQLITE_INNOCUOUS;
        if (r.deterministic)
            flags |= SQLITE_DETERMINISTIC;
        sqlite3_create_function_v2(db, r.name, r.args, flags, nullptr, r.fn, nullptr, nullptr, nullptr);
    }
    sqlite3_create_function_v2(db, "jet_first", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr,
                               firstStep, pickFinal, nullptr);
    sqlite3_create_function_v2(db, "jet_last", 1, SQLITE_UTF8 | SQLITE_INNOCUOUS, nullptr, nullptr, lastStep,
                               pickFinal, nullptr);
    // A name in double quotes that names nothing must fail, never turn into a text literal: the
    // translation writes every name in double quotes.
    sqlite3_db_config(db, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
}

} // namespace jetsql
