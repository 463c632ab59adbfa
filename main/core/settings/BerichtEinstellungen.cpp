/*
 * Keeps report settings in memory and moves them to and from the user's registry as text values.
 * The owner first hands in a registry object and a base key; loading and saving then go through
 * one guarded read and one guarded write, with settingstext converting most flags and the field
 * list. Without a usable registry object both return false and leave the members as they are.
 */
#include "core/settings/BerichtEinstellungen.h"

#include "core/settings/SettingsText.h"

#include "zephregistry/ZephRegistry.h"

#include <exception>

namespace {
const QString kSubKey = QStringLiteral("\\Berichte");
const QString kAutoDatum = QStringLiteral("AutoDatum "); // the value name ends with a blank
} // namespace

BerichtEinstellungen::BerichtEinstellungen(QObject* parent) : QObject(parent) {}

BerichtEinstellungen::~BerichtEinstellungen() = default;

QVariantList BerichtEinstellungen::kopfFelderList() const
{
    // Widened to int so that each QVariant holds a plain int instead of a short.
    QVariantList numbers;
    for (int16_t n : m_kopfFelder)
        numbers.append(int(n));
    return numbers;
}

void BerichtEinstellungen::setKopfFelderList(const QVariantList& numbers)
{
    m_kopfFelder.clear();
    // An entry that does not convert to a number is kept as 0, so the list keeps its length and
    // order.
    for (const QVariant& n : numbers)
        m_kopfFelder.append(int16_t(n.toInt()));
}

QObject* BerichtEinstellungen::RegistryObject() const
{
    return m_registry.data();
}

void BerichtEinstellungen::setRegistryObject(QObject* registry)
{
    m_registry = registry;
}

ZephRegistry* BerichtEinstellungen::registry() const
{
    // Null when no object is set or when it is of another type; callers test for this before each
    // access.
    return qobject_cast<ZephRegistry*>(m_registry.data());
}

void BerichtEinstellungen::setRegistryKey(const QString& key)
{
    // Built from the argument each time, so a second call replaces the key: "A" gives
    // "A\Berichte".
    m_key = key + kSubKey;
}

// False covers a missing registry, a failed lookup and a std::exception alike; callers use text
// only after true.
bool BerichtEinstellungen::read(const QString& key, const QString& name, QString& text) const
{
    ZephRegistry* reg = registry();
    if (!reg)
        return false;
    try {
        return reg->UserGetKeyValue(key, name, text);
    } catch (const std::exception&) {
        return false;
    }
}

bool BerichtEinstellungen::write(const QString& key, const QString& name, const QString& text) const
{
    ZephRegistry* reg = registry();
    if (!reg)
        return false;
    try {
        return reg->UserUpdateKey(key, name, text);
    } catch (const std::exception&) {
        return false;
    }
}

// A value that is absent or cannot be converted leaves its member unchanged, so defaults survive a
// partly filled key. The result tells only whether LogoDatei was read.
bool BerichtEinstellungen::LoadFromRegistry()
{
    if (!registry())
        return false;
    QString text;
    if (read(m_key, QStringLiteral("BerichtsDatumAnzeigen"), text)) {
        if (const auto b = settingstext::toBool(text))
            m_datumAnzeigen = *b;
        if (read(m_key, kAutoDatum, text)) {
            if (const auto b = settingstext::toBool(text)) {
                m_autoDatum = *b;
                if (!*b)
                    m_bDatumManuell = true;
            }
        }
    }
    // Unlike the other values, a missing manual date empties the member.
    m_datumManuell = read(m_key, QStringLiteral("ManuellesDatum"), text) ? text : QString();
    if (read(m_key, QStringLiteral("LogoAnzeigen"), text)) {
        if (const auto b = settingstext::toBool(text))
            m_logoAnzeigen = *b;
    }
    const bool logoStored = read(m_key, QStringLiteral("LogoDatei"), text);
    if (logoStored)
        m_logoDatei = text;
    if (read(m_key, QStringLiteral("BerichtExport"), text)) {
        const QString upper = text.toUpper();
        // Accepts both spellings in any case; other stored text switches the export off.
        m_export = upper == QLatin1String("TRUE") || upper == QLatin1String("WAHR");
    }
    if (read(m_key + QStringLiteral("\\Felder"), QStringLiteral("Felder"), text)) {
        if (const auto list = settingstext::toList(text))
            m_kopfFelder = *list;
    }
    return logoStored;
}

bool BerichtEinstellungen::SaveToRegistry()
{
    if (!registry())
        return false;
    bool any = false;
    // The |= does not short-circuit, so a failed write does not stop the later ones; true means at
    // least one succeeded.
    any |= write(m_key, QStringLiteral("BerichtsDatumAnzeigen"), settingstext::fromBool(m_datumAnzeigen));
    any |= write(m_key, kAutoDatum, settingstext::fromBool(m_autoDatum));
    any |= write(m_key, QStringLiteral("ManuellesDatum"), m_datumManuell);
    any |= write(m_key, QStringLiteral("bManuellesDatum"), settingstext::fromBool(m_bDatumManuell));
    any |= write(m_key, QStringLiteral("LogoAnzeigen"), settingstext::fromBool(m_logoAnzeigen));
    any |= write(m_key, QStringLiteral("LogoDatei"), m_logoDatei);
    any |= write(m_key, QStringLiteral("BerichtExport"),
                 m_export ? QStringLiteral("Wahr") : QStringLiteral("Falsch"));
    any |= write(m_key + QStringLiteral("\\Felder"), QStringLiteral("Felder"),
                 settingstext::fromList(m_kopfFelder));
    return any;
}
