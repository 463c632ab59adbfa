/*
 * Loads four page margins from the user's registry settings and stores them again at the end of
 * the object's life, with CGlobalVar holding the shared instance that dialogs and printing use.
 * Setters change memory only; the registry follows when the object is destroyed.
 */
#include "CEinstellungen.h"

#include "com/ComError.h"
#include "zephregistry/SettingsText.h"
#include "zephregistry/ZephRegistry.h"

#include <exception>

namespace textedit {

namespace {

const QString kKey = QStringLiteral("Editor");

// The largest margin read, in twips (some 17 metres): a larger stored number is taken for a
// damaged value, and the margin keeps its default.
constexpr int32_t kLargestMargin = 1000000;

// Runs one step with its errors ignored.
template <class Step> void ignoringErrors(Step step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace

CEinstellungen::CEinstellungen()
{
    // If the registry object cannot be made, m_registry stays null and the loop below leaves the
    // defaults in place.
    ignoringErrors([this] {
        m_registry = std::make_unique<ZephRegistry>();
        m_registry->setUserBaseKey(QStringLiteral("Quorvella"));
    });
    struct Value {
        const char* name;
        int32_t* member;
        int32_t fallback;
    };
    const Value values[] = {{"LinkerRand", &m_linkerRand, DefaultLinkerRand},
                            {"RechterRand", &m_rechterRand, DefaultRechterRand},
                            {"ObererRand", &m_obererRand, DefaultObererRand},
                            {"UntererRand", &m_untererRand, DefaultUntererRand}};
    for (const Value& value : values) {
        *value.member = value.fallback;
        // The default is already stored, so an exception while reading one margin leaves it usable
        // and the next is still read.
        ignoringErrors([&] {
            QString buffer;
            if (m_registry && m_registry->UserGetKeyValue(kKey, QLatin1String(value.name), buffer))
                *value.member =
                    settingstext::toWhole(buffer, -kLargestMargin, kLargestMargin).value_or(value.fallback);
        });
    }
}

CEinstellungen::~CEinstellungen()
{
    if (!m_registry)
        return;
    const std::pair<const char*, int32_t> values[] = {{"LinkerRand", m_linkerRand},
                                                      {"RechterRand", m_rechterRand},
                                                      {"ObererRand", m_obererRand},
                                                      {"UntererRand", m_untererRand}};
    // Each value has its own guard: one failed write does not stop the others, and no
    // std::exception leaves the destructor.
    for (const auto& value : values)
        ignoringErrors([&] {
            m_registry->UserUpdateKey(kKey, QLatin1String(value.first), QString::number(value.second));
        });
}

CGlobalVar& CGlobalVar::instance()
{
    static CGlobalVar holder;
    return holder;
}

CGlobalVar::CGlobalVar() : m_einstellung(std::make_unique<CEinstellungen>()) {}

void CGlobalVar::RefrEinstellung()
{
    // The old object must end first, because its destructor writes the values that the new
    // constructor reads. Assigning directly would construct the new one before that write and
    // bring back older values.
    m_einstellung.reset();
    m_einstellung = std::make_unique<CEinstellungen>();
}

} // namespace textedit
