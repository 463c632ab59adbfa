// The condition-data reader's inspected objects: the stream read object by object (the copy of an
// object, its first observations read as the stream passes them), the sections and manholes with
// their runs, and what a user added to the runs the import replaces.
#include "readers/IsyBau2006ZustReaderPrivate.h"

#include "readers/EnteredByHand.h"

#include "codes/RefTabs.h"
#include "core/app/MainProgram.h"
#include "core/windows/BasicMainWindow.h"
#include "core/windows/FQStatusBar.h"
#include "records/tabFilm.h"
#include "records/TabFilmObjekt.h"
#include "records/TabFilmOffset.h"
#include "records/TabUHaltung.h"
#include "records/TabUntersuchungstag.h"
#include "records/TabUSchacht.h"
#include "records/TabZustand.h"
#include "records/TabZustandSchacht.h"

#include "ado/Statement.h"
#include "basic/Basic.h"
#include "forms/Progress.h"
#include "xml/XmlStream.h"

#include <QFileInfo>

#include <algorithm>
#include <exception>
#include <optional>
#include <utility>

using zustand::FieldRule;
using zustand::Take;

namespace {

// The element paths read for every object, split once.
const xml::ChildPath kPathAuftragskennung(QStringLiteral("OptischeInspektion/Auftragskennung"));
const xml::ChildPath kPathAnlagentyp(QStringLiteral("Anlagentyp"));
const xml::ChildPath kIsyBau2006ZustReaderPathObjektbezeichnung(QStringLiteral("Objektbezeichnung"));
const xml::ChildPath kPathInspektion(QStringLiteral("OptischeInspektion"));
const xml::ChildPath kPathRichtung(QStringLiteral("Rohrleitung/Inspektionsrichtung"));
const xml::ChildPath kPathRGrunddaten(QStringLiteral("Rohrleitung/RGrunddaten"));
const xml::ChildPath kPathProfilart(QStringLiteral("Profilart"));
const xml::ChildPath kPathKGrunddaten(QStringLiteral("Knoten/KGrunddaten"));
const xml::ChildPath kPathInnenschutz(QStringLiteral("Innenschutz"));

} // namespace

void IsyBau2006ZustReader::ReadObjects(xml::StreamReader& in, bool positioned)
{
    m_haltung = std::make_unique<TabUHaltung>();
    m_schacht = std::make_unique<TabUSchacht>();
    m_zustand = std::make_unique<TabZustand>();
    m_zustandSchacht = std::make_unique<TabZustandSchacht>();
    m_tag = std::make_unique<TabUntersuchungstag>();
    m_film = std::make_unique<tabFilm>();
    m_filmObjekt = std::make_unique<TabFilmObjekt>();
    m_filmOffset = std::make_unique<TabFilmOffset>();
    m_progress = forms::createProgressWindow(mainprogram::mainWindow());
    m_firmSize = exchange::TextSize(*m_tag->Recordset(), QStringLiteral("Firma"));
    for (const bool manhole : {false, true})
        m_observationSizes[manhole] =
            exchange::TextSizes(observationTableOf(manhole).table, observationTableOf(manhole).columns);
    {
        const records::FilterGuard haltungFilter(m_haltung->Recordset());
        const records::FilterGuard schachtFilter(m_schacht->Recordset());
        const records::FilterGuard tagFilter(m_tag->Recordset());
        const records::FilterGuard zustandFilter(m_zustand->Recordset());
        const records::FilterGuard zustandSchachtFilter(m_zustandSchacht->Recordset());
        m_haltung->setParentId(m_untersuchungId);
        m_schacht->setParentId(m_untersuchungId);
        m_tag->setParentId(m_untersuchungId);
        m_film->setParentId(m_untersuchungId);
        m_haltung->setSetNULL(m_leereFelder);
        m_schacht->setSetNULL(m_leereFelder);
        FQStatusBar::instance().Text(QStringLiteral("Importiere '") + m_datei + QStringLiteral("'"));
        // The objects are not counted before (the file is read once): the bar follows the part
        // of the file read, in KiB.
        const auto readKiB = [&in] { return int32_t(std::min<qint64>(in.bytesConsumed() / 1024, INT32_MAX)); };
        m_progress->Init(QStringLiteral("Abwassertechnische Anlagen"), QString(),
                         int32_t(std::clamp<qint64>(QFileInfo(m_datei).size() / 1024, 1, INT32_MAX)), 0,
                         QStringLiteral("Isybau 2006 Zustandsdaten Import"));
        m_progress->Show();
        bool matching = positioned; // the stream stands on an element of the chosen collective
        bool filme = false;
        bool first = positioned;
        while (std::exchange(first, false) || in.nextElement()) {
            const int depth = in.depth();
            const QString name = in.localName();
            if (depth == 0 || (depth == 1 && name == QLatin1String("Datenkollektive")))
                continue;
            if (depth == 2 && name == QLatin1String("Zustandsdatenkollektiv")) {
                matching = false;
                continue;
            }
            if (depth == 3 && name == QLatin1String("Kennung")) {
                matching = in.expand().text() == m_kennung;
            } else if (depth == 3 && matching &&
                       name == QLatin1String("InspizierteAbwassertechnischeAnlage")) {
                const xml::Document object = CopyObject(in);
                if (in.ok())
                    ReadObject(object.root());
                m_progress->Wert(readKiB());
                // The window's own pump: events run (and the window is repainted) at its bounded
                // rate, not at every object.
                m_progress->SetMeldung2();
            } else if (depth == 3 && matching && name == QLatin1String("Filme")) {
                // The schema puts the films after the objects, so their sections are written.
                ReadFilme(in.expand());
                filme = true;
            }
            in.skipSubtree();
        }
        if (filme) {
            m_film->Recordset()->setFilter(0);
            m_filmObjekt->Recordset()->setFilter(0);
        }
        m_progress->Hide();
    }
    FQStatusBar::instance().Bereit();
    m_observationInsert[0].reset();
    m_observationInsert[1].reset();
    m_rest.reset();
    m_progress.reset();
    m_filmOffset.reset();
    m_filmObjekt.reset();
    m_film.reset();
    m_tag.reset();
    m_zustandSchacht.reset();
    m_zustand.reset();
    m_schacht.reset();
    m_haltung.reset();
}

xml::Document IsyBau2006ZustReader::CopyObject(xml::StreamReader& in)
{
    m_restOf[0].clear();
    m_restOf[1].clear();
    forgetReadAhead();
    m_copiedName.reset();
    xml::DocumentBuilder builder(in.localName(), in.namespaceUri());
    CopyBelow(in, builder, builder.root(), 0, false);
    return builder.take();
}

void IsyBau2006ZustReader::CopyBelow(xml::StreamReader& in, xml::DocumentBuilder& builder,
                                     const xml::Node& parent, int level, bool manhole)
{
    // Only the elements the reader reads the observations from are gone into (the first of their
    // names, as Node::child finds them); every other element is taken whole, its nodes moved out of
    // the stream into the copy of the object. The observations themselves are read as the stream
    // passes them, once the copy holds the object's name: their rows and problems wait for their
    // run (ReadObservations), and the stream's parser frees their nodes and builds the next ones
    // of them.
    const int depth = in.depth();
    const std::vector<int> position = level == 3 ? in.position() : std::vector<int>();
    bool inspection = false, pipe = false, node = false, data = false; // met already
    int32_t elements = 0;
    qint64 copiedBytes = 0; // of the file, by the observations read with the object
    while (in.nextElementBelow(depth)) {
        if (level == 3 && (!m_restOf[manhole].empty() || elements >= m_observationsKept ||
                           copiedBytes >= m_observationBytesKept)) {
            if (m_restOf[manhole].empty()) {
                m_restOf[manhole] = position;
                m_restFrom[manhole] = elements;
            }
            in.skipSubtree();
            continue;
        }
        ++elements;
        // (the name's bytes, compared before the stream moves on)
        const QByteArrayView name = in.localNameUtf8();
        int below = -1; // the level of the element gone into
        if (level == 0 && !inspection && name == QByteArrayView("OptischeInspektion"))
            below = 1, inspection = true;
        else if (level == 1 && !pipe && name == QByteArrayView("Rohrleitung"))
            below = 2, pipe = true, manhole = false;
        else if (level == 1 && !node && name == QByteArrayView("Knoten"))
            below = 2, node = true, manhole = true;
        else if (level == 2 && !data && name == QByteArrayView("Inspektionsdaten"))
            below = 3, data = true;
        if (below >= 0) {
            CopyBelow(in, builder, builder.appendShallowCopy(parent, in.current()), below, manhole);
        } else if (level == 3 && m_copiedName) {
            // (what else the container holds is read by nothing)
            const qint64 before = in.bytesConsumed();
            if (name == (manhole ? QByteArrayView("KZustand") : QByteArrayView("RZustand"))) {
                const xml::Node obs = in.expand();
                if (!obs.isNull()) {
                    std::vector<ReadObservationRow>& ahead = m_readAhead[manhole];
                    size_t& count = m_readAheadCount[manhole];
                    if (count == ahead.size())
                        ahead.emplace_back();
                    ReadObservation(*m_copiedName, obs, manhole, ahead[count++]);
                }
            }
            in.skipSubtree();
            copiedBytes += in.bytesConsumed() - before;
        } else {
            const bool objectName =
                level == 0 && !m_copiedName && name == QByteArrayView("Objektbezeichnung");
            const qint64 before = level == 3 ? in.bytesConsumed() : 0;
            const xml::Node taken = builder.appendTaken(parent, in);
            in.skipSubtree();
            if (level == 3)
                copiedBytes += in.bytesConsumed() - before;
            else if (objectName && !taken.isNull())
                m_copiedName = taken.text();
        }
    }
}

void IsyBau2006ZustReader::ReadObject(const xml::Node& anlage)
{
    m_fileObjects.insert(textOf(anlage.child(kIsyBau2006ZustReaderPathObjektbezeichnung)));
    // The tightness tests of the chosen order, whatever the object's inspection
    for (const xml::Node& test : anlage.child(QStringLiteral("Dichtheitspruefungen")).children())
        if (test.name() == QLatin1String("Pruefung") &&
            OfChosenOrder(textOf(test.child(QStringLiteral("Auftragskennung")))))
            ++m_unread[UnreadKind::TightnessTest];
    const xml::Node kennung = anlage.child(kPathAuftragskennung);
    if (kennung.isNull())
        return;
    const xml::Node typNode = anlage.child(kPathAnlagentyp);
    if (!OfChosenOrder(kennung.text())) {
        // The inspection of another order of the collective is that order's; one of an order the
        // file does not hold is named, with its key.
        if (!OfOrderOfFile(kennung.text()))
            LogXmlError(1305, kennung, wholeNumber(textOf(typNode)) == 3 ? kSchacht : kHaltung,
                        textOf(anlage.child(kIsyBau2006ZustReaderPathObjektbezeichnung)),
                        QStringLiteral("Auftragskennung"), xsd::collapse(kennung.text()));
        return;
    }
    CountUnread(anlage.child(QStringLiteral("OptischeInspektion")));
    const std::optional<int32_t> typ = wholeNumber(textOf(typNode));
    if (!typ) {
        LogXmlError(1301, typNode.isNull() ? anlage : typNode, kHaltung,
                    textOf(anlage.child(kIsyBau2006ZustReaderPathObjektbezeichnung)), QStringLiteral("Anlagentyp"));
        return;
    }
    if (*typ == 1 || *typ == 2)
        ReadHaltung(anlage, *typ);
    else if (*typ == 3)
        ReadSchacht(anlage);
}

void IsyBau2006ZustReader::ReadHaltung(const xml::Node& anlage, int32_t anlagenTyp)
{
    const xml::Node inspektion = anlage.child(kPathInspektion);
    QString name;
    int32_t id = 0;
    try {
        const xml::Node nameNode = anlage.child(kIsyBau2006ZustReaderPathObjektbezeichnung);
        if (nameNode.isNull())
            raiseError(QStringLiteral("Das Objekt hat keine Objektbezeichnung."));
        name = nameNode.text();
        if (exchange::Length(name) > 30) {
            LogXmlError(1307, nameNode, kHaltung, name);
            return;
        }
        const xml::Node direction = inspektion.child(kPathRichtung);
        if (direction.isNull()) {
            // a section without its inspection direction has no run to read into: reported
            LogXmlError(1303, anlage, kHaltung, name, QStringLiteral("Inspektionsrichtung"));
            return;
        }
        if (!m_haltung->AddNew(m_typ, name, m_importId, direction.text())) {
            // adding only new records passes over a section that holds a run in this direction
            LogXmlError(154, anlage, kHaltung, name, name);
            return;
        }
        // The run of the file's direction that an earlier import placed in a section entered by
        // hand makes way for this delivery's; what a user added to the runs that go is named.
        if (m_haltung->EnteredByHand())
            m_haltung->ReplaceImportedRun(direction.text(), m_importId);
        NameDroppedRuns(m_haltung->TakeDroppedRuns(), basic::CLng(m_haltung->Value(QStringLiteral("Id"))),
                        false, name, anlage);
        // A section entered by hand keeps its own run of the file's direction: the file's run is
        // refused, as a section file refuses it, and the section is left as it was.
        if (m_haltung->EnteredByHand() &&
            m_zustand->IstInspRichtungVorhanden(basic::CLng(m_haltung->Value(QStringLiteral("Id"))),
                                                direction.text())) {
            cancelPending(m_haltung->Recordset());
            LogXmlError(124, direction, kHaltung, name, QVariantList{name, direction.text()});
            return;
        }
        const ado::RecordsetPtr rs = m_haltung->Recordset();
        // An existing section is overwritten with the file's values in every mode (adding only new
        // records adds its run in a new direction below); one entered by hand keeps its own
        // columns and only gets the file's run (its classification results, which the run makes
        // out of date, were reset when it was found).
        if (m_haltung->EnteredByHand()) {
            m_haltung->Update();
        } else {
            Target t{kHaltung, name, [&](const QString& c, const QVariant& v) { rs->setValue(c, v); },
                     [&](const QString& c, const QVariant& v) { m_haltung->setValue(c, v); }, rs.get()};
            // (a section found keeps its name and survey unless the file writes them otherwise)
            m_haltung->setValueIfOther(QStringLiteral("Name"), name);
            t.value(QStringLiteral("AnlagenTyp"), anlagenTyp);
            Apply(zustand::SectionRules(), anlage, t);
            const xml::Node grund = inspektion.child(kPathRGrunddaten);
            if (!grund.isNull()) {
                Apply(zustand::SectionBasicRules(), grund, t);
                const xml::Node profil = grund.child(kPathProfilart);
                if (!profil.isNull())
                    t.value(QStringLiteral("ProfilartId"), GetProfilartId(profil.text(), name, grund));
                static const xml::ChildPath paths[] = {xml::ChildPath(QStringLiteral("Material")),
                                                       xml::ChildPath(QStringLiteral("Innenschutz")),
                                                       xml::ChildPath(QStringLiteral("Kanalart"))};
                const std::pair<const char*, RefTab*> lookups[] = {{"Material", &gRefMaterial()},
                                                                   {"Innenschutz", &gRefInnenschutz()},
                                                                   {"Kanalart", &gRefKanal()}};
                const char* columns[] = {"MaterialID", "InnenschutzID", "KanalartID"};
                for (int i = 0; i < 3; ++i) {
                    const QString text = textOf(grund.child(paths[i]));
                    if (text.isEmpty())
                        continue;
                    const QString column = QString::fromLatin1(columns[i]);
                    t.value(column, lookups[i].second->Id(text));
                    if (basic::IsNull(m_haltung->Value(column)))
                        LogXmlError(1305, grund, kHaltung, name, QString::fromLatin1(lookups[i].first), text);
                }
            }
            Apply(zustand::SectionRatingRules(), inspektion, t);
            t.value(QStringLiteral("AenderungDatum"), basic::Now());
            m_haltung->setValueIfOther(QStringLiteral("UntersuchungId"), m_untersuchungId);
            t.value(QStringLiteral("ImportID"), m_importId);
            m_haltung->Update();
            // The manual class a user typed, reset with the results the file replaces, is named
            // unless the file brings it again.
            const QVariant dropped = m_haltung->TakeDroppedManualClass();
            if (!basic::IsNull(dropped) && !exchange::SameValue(dropped, m_haltung->Value(QStringLiteral("HKlasseM"))))
                LogXmlError(exchange::kWarnClassDropped, anlage, kHaltung, name,
                            exchange::DroppedClassParameters(exchange::kKindHaltung, name, dropped,
                                                             exchange::XmlTail(kHaltung, name)));
        }
        id = basic::CLng(m_haltung->Value(QStringLiteral("Id")));
    } catch (const std::exception& e) {
        cancelPending(m_haltung->Recordset());
        LogXmlError(1, anlage, QStringLiteral("Haltung"), name, isybau::ErrorDescription(e));
        return;
    }
    ReadHaltungZustand(id, inspektion, name);
}

QVariant IsyBau2006ZustReader::GetProfilartId(const QString& text, const QString& name,
                                              const xml::Node& grunddaten)
{
    const std::optional<double> number = zustand::ParseDecimal(text);
    if (!number) {
        LogXmlError(1301, grunddaten, kHaltung, name, QStringLiteral("Profilart"));
        return QVariant();
    }
    const ado::RecordsetPtr rs = gRefProfil().Recordset();
    if (rs && !(rs->bof() && rs->eof())) {
        for (rs->moveFirst(); !rs->eof(); rs->moveNext()) {
            const QVariant isybau = rs->value(QStringLiteral("IsybauID"));
            if (!basic::IsNull(isybau) && basic::CDbl(isybau) == *number)
                return rs->value(QStringLiteral("Id"));
        }
    }
    LogXmlError(1305, grunddaten, kHaltung, name, QStringLiteral("Profilart"), text);
    return QVariant();
}

void IsyBau2006ZustReader::NameDroppedRuns(std::vector<records::DroppedRun> dropped, int32_t objectId,
                                           bool manhole, const QString& name, const xml::Node& anlage)
{
    const QString& kind = manhole ? exchange::kKindSchacht : exchange::kKindHaltung;
    for (records::DroppedRun& run : dropped) {
        for (const records::DroppedRun::Observation& o : run.handAdded)
            LogXmlError(exchange::kWarnObservationDropped, anlage, manhole ? kSchacht : kHaltung, name,
                        exchange::DroppedObservationParameters(
                            kind, name, run, o, exchange::XmlTail(manhole ? kSchacht : kHaltung, name)));
        if (!run.remark.trimmed().isEmpty())
            m_heldRemarks.push_back({objectId, manhole, name, std::move(run)});
    }
}

void IsyBau2006ZustReader::HeldRemarksMet(int32_t objectId, bool manhole, const QString& direction,
                                          const QVariant& remark, const xml::Node& inspektion)
{
    const QString written = basic::Nz(remark, QString()).toString().trimmed();
    for (auto it = m_heldRemarks.begin(); it != m_heldRemarks.end();) {
        if (it->objectId != objectId || it->manhole != manhole ||
            (!manhole && it->run.direction.compare(direction, Qt::CaseInsensitive) != 0)) {
            ++it;
            continue;
        }
        // The file brings the remark again: nothing of the user's is lost.
        if (it->run.remark.trimmed() != written)
            LogXmlError(exchange::kWarnRemarkDropped, inspektion, manhole ? kSchacht : kHaltung, it->name,
                        exchange::DroppedRemarkParameters(
                            manhole ? exchange::kKindSchacht : exchange::kKindHaltung, it->name, it->run,
                            exchange::XmlTail(manhole ? kSchacht : kHaltung, it->name)));
        it = m_heldRemarks.erase(it);
    }
}

void IsyBau2006ZustReader::NameHeldRemarks()
{
    for (const HeldRemark& held : std::exchange(m_heldRemarks, {}))
        LogXmlError(exchange::kWarnRemarkDropped, QString(), held.manhole ? kSchacht : kHaltung, held.name,
                    exchange::DroppedRemarkParameters(
                        held.manhole ? exchange::kKindSchacht : exchange::kKindHaltung, held.name, held.run,
                        exchange::XmlTail(held.manhole ? kSchacht : kHaltung, held.name)));
}

void IsyBau2006ZustReader::ReadHaltungZustand(int32_t haltungId, const xml::Node& inspektion,
                                              const QString& name)
{
    int32_t runId = 0;
    try {
        const QString direction = textOf(inspektion.child(kPathRichtung));
        m_zustand->setParentId(haltungId);
        // The run of the section in this direction is overwritten when there is one; the same
        // section twice in one file thus gives one run, the second object's observations appended
        // to the first one's.
        if (!m_zustand->IstInspRichtungVorhanden(haltungId, direction))
            m_zustand->AddNew();
        const ado::RecordsetPtr rs = m_zustand->Recordset();
        Target t{kHaltung, name, [&](const QString& c, const QVariant& v) { rs->setValue(c, v); },
                 [&](const QString& c, const QVariant& v) { m_zustand->setValue(c, v); }, rs.get()};
        t.value(QStringLiteral("UHaltungID"), haltungId);
        t.value(QStringLiteral("InspRichtung"), direction);
        t.value(QStringLiteral("ImportID"), m_importId);
        Apply(zustand::SectionRunRules(), inspektion, t);
        t.value(QStringLiteral("AenderungDatum"), basic::Now());
        if (!m_order.isNull()) {
            const QVariant tag = ReadUntersuchungstag(
                inspektion, basic::Nz(m_haltung->Value(QStringLiteral("Ortsteil")), QString()).toString());
            if (!basic::IsNull(tag) && basic::CLng(tag) > 0)
                t.value(QStringLiteral("UntersuchungstagID"), tag);
        }
        m_zustand->Update();
        runId = basic::CLng(m_zustand->Value(QStringLiteral("Id")));
        HeldRemarksMet(haltungId, false, direction, m_zustand->Value(QStringLiteral("Bemerkung")),
                       inspektion);
    } catch (const std::exception& e) {
        cancelPending(m_zustand->Recordset());
        LogXmlError(1, inspektion, kHaltung, name, isybau::ErrorDescription(e));
        return;
    }
    ReadObservations(runId, name, inspektion, false);
}

void IsyBau2006ZustReader::ReadSchacht(const xml::Node& anlage)
{
    const xml::Node inspektion = anlage.child(kPathInspektion);
    QString name;
    int32_t id = 0;
    try {
        const xml::Node nameNode = anlage.child(kIsyBau2006ZustReaderPathObjektbezeichnung);
        if (nameNode.isNull())
            raiseError(QStringLiteral("Das Objekt hat keine Objektbezeichnung."));
        name = nameNode.text();
        if (exchange::Length(name) > 30) {
            LogXmlError(1307, nameNode, kSchacht, name);
            return;
        }
        // Adding only new records passes over a manhole the survey holds, as a section: said so.
        if (!m_schacht->AddNew(m_typ, name, m_importId)) {
            LogXmlError(155, anlage, kSchacht, name, name);
            return;
        }
        NameDroppedRuns(m_schacht->TakeDroppedRuns(), basic::CLng(m_schacht->Value(QStringLiteral("Id"))),
                        true, name, anlage);
        // A manhole entered by hand keeps what the user entered: while it holds a run of its own
        // the file's run is refused, as a section refuses the run of a direction it has a run of,
        // unless the file's run takes the place of one an earlier import placed in it; else it
        // gets the file's run and keeps its own columns.
        if (m_schacht->EnteredByHand() && !m_schacht->ImportedRunsReplaced() && m_schacht->HoldsRun()) {
            LogXmlError(1, anlage, kSchacht, name, TabUSchacht::RunRefusedText(name));
            return;
        }
        if (!m_schacht->EnteredByHand()) {
            const ado::RecordsetPtr rs = m_schacht->Recordset();
            Target t{kSchacht, name, [&](const QString& c, const QVariant& v) { rs->setValue(c, v); },
                     [&](const QString& c, const QVariant& v) { m_schacht->setValue(c, v); }, rs.get()};
            m_schacht->setValueIfOther(QStringLiteral("Name"), name);
            Apply(zustand::ManholeRules(), anlage, t);
            const xml::Node grund = inspektion.child(kPathKGrunddaten);
            if (!grund.isNull()) {
                const QString innenschutz = textOf(grund.child(kPathInnenschutz));
                if (!innenschutz.isEmpty()) {
                    t.value(QStringLiteral("InnenschutzID"), gRefInnenschutz().Id(innenschutz));
                    if (basic::IsNull(m_schacht->Value(QStringLiteral("InnenschutzID"))))
                        LogXmlError(1305, grund, kSchacht, name, QStringLiteral("Innenschutz"), innenschutz);
                }
                Apply(zustand::ManholeBasicRules(), grund, t);
            }
            Apply(zustand::ManholeRatingRules(), inspektion, t);
            t.value(QStringLiteral("AenderungDatum"), basic::Now());
            m_schacht->setValueIfOther(QStringLiteral("UntersuchungId"), m_untersuchungId);
            t.value(QStringLiteral("ImportID"), m_importId);
            m_schacht->Update();
            // The manual class a user typed, reset with the results the file replaces, is named
            // unless the file brings it again.
            const QVariant dropped = m_schacht->TakeDroppedManualClass();
            if (!basic::IsNull(dropped) && !exchange::SameValue(dropped, m_schacht->Value(QStringLiteral("SKlasseM"))))
                LogXmlError(exchange::kWarnClassDropped, anlage, kSchacht, name,
                            exchange::DroppedClassParameters(exchange::kKindSchacht, name, dropped,
                                                             exchange::XmlTail(kSchacht, name)));
        }
        id = basic::CLng(m_schacht->Value(QStringLiteral("Id")));
    } catch (const std::exception& e) {
        cancelPending(m_schacht->Recordset());
        LogXmlError(1, anlage, kSchacht, name, isybau::ErrorDescription(e));
        return;
    }
    ReadSchachtZustand(id, inspektion, name);
}

void IsyBau2006ZustReader::ReadSchachtZustand(int32_t schachtId, const xml::Node& inspektion,
                                              const QString& name)
{
    int32_t runId = 0;
    try {
        m_zustandSchacht->setParentId(schachtId);
        m_zustandSchacht->AddNew();
        const ado::RecordsetPtr rs = m_zustandSchacht->Recordset();
        Target t{kSchacht, name, [&](const QString& c, const QVariant& v) { rs->setValue(c, v); },
                 [&](const QString& c, const QVariant& v) { m_zustandSchacht->setValue(c, v); }, rs.get()};
        t.value(QStringLiteral("USchachtID"), schachtId);
        t.value(QStringLiteral("ImportID"), m_importId);
        if (!m_order.isNull()) {
            Apply(zustand::ManholeRunRules(), inspektion, t);
            t.value(QStringLiteral("AenderungDatum"), basic::Now());
            const QVariant tag = ReadUntersuchungstag(
                inspektion, basic::Nz(m_schacht->Value(QStringLiteral("Ortsteil")), QString()).toString());
            if (!basic::IsNull(tag) && basic::CLng(tag) > 0)
                t.value(QStringLiteral("UntersuchungstagID"), tag);
        }
        m_zustandSchacht->Update();
        runId = basic::CLng(m_zustandSchacht->Value(QStringLiteral("Id")));
        HeldRemarksMet(schachtId, true, QString(), m_zustandSchacht->Value(QStringLiteral("Bemerkung")),
                       inspektion);
    } catch (const std::exception& e) {
        cancelPending(m_zustandSchacht->Recordset());
        LogXmlError(1, inspektion, kSchacht, name, isybau::ErrorDescription(e));
        return;
    }
    ReadObservations(runId, name, inspektion, true);
}
