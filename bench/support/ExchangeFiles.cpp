/*
 * Writes two kinds of synthetic sewer inspection file: fixed-column text records and an XML
 * document. Both writers go through the shape in the same nested way, a header, then a block per
 * section, then an entry per observation, and stream the text out as they go instead of building
 * it in memory. Names, dates and codes come from the loop counters alone, without randomness or
 * the clock, so the same shape gives the same content again. The padding helpers serve the
 * fixed-column writer, where a value's place in the line is its meaning; the XML writer needs no
 * widths.
 */
#include "support/ExchangeFiles.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>

namespace benchfiles {

namespace {

// The middle observations of a section take entries 1 to 4 in turn; the first and last codes are
// written as literals there.
const char* const kSectionCodes[] = {"HA", "ANE", "AND", "PL", "ANF", "EH"};
// Three letters, a hyphen, then the characterisation: the XML writer splits each entry at these
// fixed positions.
const char* const kConditionCodes[] = {"BAA-A", "BAA-B", "BAC-A", "BAC-B", "BAD-A", "BAD-C"};

// s cut or filled with blanks to w characters.
std::string pad(const std::string& s, std::size_t w)
{
    // Cutting first keeps w - padded.size() from wrapping round, as the size is unsigned.
    std::string padded = s.substr(0, w);
    padded.append(w - padded.size(), ' ');
    return padded;
}

// Unlike pad, this never cuts: a value longer than w comes back whole and would push the later
// columns to the right.
std::string right(const std::string& s, std::size_t w)
{
    return std::string(w > s.size() ? w - s.size() : 0, ' ') + s;
}

// For example, fixed(2.5, 1, 6) gives three blanks and "2.5". The decimal sign follows the C
// locale.
std::string fixed(double v, int d, std::size_t w)
{
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", d, v);
    return right(b, w);
}

} // namespace

// The widths of the literals count as much as those of the padded fields: one blank more or less
// moves everything after it in the line.
void writeSectionFile(const QString& path, const SectionFileShape& shape)
{
    // Binary mode keeps the written CR LF as it is on Windows, where text mode would add a second
    // CR.
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << "H 0196 " << pad("Kaserne", 10) << pad("4711", 10) << std::string(10, ' ') << pad("AZ-12", 15)
        << pad("Bund", 10) << "01.03.2001\r\n";
    out << "H " << pad("Nutzer", 10) << pad("L1", 10) << pad("", 15) << pad("", 15) << pad("", 10)
        << pad("", 5) << pad("", 13) << "\r\n";
    for (int s = 0; s < shape.sections; ++s) {
        if (s % 500 == 0) {
            // (valid dates for any number of days: the 1st to the 28th of May, then of the months after)
            const int day = s / 500;
            char date[16];
            std::snprintf(date, sizeof date, "%02d.%02d.2003", 1 + day % 28, 5 + (day / 28) % 8);
            out << "HI 1" << date << pad("Musterstadt", 30) << pad("Kanal-TV GmbH", 36) << "\r\n";
        }
        const std::string name = "H" + std::to_string(100000 + s);
        // With faultyEvery 10, sections 9, 19, 29 and so on lose their end node, which is left as
        // ten blanks; 0 turns this off and also guards the modulo.
        const bool faulty = shape.faultyEvery > 0 && (s + 1) % shape.faultyEvery == 0;
        out << "HI 2" << pad(name, 10) << std::string(5, ' ') << pad("Hauptstrasse", 30) << "\r\n";
        // The end node of section s is the start node of section s + 1, so the sections form one
        // chain.
        out << "HI 3" << pad(name, 10) << pad("S" + std::to_string(s), 10)
            << pad(faulty ? std::string() : "S" + std::to_string(s + 1), 10) << std::string(4, ' ') << " 0"
            << " 300"
            << "    " << pad("B", 4) << pad("ZMR", 7) << " 0 O " << fixed(40.0, 2, 6) << ' ' << "K01"
            << "  "
            << " 2"
            << " 3"
            << "\r\n";
        for (int o = 0; o < shape.perSection; ++o) {
            // With six observations the codes are HA, AND, PL, ANF, ANE, EH. A single observation
            // gets HA and no EH, as the first test wins.
            const char* code = o == 0 ? "HA" : o == shape.perSection - 1 ? "EH" : kSectionCodes[1 + o % 4];
            // (the station has six columns: a section of more than 500 observations starts again at 0)
            out << "HI 4" << pad(name, 10) << fixed(std::fmod(o * 2.0, 1000.0), 2, 6) << ' ' << "00000"
                << "01"
                << "02"
                << "00" << pad("DVD", 5) << pad("bild.jpg", 12) << pad(code, 4) << "3A " << fixed(1.5, 2, 7)
                << ' ' << fixed(2.5, 1, 6) << ' ' << fixed(0.5, 1, 4) << ' ' << " 3"
                << " 9"
                << "\r\n";
        }
    }
}

// Values go in without XML escaping, which works because they are plain letters and digits; a
// value with & or < would have to be escaped.
void writeConditionFile(const QString& path, const ConditionFileShape& shape)
{
    std::ofstream out(path.toStdString(), std::ios::binary);
    out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<Identifikation xmlns=\"http://www.ofd-hannover.la/Identifikation\">\n"
           "<Version>2006-10</Version>\n"
           "<Admindaten><Liegenschaft><Liegenschaftsnummer>4711</Liegenschaftsnummer>"
           "<Liegenschaftsbezeichnung>Kaserne</Liegenschaftsbezeichnung></Liegenschaft></Admindaten>\n"
           "<Datenkollektive><Datenstatus>1</Datenstatus><Erstellungsdatum>2024-05-01</Erstellungsdatum>\n"
           "<Kennungen><Kollektiv><Kennung>ZK</Kennung><Kollektivart>2</Kollektivart><Regelwerk>2</Regelwerk>"
           "</Kollektiv></Kennungen>\n"
           "<Zustandsdatenkollektiv><Kennung>ZK</Kennung>\n"
           "<Auftraege><Auftrag><Auftragsbezeichnung>A</Auftragsbezeichnung><Auftragskennung>1</"
           "Auftragskennung>"
           "<Kodiersystem>2</Kodiersystem><Auftragnehmer>Kanal-TV "
           "GmbH</Auftragnehmer></Auftrag></Auftraege>\n";
    const std::string comment(shape.commentCharacters, 'k');
    for (int s = 0; s < shape.sections; ++s) {
        const std::string name = "H" + std::to_string(100000 + s);
        out << "<InspizierteAbwassertechnischeAnlage>\n<Objektbezeichnung>" << name
            << "</Objektbezeichnung>\n<Anlagentyp>1</Anlagentyp>\n"
            << "<Lage><Strassenname>Hauptstrasse</Strassenname><Ortsteilname>Mitte</Ortsteilname></Lage>\n"
            << "<OptischeInspektion>\n<Auftragskennung>1</Auftragskennung>\n<Inspektionsdatum>2024-05-"
            << (10 + s / 1000 % 20) << "</Inspektionsdatum>\n"
            << "<NameUntersucher>Meier</NameUntersucher>\n<Videoablagereferenz>K01</Videoablagereferenz>\n"
            << "<Rohrleitung>\n<Inspektionsrichtung>O</Inspektionsrichtung>\n"
            << "<Inspektionslaenge>40.00</Inspektionslaenge>\n"
            << "<RGrunddaten><KnotenZulauf>S" << s << "</KnotenZulauf><KnotenAblauf>S" << s + 1
            << "</KnotenAblauf><Profilhoehe>300</Profilhoehe><Material>B</Material></RGrunddaten>\n"
            << "<Inspektionsdaten>\n";
        for (int o = 0; o < shape.perSection; ++o) {
            // "BAC-B" becomes the code BAC and the characterisation B. The 6 must match the number
            // of entries in the table.
            const std::string code = kConditionCodes[o % 6];
            out << "<RZustand>\n<InspektionsKode>" << code.substr(0, 3)
                << "</InspektionsKode>\n<Charakterisierung1>" << code.substr(4) << "</Charakterisierung1>\n"
                << "<Station>" << o * 2 << ".00</Station>\n<Timecode>00010200</Timecode>\n"
                << "<Quantifizierung1Numerisch>1.5</Quantifizierung1Numerisch>\n"
                << "<Quantifizierung2Numerisch>2.5</Quantifizierung2Numerisch>\n"
                << "<Streckenschaden>A</Streckenschaden>\n<FotoSpeichermedium>DVD</FotoSpeichermedium>\n"
                << "<Fotodatei>bild" << o << ".jpg</Fotodatei>\n<PositionVon>3</PositionVon>\n"
                << "<PositionBis>9</PositionBis>\n";
            // A length of 0 leaves the element out altogether instead of writing an empty one.
            if (!comment.empty())
                out << "<Kommentar>" << comment << "</Kommentar>\n";
            out << "<Klassifizierung><MaxSKeAuto>3</MaxSKeAuto><MaxSZeAuto>2.5</MaxSZeAuto></"
                   "Klassifizierung>\n"
                << "</RZustand>\n";
        }
        out << "</Inspektionsdaten>\n</Rohrleitung>\n</OptischeInspektion>\n</"
               "InspizierteAbwassertechnischeAnlage>\n";
    }
    // Closes what the header opened, so a shape with no sections still gives a well-formed
    // document.
    out << "</Zustandsdatenkollektiv>\n</Datenkollektive>\n</Identifikation>\n";
}

} // namespace benchfiles
