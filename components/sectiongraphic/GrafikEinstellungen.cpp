/*
 * Holds the section graphic's settings in memory and moves them to and from text values below one
 * per-user registry key. A caller sets the registry object and the key first; load and save then
 * go area by area through shared read and write helpers, which turn a missing registry object or a
 * standard exception into False. On loading, presence and validity are kept apart: a stored but
 * unusable text counts as found yet leaves the member as it was. The standard setters change
 * members only and need no registry.
 */
#include "sectiongraphic/GrafikEinstellungen.h"

#include "zephregistry/SettingsText.h"

#include "basic/Basic.h"
#include "zephregistry/ZephRegistry.h"

#include <QStringList>

#include <exception>

namespace {

const QString kSubKey = QStringLiteral("\\Haltungsgrafik");

// The largest stored values that are read: a font size in points, a margin in millimetres (a
// larger number is taken for a damaged value, and the setting keeps its default).
constexpr int32_t kLargestFontSize = 1638;
constexpr double kLargestMargin = 1000;

QFont plainFont(const QString& name, int size)
{
    QFont font(name);
    font.setPointSizeF(size);
    font.setBold(false);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// "mm/dd/yyyy" with the regional date separator; read back in the same order.
QString dateText(const QDate& date)
{
    // %2 stands twice in the pattern, and one arg() call fills both places: 7 March 2024 with '.'
    // gives "03.07.2024".
    const QChar sep = basic::regional().dateSeparator;
    return QStringLiteral("%1%2%3%2%4")
        .arg(date.month(), 2, 10, QLatin1Char('0'))
        .arg(sep)
        .arg(date.day(), 2, 10, QLatin1Char('0'))
        .arg(date.year(), 4, 10, QLatin1Char('0'));
}

std::optional<QDate> parseDateText(const QString& text)
{
    // The text splits only at the separator in force now. A date saved under another separator
    // stays in one part and is refused, so the caller keeps its date.
    const QStringList parts = text.trimmed().split(basic::regional().dateSeparator);
    if (parts.size() != 3)
        return std::nullopt;
    bool okM = false, okD = false, okY = false;
    // A part that is no number gives 0 and clears its own flag, so the flags are checked before
    // the date is used.
    const QDate date(parts[2].toInt(&okY), parts[0].toInt(&okM), parts[1].toInt(&okD));
    if (!okM || !okD || !okY || !date.isValid())
        return std::nullopt;
    return date;
}

} // namespace

GrafikEinstellungen::GrafikEinstellungen(QObject* parent) : QObject(parent)
{
    // These names become subkeys below m_key; with other names, values already stored would no
    // longer be found.
    m_kopf.registryName = QStringLiteral("Kopfzeile");
    m_fuss.registryName = QStringLiteral("Fusszeile");
    m_daten.registryName = QStringLiteral("Datenkopf");
    for (Bereich* b : {&m_kopf, &m_fuss, &m_daten})
        b->font = plainFont(QStringLiteral("Arial"), 10);
    m_datum = QDate::currentDate();
    m_grafikFont = plainFont(QStringLiteral("Arial"), 9);
}

GrafikEinstellungen::~GrafikEinstellungen() = default;

QObject* GrafikEinstellungen::RegistryObject() const
{
    return m_registry.data();
}

void GrafikEinstellungen::setRegistryObject(QObject* registry)
{
    m_registry = registry;
}

ZephRegistry* GrafikEinstellungen::registry() const
{
    // Null when no object is set, when it has been destroyed (the QPointer clears itself) or when
    // it is of another class.
    return qobject_cast<ZephRegistry*>(m_registry.data());
}

void GrafikEinstellungen::setRegistryKey(const QString& key)
{
    // Expects the key without the suffix: handing back the result of RegistryKey() would append it
    // a second time.
    m_key = key + kSubKey;
}

bool GrafikEinstellungen::read(const QString& key, const char* name, QString& text) const
{
    ZephRegistry* reg = registry();
    if (!reg)
        return false;
    try {
        return reg->UserGetKeyValue(key, QString::fromLatin1(name), text);
    } catch (const std::exception&) {
        // A failed read looks the same as a value that is not stored, so loading goes on with the
        // next one.
        return false;
    }
}

bool GrafikEinstellungen::write(const QString& key, const char* name, const QString& text) const
{
    ZephRegistry* reg = registry();
    if (!reg)
        return false;
    try {
        return reg->UserUpdateKey(key, QString::fromLatin1(name), text);
    } catch (const std::exception&) {
        return false;
    }
}

// Returns whether anything was stored, usable or not. The font is changed value by value, so a bad
// size still lets the name and the style through.
bool GrafikEinstellungen::loadFont(const QString& key, QFont& font, int32_t* colour) const
{
    bool found = false;
    QString text;
    if (read(key, "Name", text)) {
        found = true;
        font.setFamily(text);
    }
    if (read(key, "Size", text)) {
        found = true;
        if (const auto size = settingstext::toWhole(text, 1, kLargestFontSize))
            font.setPointSizeF(*size);
    }
    struct Flag {
        const char* name;
        void (QFont::*set)(bool);
    };
    for (const Flag& f :
         {Flag{"Bold", &QFont::setBold}, Flag{"Italic", &QFont::setItalic},
          Flag{"Underline", &QFont::setUnderline}, Flag{"Strikethrough", &QFont::setStrikeOut}}) {
        if (!read(key, f.name, text))
            continue;
        found = true;
        if (const auto b = settingstext::toBool(text))
            (font.*f.set)(*b);
    }
    if (read(key, "Color", text)) {
        found = true;
        // colour is null for the graphic area: its stored colour counts as found but goes nowhere.
        if (const auto c = settingstext::toColour(text); c && colour)
            *colour = *c;
    }
    return found;
}

void GrafikEinstellungen::saveFont(const QString& key, const QFont& font, int32_t colour) const
{
    write(key, "Name", font.family());
    // A font sized in pixels reports -1 here; that is below the smallest size loadFont accepts, so
    // loading it keeps the size in memory.
    write(key, "Size", basic::CStr(basic::Round(font.pointSizeF(), 4)));
    write(key, "Bold", settingstext::fromBool(font.bold()));
    write(key, "Italic", settingstext::fromBool(font.italic()));
    write(key, "Underline", settingstext::fromBool(font.underline()));
    write(key, "Strikethrough", settingstext::fromBool(font.strikeOut()));
    write(key, "Color", QString::number(colour));
}

bool GrafikEinstellungen::loadBereich(Bereich& bereich) const
{
    const QString key = m_key + QLatin1Char('\\') + bereich.registryName;
    bool found = false;
    QString text;
    if (read(key, "Anzeigen", text)) {
        found = true;
        if (const auto b = settingstext::toBool(text))
            bereich.anzeigen = *b;
    }
    if (read(key, "Felder", text)) {
        found = true;
        if (const auto list = settingstext::toList(text))
            bereich.felder = *list;
    }
    // |= evaluates its right side even when found is already true; || would skip loading the font.
    found |= loadFont(key + QStringLiteral("\\Font"), bereich.font, &bereich.farbe);
    return found;
}

bool GrafikEinstellungen::saveBereich(const Bereich& bereich) const
{
    const QString key = m_key + QLatin1Char('\\') + bereich.registryName;
    bool any = false;
    any |= write(key, "Anzeigen", settingstext::fromBool(bereich.anzeigen));
    any |= write(key, "Felder", settingstext::fromList(bereich.felder));
    // Font writes report no result, so an area where only they succeeded still returns False.
    saveFont(key + QStringLiteral("\\Font"), bereich.font, bereich.farbe);
    return any;
}

bool GrafikEinstellungen::LoadFromRegistry()
{
    if (!registry())
        return false;
    bool found = false;
    for (Bereich* b : {&m_kopf, &m_fuss, &m_daten})
        found |= loadBereich(*b);

    // Both lambdas below capture text and found by reference, so text is only meaningful right
    // after a successful read.
    QString text;
    auto readBool = [&](const char* name, bool& member) {
        if (!read(m_key, name, text))
            return;
        found = true;
        if (const auto b = settingstext::toBool(text))
            member = *b;
    };
    readBool("Farbig", m_farbig);
    readBool("AktuellesDatum", m_aktDatum);
    if (read(m_key, "Datum", text)) {
        found = true;
        if (const auto d = parseDateText(text))
            m_datum = *d;
    }
    // The order matches m_rand: 0 left, 1 top, 2 right, 3 bottom. SaveToRegistry pairs the same
    // names and indices.
    const char* randNames[4] = {"RandLinks", "RandOben", "RandRechts", "RandUnten"};
    for (int i = 0; i < 4; ++i) {
        if (!read(m_key, randNames[i], text))
            continue;
        found = true;
        if (const auto mm = settingstext::toNumber(text, 0, kLargestMargin))
            m_rand[i] = *mm;
    }

    const QString grafikKey = m_key + QStringLiteral("\\Grafikbereich");
    auto readGrafik = [&](const char* name, bool& member) {
        if (!read(grafikKey, name, text))
            return;
        found = true;
        if (const auto b = settingstext::toBool(text))
            member = *b;
    };
    readGrafik("Langtexte", m_langtexte);
    readGrafik("Steuerkuerzel", m_steuerkuerzel);
    readGrafik("Zusatz", m_zusatz);
    readGrafik("Klasse", m_klasse);
    readGrafik("Video", m_video);
    found |= loadFont(grafikKey + QStringLiteral("\\Font"), m_grafikFont, nullptr);
    return found;
}

bool GrafikEinstellungen::SaveToRegistry()
{
    if (!registry())
        return false;
    bool any = false;
    // Each area is written even after an earlier failure; the result says that some write
    // succeeded, not that all did.
    for (const Bereich* b : {&m_kopf, &m_fuss, &m_daten})
        any |= saveBereich(*b);

    any |= write(m_key, "Farbig", settingstext::fromBool(m_farbig));
    any |= write(m_key, "AktuellesDatum", settingstext::fromBool(m_aktDatum));
    // An invalid date is saved as 30 December 1899, day zero of Automation dates. Loading it gives
    // that valid date, not an invalid one.
    any |= write(m_key, "Datum", dateText(m_datum.isValid() ? m_datum : QDate(1899, 12, 30)));
    any |= write(m_key, "RandLinks", basic::CStr(m_rand[0]));
    any |= write(m_key, "RandOben", basic::CStr(m_rand[1]));
    any |= write(m_key, "RandRechts", basic::CStr(m_rand[2]));
    any |= write(m_key, "RandUnten", basic::CStr(m_rand[3]));

    const QString grafikKey = m_key + QStringLiteral("\\Grafikbereich");
    any |= write(grafikKey, "Langtexte", settingstext::fromBool(m_langtexte));
    any |= write(grafikKey, "Steuerkuerzel", settingstext::fromBool(m_steuerkuerzel));
    any |= write(grafikKey, "Zusatz", settingstext::fromBool(m_zusatz));
    any |= write(grafikKey, "Klasse", settingstext::fromBool(m_klasse));
    any |= write(grafikKey, "Video", settingstext::fromBool(m_video));
    saveFont(grafikKey + QStringLiteral("\\Font"), m_grafikFont, 0);
    return any;
}

// Shows the area and replaces its field list. The size becomes 9, while a new object starts with
// 10 and hidden areas.
void GrafikEinstellungen::setStandard(Bereich& bereich, QList<int16_t> felder)
{
    bereich.anzeigen = true;
    bereich.font.setFamily(QStringLiteral("Arial"));
    bereich.font.setPointSizeF(9);
    bereich.font.setBold(false);
    bereich.font.setItalic(false);
    bereich.font.setUnderline(false);
    bereich.font.setStrikeOut(false);
    bereich.farbe = 0;
    bereich.felder.clear();
    bereich.felder.append(felder);
}

void GrafikEinstellungen::SetKopfStandard()
{
    setStandard(m_kopf, {0, 6});
}

void GrafikEinstellungen::SetFussStandard()
{
    setStandard(m_fuss, {5});
}

void GrafikEinstellungen::SetDatenStandard()
{
    setStandard(m_daten, {0, 1, 2, 3});
}

// Brings back the values a new object starts with for the graphic area.
void GrafikEinstellungen::SetGrafikStandard()
{
    m_grafikFont.setFamily(QStringLiteral("Arial"));
    m_grafikFont.setPointSizeF(9);
    m_grafikFont.setBold(false);
    m_grafikFont.setItalic(false);
    m_grafikFont.setUnderline(false);
    m_grafikFont.setStrikeOut(false);
    m_langtexte = false;
    m_steuerkuerzel = false;
    m_zusatz = false;
    m_klasse = false;
    m_video = true;
}
