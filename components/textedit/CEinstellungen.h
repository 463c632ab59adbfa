#pragma once
// The page margins of the fuller editor build, in twips, kept per user in the registry below
// HKEY_CURRENT_USER\SOFTWARE\zeph GmbH\Quorvella\Editor ("LinkerRand", "RechterRand",
// "ObererRand", "UntererRand", each a whole number as decimal text). A settings object reads them
// when it is made and writes them back when it ends; the component keeps one in its settings
// holder CGlobalVar.

#include <QString>

#include <cstdint>
#include <memory>

class ZephRegistry;

namespace textedit {

class CEinstellungen {
public:
    static constexpr int32_t DefaultLinkerRand = 1000;
    static constexpr int32_t DefaultRechterRand = 500;
    static constexpr int32_t DefaultObererRand = 1000;
    static constexpr int32_t DefaultUntererRand = 1000;

    // Reads the four margins; a missing value, one that is no number or lies beyond 1,000,000
    // twips either way, or a registry that cannot be reached gives the margin's default.
    CEinstellungen();
    // Writes the four margins back; failures are skipped without a message.
    ~CEinstellungen();
    CEinstellungen(const CEinstellungen&) = delete;
    CEinstellungen& operator=(const CEinstellungen&) = delete;

    int32_t LinkerRand() const { return m_linkerRand; }
    void setLinkerRand(int32_t lRand) { m_linkerRand = lRand; }
    int32_t ObererRand() const { return m_obererRand; }
    void setObererRand(int32_t lRand) { m_obererRand = lRand; }
    int32_t RechterRand() const { return m_rechterRand; }
    void setRechterRand(int32_t lRand) { m_rechterRand = lRand; }
    int32_t UntererRand() const { return m_untererRand; }
    void setUntererRand(int32_t lRand) { m_untererRand = lRand; }

private:
    std::unique_ptr<ZephRegistry> m_registry;
    int32_t m_linkerRand = 0;
    int32_t m_rechterRand = 0;
    int32_t m_obererRand = 0;
    int32_t m_untererRand = 0;
};

// The component's settings holder: made on first use, ended (and so written back) when the
// component's library is unloaded or through RefrEinstellung.
class CGlobalVar {
public:
    static CGlobalVar& instance();

    // The current settings object.
    CEinstellungen& Einstellung() { return *m_einstellung; }
    // Ends the current settings object (which writes its values) and reads them again.
    void RefrEinstellung();

private:
    CGlobalVar();
    std::unique_ptr<CEinstellungen> m_einstellung;
};

} // namespace textedit
