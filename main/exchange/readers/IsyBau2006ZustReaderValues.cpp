// The condition-data reader's typed setters: a reading table applied to the elements below its base
// element, each value taken into its column as its rule says (text cut to the column, number,
// class, list value, date, whole number, Boolean, inspection method) and each problem logged.
#include "readers/IsyBau2006ZustReaderPrivate.h"

#include "basic/Basic.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <unordered_map>
#include <utility>

using zustand::FieldRule;
using zustand::Take;

void IsyBau2006ZustReader::Apply(const QList<FieldRule>& rules, const xml::Node& base, Target& t)
{
    if (base.isNull())
        return;
    // The tables are static: each is made ready once, by its address.
    static std::unordered_map<const QList<FieldRule>*, zustand::CompiledRules> compiled;
    auto it = compiled.find(&rules);
    if (it == compiled.end())
        it = compiled.emplace(&rules, zustand::Compile(rules)).first;
    Apply(it->second, xml::ChildElements(base, it->second.names), t);
}

void IsyBau2006ZustReader::Apply(const zustand::CompiledRules& rules, const xml::ChildElements& children,
                                 Target& t)
{
    for (const zustand::CompiledRule& r : rules.rules) {
        xml::Node element = children[r.first];
        if (!r.rest.isEmpty() && !element.isNull())
            element = element.child(r.rest);
        // (a rule without its element applies nothing but a node's text, and names the element of a
        // kept record: the others are passed over here, most of an observation's rules)
        if (element.isNull() && !t.kept && r.rule->take != Take::NodeText)
            continue;
        Apply(*r.rule, element, t, r.slot);
    }
}

QString IsyBau2006ZustReader::Fitted(const QString& text, int size, const xml::Node& element,
                                     const QString& typ, const QString& name, const QString& label)
{
    if (exchange::Fits(text, size))
        return text;
    exchange::FittedText fitted = exchange::FitText(text, size);
    LogXmlError(
        exchange::kErrValueTooLong, element, typ, name,
        exchange::TooLongLabel(label.isEmpty() ? element.name() : label, fitted.length, fitted.kept));
    return std::move(fitted.text);
}

bool IsyBau2006ZustReader::ListOfTexts(const FieldRule& rule, const xml::Node& element, Target& t, int slot)
{
    // A list of texts is compared with the element's bytes: a value of the list is stored as the
    // list holds it, without a text made of the element. (A list with numbers, and a value that
    // is not in the list, take the way of the text.)
    // (the type asked inline, as QVariant::typeId asks the library)
    for (const QVariant& allowed : rule.list)
        if (allowed.data_ptr().type().id() != QMetaType::QString)
            return false;
    QByteArray buffer;
    const QByteArrayView bytes = element.textUtf8(buffer);
    if (bytes.isEmpty())
        return true;
    // A text of n UTF-8 bytes has n UTF-16 characters only when every byte is ASCII: a list value
    // of n characters equals it when each character is its byte.
    for (const QVariant& allowed : rule.list) {
        const QString& entry = *static_cast<const QString*>(allowed.constData());
        if (entry.size() != bytes.size())
            continue;
        const auto* e = entry.utf16();
        qsizetype i = 0;
        while (i < bytes.size() && static_cast<unsigned char>(bytes[i]) < 0x80 &&
               e[i] == static_cast<unsigned char>(bytes[i]))
            ++i;
        if (i == bytes.size()) {
            t.setField(rule.column, slot, allowed);
            return true;
        }
    }
    return false;
}

namespace {

// The value of an element's text that a text rule takes, by its published type.
QString textValue(const FieldRule& rule, const QString& text)
{
    switch (rule.lexical) {
    case zustand::Lexical::Token:
        return xsd::collapse(text);
    case zustand::Lexical::Integer:
        return xsd::canonicalInteger(QStringView(text)).value_or(text);
    case zustand::Lexical::String:
        break;
    }
    return text;
}

} // namespace

void IsyBau2006ZustReader::Apply(const FieldRule& rule, const xml::Node& element, Target& t, int slot)
{
    if (t.kept) {
        t.kept->label = rule.label.isEmpty() ? rule.path.section(QLatin1Char('/'), -1) : rule.label;
        t.kept->element = element;
    }
    if (rule.take == Take::NodeText) {
        t.setValue(rule.column, slot,
                   Fitted(textValue(rule, textOf(element)), t.textSize(rule.column, slot), element, t.typ,
                          t.name, rule.label));
        return;
    }
    if (element.isNull())
        return;
    if (rule.take == Take::Number || rule.take == Take::SmallNumber) {
        // Read from the element's bytes: most values are numbers, and they need no QString.
        QByteArray buffer;
        const QByteArrayView bytes = element.textUtf8(buffer);
        if (bytes.isEmpty())
            return;
        const std::optional<double> n = zustand::ParseDecimalUtf8(bytes);
        // A number beyond the range of its whole-number column is as bad a value as no number.
        if (!n || (rule.take == Take::SmallNumber && !basic::ToInteger(*n))) {
            LogXmlError(1301, element, t.typ, t.name, rule.label);
            return;
        }
        // A class is one of 0 to 5: another value (the schema lets a digit through) is no class
        // the program knows, and it stores none rather than a class it would rate by.
        if (rule.take == Take::SmallNumber && (*n < 0 || *n > 5 || *n != std::floor(*n))) {
            LogXmlError(1305, element, t.typ, t.name, rule.label, QString::fromUtf8(bytes).trimmed());
            return;
        }
        t.setField(rule.column, slot, *n);
        return;
    }
    if (rule.take == Take::List && ListOfTexts(rule, element, t, slot))
        return;
    const QString text = element.text();
    switch (rule.take) {
    case Take::Text: {
        const QString value = textValue(rule, text);
        if (value.isEmpty()) {
            LogXmlError(1303, element, t.typ, t.name, rule.label);
            return;
        }
        // the length of the rule, or the column's when it holds fewer characters
        const int column = t.textSize(rule.column, slot);
        t.setField(rule.column, slot,
                   Fitted(value, column > 0 ? std::min(column, rule.length) : rule.length, element, t.typ,
                          t.name, rule.label));
        return;
    }
    case Take::Number: // read above
    case Take::SmallNumber:
        return;
    case Take::List: {
        if (text.isEmpty())
            return;
        // (the text is read as a number only for a list of numbers, and compared with the texts of
        // a list of texts as they are held)
        std::optional<std::optional<int32_t>> number;
        for (const QVariant& allowed : rule.list) {
            const int type = allowed.typeId();
            if (type == QMetaType::Int) {
                if (!number)
                    number = wholeNumber(text);
                if (*number && **number == allowed.toInt()) {
                    t.setField(rule.column, slot, QVariant(**number));
                    return;
                }
            } else if (type == QMetaType::QString ? *static_cast<const QString*>(allowed.constData()) == text
                                                  : allowed.toString() == text) {
                t.setField(rule.column, slot, QVariant(text));
                return;
            }
        }
        LogXmlError(1305, element, t.typ, t.name, rule.label, text);
        return;
    }
    case Take::AsIs: {
        const QString value = textValue(rule, text);
        if (!value.isEmpty())
            t.setValue(rule.column, slot,
                       Fitted(value, t.textSize(rule.column, slot), element, t.typ, t.name, rule.label));
        return;
    }
    case Take::WhenPresent:
        t.setValue(rule.column, slot,
                   Fitted(textValue(rule, text), t.textSize(rule.column, slot), element, t.typ, t.name,
                          rule.label));
        return;
    case Take::Date: {
        if (text.isEmpty())
            return;
        bool beyond = false;
        if (const std::optional<QDate> d = xmlDate(text, &beyond))
            t.setValue(rule.column, slot, QDateTime(*d, QTime(0, 0)));
        else
            LogXmlError(beyond ? exchange::kErrValueTooLong : 1301, element, t.typ, t.name, rule.label);
        return;
    }
    case Take::Time: {
        if (text.isEmpty())
            return;
        // The clock time as written, to the second; the column takes it as it takes "hh:mm:ss". A
        // text that is no xsd:time but a time the column reads (an earlier file's "10:15") goes
        // to the column as it stands.
        if (const std::optional<xsd::Time> time = xsd::parseTime(QStringView(text)))
            t.setValue(rule.column, slot, time->clockTime().toString(QStringLiteral("HH:mm:ss")));
        else if (basic::IsDate(QVariant(text.trimmed())))
            t.setValue(rule.column, slot, text.trimmed());
        else
            LogXmlError(1301, element, t.typ, t.name, rule.label);
        return;
    }
    case Take::WholeNumber:
        if (text.isEmpty())
            return;
        if (const std::optional<int32_t> n = wholeNumber(text))
            t.setValue(rule.column, slot, *n);
        else
            LogXmlError(1301, element, t.typ, t.name, rule.label);
        return;
    case Take::NodeText:
        return;
    case Take::NumberText: {
        QString number = text.trimmed();
        if (number.isEmpty())
            return;
        // a whole number (as the format types these) in its canonical form: "+07" is "7"
        if (const std::optional<QString> canonical = xsd::canonicalInteger(number)) {
            number = *canonical;
        } else if (!zustand::ParseDecimal(number)) {
            LogXmlError(1301, element, t.typ, t.name, rule.label);
            return;
        }
        // A number that its column does not hold is not cut ("10" is no "1"): it is not stored.
        const int size = t.textSize(rule.column, slot);
        if (exchange::Fits(number.size(), size))
            t.setField(rule.column, slot, number);
        else
            LogXmlError(exchange::kErrValueTooLong, element, t.typ, t.name,
                        exchange::NotTakenLabel(rule.label, number.size(), size));
        return;
    }
    case Take::Boolean:
        if (text.isEmpty())
            return;
        if (const std::optional<bool> b = xmlBoolean(text))
            t.setValue(rule.column, slot, *b);
        else
            LogXmlError(1301, element, t.typ, t.name, rule.label);
        return;
    case Take::Method: {
        if (text.isEmpty())
            return;
        const std::optional<int32_t> code = wholeNumber(text);
        const QVariant method = code ? isybau::InspektionsverfahrenFromFormat(*code, m_format) : QVariant();
        if (!basic::IsNull(method) && m_methods.contains(basic::CLng(method)))
            t.setField(rule.column, slot, basic::CLng(method));
        else
            LogXmlError(1305, element, t.typ, t.name, rule.label, text);
        return;
    }
    }
}
