#include "CEinstellungen.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "zephregistry/ZephRegistry.h"

#include <exception>

namespace textedit {

namespace {

const QString kKey = QStringLiteral("Editor");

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
        ignoringErrors([&] {
            QString buffer;
            if (m_registry && m_registry->UserGetKeyValue(kKey, QLatin1String(value.name), buffer) &&
                basic::IsNumeric(buffer))
                *value.member = basic::CLng(buffer);
            else
                *value.member = value.fallback;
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
    m_einstellung.reset();
    m_einstellung = std::make_unique<CEinstellungen>();
}

} // namespace textedit
