#include "Isybau96HReader.h"

#include "readers/EnteredByHand.h"

#include "checks/Checker.h"
#include "codes/KuerzelTab.h"
#include "codes/KuerzelTab01.h"
#include "codes/RefTabs.h"
#include "core/data/ProjectCatalogue.h"
#include "core/data/TabellenID.h"
#include "errors/ErrorLogger.h"
#include "records/TabAuswahl.h"
#include "records/TabLiegenschaft.h"
#include "records/TabUHaltung.h"
#include "records/TabUntersuchung.h"
#include "records/TabUntersuchungstag.h"
#include "records/TabZustand.h"

#include "basic/Basic.h"
#include "com/ComError.h"
#include "fixedcolumn/FixedColumnReader.h"

namespace {

const QString kIsybau96HReaderSource = QStringLiteral("FQ61.ISybau96HReader");
constexpr int32_t kUndefinedCode96 = 1;
constexpr int32_t kUndefinedCode01 = 15001;
// The native error of a run refused for a direction its section has already.
constexpr int32_t kDuplicateDirection = int32_t(0xF9BBF9BBu);
constexpr int32_t kIsybau96HReaderSlotInspektion = 5; // the counter of the observations' Id

// The columns of an observation row the reader writes, in this order.
enum ObservationColumn {
    oId,
    oZustandID,
    oStationierung,
    oTmcStd,
    oTmcMin,
    oTmcSec,
    oTmcVollHalb,
    oBildMedium,
    oBildDatei,
    oSchadensklasse,
    oStreckenschaden,
    oStreckenschadenNr,
    oBemerkung,
    oKuerzelID,
    oNumZusatz1,
    oNumZusatz2,
    oRissbreite,
    oPositionVon,
    oPositionBis,
    oImportID,
};
const QStringList kObservationColumns = {QStringLiteral("ID"),
                                         QStringLiteral("ZustandID"),
                                         QStringLiteral("Stationierung"),
                                         QStringLiteral("TmcStd"),
                                         QStringLiteral("TmcMin"),
                                         QStringLiteral("TmcSec"),
                                         QStringLiteral("TmcVollHalb"),
                                         QStringLiteral("BildMedium"),
                                         QStringLiteral("BildDatei"),
                                         QStringLiteral("Schadensklasse"),
                                         QStringLiteral("Streckenschaden"),
                                         QStringLiteral("StreckenschadenNr"),
                                         QStringLiteral("Bemerkung"),
                                         QStringLiteral("KuerzelID"),
                                         QStringLiteral("NumZusatz1"),
                                         QStringLiteral("NumZusatz2"),
                                         QStringLiteral("Rissbreite"),
                                         QStringLiteral("PositionVon"),
                                         QStringLiteral("PositionBis"),
                                         QStringLiteral("ImportID")};

QString text(const QVariant& v)
{
    return v.isNull() ? QString() : v.toString();
}

// Discards a pending edit of a recordset, ignoring errors.
void cancelPendingIsybau96HReader(const ado::RecordsetPtr& rs)
{
    try {
        if (rs && rs->editMode() != ado::adEditNone)
            rs->cancelUpdate();
    } catch (const com::ComError&) {
    }
}

} // namespace

Isybau96HReader::Isybau96HReader()
    : FixedColumnImport(kIsybau96HReaderSource, {QStringLiteral("H "), QStringLiteral("HI 1"), QStringLiteral("HI 2"),
                                  QStringLiteral("HI 3"), QStringLiteral("HI 4")})
{
}

Isybau96HReader::~Isybau96HReader() = default;

int Isybau96HReader::Read(const QString& strDateiName, const QString& strLiegenschaft,
                          const QString& strUntersuchung, int iTyp, bool bAuswahl, int lAuswahlID,
                          bool bLeereFelder, bool bDatenFehler, bool bASCII)
{
    m_liegenschaft = strLiegenschaft;
    m_untersuchung = strUntersuchung;
    m_typ = iTyp;
    m_auswahl = bAuswahl;
    m_auswahlId = lAuswahlID;
    m_leereFelder = bLeereFelder;
    m_datenFehler = bDatenFehler;
    return CheckedRun(
        strDateiName, bASCII,
        m_version == 2 ? QStringLiteral("Isybau '01 H Import") : QStringLiteral("Isybau '96 H Import"),
        QStringLiteral("Haltungsdatei"),
        [this] {
            RunIds ids;
            ids.liegenschaft = ReadLiegenschaft();
            if (ids.liegenschaft != 0)
                ids.untersuchung = ReadUntersuchung(ids.liegenschaft);
            if (ids.untersuchung != 0)
                ReadHaltungen(ids.untersuchung);
            return ids;
        },
        [this](Checker& checker, const RunIds& ids) {
            return checker.Import(ids.liegenschaft, ids.untersuchung, m_importId, !m_datenFehler);
        },
        AfterCheck::RequeryAll,
        {BulkTable{QStringLiteral("rsInspektion"), QStringLiteral("Inspektion"),
                   QStringLiteral("ZustandID")}});
}

int32_t Isybau96HReader::ReadLiegenschaft()
{
    int32_t id = 0;
    try {
        in().rewind();
        const QString kind = FeldA(2);
        TabLiegenschaft liegenschaft;
        if (kind != QLatin1String("H ")) {
            LogDateiFehler(103);
            LogDateiFehler(101);
            liegenschaft.AddNew(m_typ, m_liegenschaft);
            // (a property entered by hand keeps what was entered: the file fills only its empty
            // columns)
            TakeProperty(liegenschaft, m_liegenschaft);
            WriteProperty(liegenschaft, QStringLiteral("VersionsNr"), QStringLiteral("0196"));
            StampProperty(liegenschaft);
            liegenschaft.Update();
            id = liegenschaft.Value(QStringLiteral("ID")).toInt();
            m_reRead = true;
        } else {
            liegenschaft.setSetNULL(m_leereFelder);
            const QString version = text(FeldATrim(4));
            if (version != (m_version == 2 ? QLatin1String("0601") : QLatin1String("0196")))
                LogDateiFehler(107);
            Skip(1);
            const QString fileName = text(FeldATrim(10));
            const QString name = m_liegenschaft.isEmpty() ? fileName : m_liegenschaft;
            liegenschaft.AddNew(m_typ, name);
            // (a property entered by hand keeps what was entered: the header lines fill only its
            // empty columns)
            TakeProperty(liegenschaft, name);
            ReadHeaderLine1(liegenschaft);
            NextRecord();
            if (FeldA(2) != QLatin1String("H ")) {
                LogDateiFehler(103);
                LogDateiFehler(102);
                m_reRead = true;
            } else {
                ReadHeaderLine2(liegenschaft);
            }
            StampProperty(liegenschaft);
            liegenschaft.Update();
            id = liegenschaft.Value(QStringLiteral("ID")).toInt();
        }
        progress().Wert(AktZeile());
    } catch (const com::ComError&) {
        cancelPendingIsybau96HReader(catalogue().rs(QStringLiteral("rsLiegenschaft")));
        LogDbFailure();
        id = 0;
    }
    return id;
}

int32_t Isybau96HReader::ReadUntersuchung(int32_t lLiegenschaftId)
{
    int32_t id = 0;
    TabUntersuchung untersuchung;
    try {
        untersuchung.setSetNULL(m_leereFelder);
        untersuchung.setParentId(lLiegenschaftId);
        if (untersuchung.AddNew(m_typ, m_untersuchung)) {
            // (a survey entered by hand keeps what was entered)
            WriteSurvey(untersuchung, lLiegenschaftId, m_untersuchung);
            untersuchung.Update();
        }
        id = untersuchung.Value(QStringLiteral("ID")).toInt();
        untersuchung.Recordset()->setFilter(0);
    } catch (const com::ComError&) {
        cancelPendingIsybau96HReader(untersuchung.Recordset());
        LogDbFailure();
        try {
            untersuchung.Recordset()->setFilter(0);
        } catch (const com::ComError&) {
        }
        id = 0;
    }
    return id;
}

void Isybau96HReader::ReadHaltungen(int32_t lUntersuchungId)
{
    progress().SetMeldung(QStringLiteral("Haltungen"));
    NextRecord();
    QVariant key = Key();
    m_haltung = std::make_unique<TabUHaltung>();
    m_zustand = std::make_unique<TabZustand>();
    // The observations, the bulk of a file, go in through prepared inserts of the reader.
    m_observations = std::make_unique<BulkRow>(QStringLiteral("Inspektion"), kObservationColumns);
    m_observations->setNullFlag(m_leereFelder);
    m_tag = std::make_unique<TabUntersuchungstag>();
    m_haltung->setSetNULL(m_leereFelder);
    m_zustand->setSetNULL(m_leereFelder);
    m_tag->setSetNULL(m_leereFelder);
    if (m_auswahl) {
        m_auswahlTab = std::make_unique<TabAuswahl>();
        m_auswahlTab->GetHaltungRecordset(m_auswahlId);
    }
    records::FilterGuard haltungFilter(m_haltung->Recordset());
    try {
        m_haltung->setParentId(lUntersuchungId);
        QString name;
        bool stop = false;
        while (!AtEnd() && !stop) {
            int32_t tagId = 0;
            if (text(key) == QLatin1String("HI 1")) {
                tagId = ReadUntersuchungstag(lUntersuchungId);
                NextRecord();
                key = Key();
            } else {
                LogReihenfolge(QStringLiteral("HI 1"), text(key));
            }
            while (!AtEnd() && text(key) != QLatin1String("HI 1")) {
                progress().Wert(AktZeile());
                if (CancelRequested()) {
                    stop = true;
                    break;
                }
                const QString k = text(key);
                if (k == QLatin1String("HI 2") || k == QLatin1String("HI 3")) {
                    const int32_t zustandId = ReadHaltung(lUntersuchungId, tagId, name);
                    NextRecord();
                    key = Key();
                    while (!key.isNull() && key.toString() == QLatin1String("HI 4")) {
                        if (zustandId != 0)
                            ReadInspektion(zustandId, name);
                        NextRecord();
                        key = Key();
                    }
                } else {
                    LogReihenfolge(QStringLiteral("HI 2"), k);
                    if (k == QLatin1String("HI 4")) {
                        name = text(FeldATrim(10));
                        LogDateiFehler(127, name);
                    }
                    NextRecord();
                    key = Key();
                }
            }
        }
    } catch (...) {
        LogLoopFailure(QStringLiteral("Isybau96HReader"));
    }
    try {
        haltungFilter.restore();
        m_tag->Recordset()->setFilter(0);
    } catch (const com::ComError&) {
    }
    m_auswahlTab.reset();
    m_tag.reset();
    m_observations.reset();
    m_zustand.reset();
    m_haltung.reset();
}

int32_t Isybau96HReader::ReadUntersuchungstag(int32_t lUntersuchungId)
{
    NoteSurveyDay(nullptr);
    try {
        m_tag->setParentId(lUntersuchungId);
        const SurveyDay day = ReadSurveyDay();
        if (m_tag->AddNew(m_typ, day.firma, day.date)) {
            m_tag->setValue(QStringLiteral("UntersuchungID"), lUntersuchungId);
            m_tag->setValue(QStringLiteral("UtagDatum"), day.date);
            WritePlace(*m_tag, day, m_leereFelder);
            m_tag->setValue(QStringLiteral("Firma"), day.firma);
            m_tag->Update();
        }
        return m_tag->Value(QStringLiteral("ID")).toInt();
    } catch (const com::ComError& e) {
        cancelPendingIsybau96HReader(m_tag->Recordset());
        NoteSurveyDay(&e);
        LogDbProblem();
        return 0;
    }
}

int32_t Isybau96HReader::ReadHaltung(int32_t lUntersuchungId, int32_t lUntersuchungstagId, QString& strName)
{
    const ado::RecordsetPtr rsZustand = m_zustand->Recordset();
    int32_t haltungId = 0;
    QVariant richtung;
    try {
        // The filter to the survey is set once for the run (a filter set anew for every block
        // would read the whole section recordset again each time).
        if (m_haltung->ParentId() != lUntersuchungId)
            m_haltung->setParentId(lUntersuchungId);
        in().reReadLine();
        QString key = text(FeldATrim(4));
        if (key != QLatin1String("HI 2") && key != QLatin1String("HI 3"))
            return 0;
        strName = text(FeldATrim(10));
        progress().SetMeldung2(strName);
        if (key == QLatin1String("HI 3"))
            LogDateiFehler(126, strName);
        bool taken = false;
        if (SkipRunOfRefusedDay(QStringLiteral("der Haltung"), strName)) {
            // the block is passed over: the section keeps its runs
        } else if (m_auswahl) {
            taken = IsInAuswahl(strName) && m_haltung->AddNew(fqUpdate, strName, m_importId, QString());
        } else {
            taken = m_haltung->AddNew(m_typ, strName, m_importId, QString());
            // Adding only new records passes over a section the survey holds: said so.
            if (!taken)
                LogDateiFehler(154, strName);
        }
        // What a user added to the runs that the file's run replaces is named.
        NameDroppedRuns(m_haltung->TakeDroppedRuns(), exchange::kKindHaltung, strName);
        QString secondName = strName;
        // A section entered by hand keeps its own columns: it only gets the file's run (its
        // classification results, which the run makes out of date, were reset when it was found).
        const bool own = taken && !m_haltung->EnteredByHand();
        const auto write = [&](const QString& column, const QVariant& value) {
            if (own)
                m_haltung->setValue(column, value);
        };
        if (taken) {
            haltungId = m_haltung->Value(QStringLiteral("ID")).toInt();
            // (a section found keeps its survey and name unless the file writes them otherwise)
            if (own) {
                m_haltung->setValueIfOther(QStringLiteral("UntersuchungID"), lUntersuchungId);
                m_haltung->setValueIfOther(QStringLiteral("Name"), strName);
            }
            // The blocks of a section file are sections between two manholes.
            write(QStringLiteral("AnlagenTyp"), 1);
        }
        if (key == QLatin1String("HI 2")) {
            Skip(5);
            const QVariant strasse = FeldATrim(30);
            write(QStringLiteral("Strasse"), strasse);
            NextRecord();
            key = text(FeldATrim(4));
            secondName = text(FeldATrim(10));
        }
        if (!taken) {
            // Of a block not taken the "HI 3" line is passed over with it.
            return 0;
        }
        if (key != QLatin1String("HI 3")) {
            LogDateiFehler(127, strName);
            cancelPendingIsybau96HReader(m_haltung->Recordset());
            return 0;
        }
        if (!secondName.isEmpty() && secondName != strName)
            LogDateiFehler(123, QVariantList{strName, secondName});
        write(QStringLiteral("SchachtOben"), FeldATrim(10));
        write(QStringLiteral("SchachtUnten"), FeldATrim(10));
        Skip(4);
        const QVariant profilCode = FeldI(2);
        write(QStringLiteral("ProfilartID"), ProfileId(profilCode, strName));
        write(QStringLiteral("Profilhoehe"), FeldI(4));
        write(QStringLiteral("Profilbreite"), FeldI(4));
        const QVariant material = FeldATrim(4);
        if (!material.isNull()) {
            const QVariant materialId = MaterialId(material.toString());
            write(QStringLiteral("MaterialID"), materialId);
            if ((own ? m_haltung->Value(QStringLiteral("MaterialID")) : materialId).isNull())
                LogDateiFehler(137, material);
        }
        const QVariant lining = FeldATrim(7);
        const QVariant liningId = lining.isNull() ? QVariant() : InnenschutzId(lining.toString());
        // A lining code the list lacks is reported with its field, as the XML readers report it.
        if (!lining.isNull() && liningId.isNull())
            LogDateiFehler(1305, QStringLiteral("Innenschutz"));
        write(QStringLiteral("InnenschutzID"), liningId);
        // (a section entered by hand never takes an import's id: the next import keeps its runs too)
        write(QStringLiteral("ImportID"), m_importId);

        // The inspection run.
        Skip(1);
        const QVariant typ = FeldI(1);
        // The file's survey subtype is taken when it is 0 or 1; another one is reported.
        if (!typ.isNull() && typ.toInt() != 0 && typ.toInt() != 1)
            LogDateiFehler(1305, QStringLiteral("Unterart"));
        FeldA(1);
        richtung = FeldATrim(1);
        // A section this block added has no run yet, nor has a section found whose runs of another
        // import were just replaced; only another section found can have one in that direction
        // (the look-up filters the shared run recordset twice, so it is spared where it cannot find
        // anything).
        const bool added = m_haltung->Recordset()->editMode() == ado::adEditAdd;
        // The run of the file's direction that an earlier import placed in a section entered by
        // hand makes way for this delivery's (a section has one run of a direction).
        const bool placedRunReplaced = !added && m_haltung->ReplaceImportedRun(text(richtung), m_importId);
        NameDroppedRuns(m_haltung->TakeDroppedRuns(), exchange::kKindHaltung, strName);
        if (!added && !m_haltung->RunsReplaced() && !placedRunReplaced &&
            m_zustand->IstInspRichtungVorhanden(haltungId, richtung)) {
            cancelPendingIsybau96HReader(m_haltung->Recordset());
            LogDateiFehler(124, QVariantList{strName, richtung});
            return 0;
        }
        m_zustand->AddNew();
        const int32_t zustandId = m_zustand->Value(QStringLiteral("ID")).toInt();
        m_zustand->setValue(QStringLiteral("ImportID"), m_importId);
        // A run without a survey day is named by the full names read again after the run.
        if (lUntersuchungstagId != 0)
            m_zustand->setValue(QStringLiteral("UntersuchungstagID"), lUntersuchungstagId);
        if (!typ.isNull() && (typ.toInt() == 0 || typ.toInt() == 1))
            m_zustand->setValue(QStringLiteral("UnterArt"), typ);
        QString dir = text(richtung).toUpper();
        bool replaced = false;
        if (dir != QLatin1String("O") && dir != QLatin1String("U")) {
            dir = QStringLiteral("U");
            replaced = true;
        }
        richtung = dir;
        m_zustand->setValue(QStringLiteral("InspRichtung"), dir);
        Skip(1);
        m_zustand->setValue(QStringLiteral("UnterLaenge"), FeldF(6, 2));
        Skip(1);
        m_zustand->setValue(QStringLiteral("VKassetteNr"), FeldATrim(3));
        Skip(3);
        write(QStringLiteral("HKlasseA"), FeldI(1));
        Skip(1);
        write(QStringLiteral("HKlasseM"), FeldI(1));
        m_haltung->Update();
        // The manual class a user typed, reset with the results the file replaces, is named unless
        // the file brings it again.
        NameDroppedClass(m_haltung->TakeDroppedManualClass(), m_haltung->Value(QStringLiteral("HKlasseM")),
                         exchange::kKindHaltung, strName);
        m_zustand->setValue(QStringLiteral("UHaltungID"), haltungId);
        try {
            m_zustand->Update();
        } catch (const com::ComError& e) {
            const ado::Errors& errors = catalogue().connFQ()->errors();
            if (e.number() == int32_t(0x80004005u) && errors.count() == 1 &&
                errors.item(0).nativeError == kDuplicateDirection) {
                cancelPendingIsybau96HReader(rsZustand);
                LogDateiFehler(124, QVariantList{strName, richtung});
                return 0;
            }
            throw;
        }
        if (replaced)
            LogDateiFehler(128, zustandId);
        return zustandId;
    } catch (const com::ComError&) {
        LogDbProblem();
        cancelPendingIsybau96HReader(m_haltung->Recordset());
        cancelPendingIsybau96HReader(rsZustand);
        return 0;
    }
}

bool Isybau96HReader::IsInAuswahl(const QString& strName)
{
    if (!m_haltung->FindByName(strName))
        return false;
    return m_auswahlTab->ExistHaltung(m_haltung->Value(QStringLiteral("ID")).toInt());
}

int32_t Isybau96HReader::KuerzelId(const QString& code)
{
    return CachedId(m_codes, code, [this](const QString& c) {
        return m_version == 2 ? KuerzelTab01().Id(c) : KuerzelTab().Id(c);
    });
}

QVariant Isybau96HReader::MaterialId(const QString& code)
{
    const int32_t id = CachedId(m_materials, code, [](const QString& c) {
        const QVariant v = gRefMaterial().Id(c);
        return v.isNull() ? 0 : v.toInt();
    });
    return id ? QVariant(id) : QVariant();
}

QVariant Isybau96HReader::InnenschutzId(const QString& code)
{
    const int32_t id = CachedId(m_linings, code, [](const QString& c) {
        const QVariant v = gRefInnenschutz().Id(c);
        return v.isNull() ? 0 : v.toInt();
    });
    return id ? QVariant(id) : QVariant();
}

void Isybau96HReader::ReadInspektion(int32_t lZustandId, const QString& strName)
{
    BulkRow& row = *m_observations;
    try {
        row.start();
        m_datensatzId = TabellenID::instance().NextId(kIsybau96HReaderSlotInspektion);
        row.setInt(oId, m_datensatzId);
        row.setInt(oZustandID, lZustandId);
        row.setInt(oImportID, m_importId);
        const QString name = fieldText(10).value_or(QString());
        if (!name.isEmpty() && name != strName)
            LogDateiFehler(123, QVariantList{strName, name});
        row.setReal(oStationierung, fieldReal(6, 2));
        FeldA(1);
        row.setInt(oTmcStd, fieldInt(5));
        row.setInt(oTmcMin, fieldInt(2));
        row.setInt(oTmcSec, fieldInt(2));
        row.setInt(oTmcVollHalb, fieldInt(2));
        row.setText(oBildMedium, fieldText(5));
        row.setText(oBildDatei, fieldText(12));
        const std::optional<QString> code = fieldText(4);
        int32_t codeId = code ? KuerzelId(*code) : 0;
        row.setInt(oSchadensklasse, fieldInt(1));
        row.setText(oStreckenschaden, fieldText(1));
        row.setInt(oStreckenschadenNr, fieldInt(1));
        if (codeId == 0) {
            codeId = m_version == 2 ? kUndefinedCode01 : kUndefinedCode96;
            row.setText(oBemerkung,
                        code ? std::optional<QString>(QStringLiteral("Nicht definiertes Kürzel: ") + *code)
                             : std::nullopt);
            // The problem counted is also logged, so that the count and the error list agree.
            ++m_fehler;
            ErrorLogger::instance().LogImportError(
                this, nullptr,
                QStringLiteral("Kürzel '") + code.value_or(QString()) +
                    QStringLiteral("' nicht definiert in Tabelle 'Kuerzel'"),
                QStringLiteral("Kuerzel"));
        }
        row.setInt(oKuerzelID, codeId);
        if (code.value_or(QString()) == QLatin1String("II")) {
            row.setText(oBemerkung, fieldText(25));
        } else {
            row.setReal(oNumZusatz1, fieldReal(7, 2));
            Skip(1);
            row.setReal(oNumZusatz2, fieldReal(6, 1));
            Skip(1);
            row.setReal(oRissbreite, fieldReal(4, 1));
            Skip(1);
            row.setInt(oPositionVon, fieldInt(2));
            row.setInt(oPositionBis, fieldInt(2));
        }
        row.write();
    } catch (const com::ComError&) {
        // The refused observation is dropped; the record loop goes on at the next line (unless the
        // failure ended the transaction).
        LogRecordDbProblem();
    }
}

QString Isybau96HReader::GetLiegenschaft(const QString& strPath, bool bASCII)
{
    return PropertyNameOfFile(strPath, bASCII, QStringLiteral("H "));
}
