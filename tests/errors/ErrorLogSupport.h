#pragma once
// What the tests of the error logger, the boxes, the clean-up and the error list share: a project
// copied from the template with a few records, attached to the error logger; a host that records
// modal windows and help requests instead of showing them; an edit target that records what it is
// asked to open; readers with a position; screenshots.

#include "errors/EntityNames.h"
#include "errors/ErrorLogHost.h"
#include "errors/ReaderPosition.h"

#include "ado/Connection.h"
#include "ado/Recordset.h"

#include <QDialog>
#include <QImage>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace errtest {

// The full names of the fixture project's records, read from the project itself.
class FixtureNames : public EntityNames {
public:
    explicit FixtureNames(ado::ConnectionPtr conn) : m_conn(std::move(conn)) {}
    QString FullName(int16_t tabNr, int32_t id) override;
    QString AuswahlName(int32_t id) override;

private:
    ado::ConnectionPtr m_conn;
};

// A copy of the template project with the records of tests/fixtures/errors/project.sql, attached
// to the error logger (with the shared recordsets rsFehlerLog and rsImport opened here, as the
// core opens them) and giving the catalogue its full names. Detached again when it ends.
class FixtureProject {
public:
    explicit FixtureProject(const QString& name);
    ~FixtureProject();
    FixtureProject(const FixtureProject&) = delete;
    FixtureProject& operator=(const FixtureProject&) = delete;

    QString path;
    ado::ConnectionPtr conn;
    ado::RecordsetPtr rsFehlerLog;
    ado::RecordsetPtr rsImport;

    // The rows of FehlerLog (columns by name), in ID order, optionally restricted.
    QList<QVariantMap> logRows(const QString& where = QString()) const;
    int logCount(const QString& where = QString()) const;
    // Adds an import row for a file.
    void addImport(int32_t id, const QString& file);
    // Appends a row to FehlerLog through the shared recordset; columns by name.
    void addLogRow(const QVariantMap& values);

private:
    std::unique_ptr<FixtureNames> m_names;
    EntityNames* m_previousNames = nullptr;
};

// Records modal windows (and lets a script act on them instead of running them), help requests
// and placements; its settings are those of the clean-up.
class RecordingHost : public ErrorLogHost {
public:
    RecordingHost();
    ~RecordingHost() override;

    struct Help {
        QString caller; // object name of the calling window
        int32_t context = 0;
    };

    // The next modal windows are handed to these actions in order (then the window is closed
    // with its result); without an action a window is accepted at once.
    QList<std::function<void(QDialog*)>> modalActions;
    QStringList modalShown; // object names of the modal windows, in order
    QList<Help> helps;
    int placementsRead = 0;
    int placementsSaved = 0;
    bool loeschDialog = false;
    bool loescheDFehlerNie = false;

    int RunModal(QDialog* dialog) override;
    void ShowHelpContext(QWidget* caller, int32_t contextId) override;
    QString HelpFile() override { return QStringLiteral("help/fq"); }
    void ReadFormSettings(QWidget*) override { ++placementsRead; }
    void SaveFormSettings(QWidget*) override { ++placementsSaved; }
    bool LoeschDialog() override { return loeschDialog; }
    bool LoescheDFehlerNie() override { return loescheDFehlerNie; }

private:
    ErrorLogHost* m_previous = nullptr;
};

// Records the record dialogs and the selection window that "Editieren" asks for.
class RecordingEditTarget : public ErrorEditTarget {
public:
    RecordingEditTarget();
    ~RecordingEditTarget() override;

    struct Call {
        int16_t typ = -1;
        int32_t id = 0;
        bool create = false;
        QString feld;
        QString tabelle;
        int16_t idTyp = 0;
        bool auswahl = false;
    };
    QList<Call> calls;

    void Show(int16_t Typ, int32_t lId, bool bCreate, const QString& strFeld, const QString& strTabelle,
              int16_t SchachtIDTyp) override;
    void ShowAuswahl(int32_t lId) override;
};

// A reader with a position, typed (ReaderPosition) and by name.
class FakeReader : public QObject, public ReaderPosition {
    Q_OBJECT
    Q_INTERFACES(ReaderPosition)
    Q_PROPERTY(int AktZeile READ AktZeile)
    Q_PROPERTY(short AktSpalte READ AktSpalte)
    Q_PROPERTY(QString AktFeld READ AktFeld)
    Q_PROPERTY(QString AktTabelle READ AktTabelle)
    Q_PROPERTY(int AktDatensatzID READ AktDatensatzID)
    Q_PROPERTY(int ImportID READ ImportID)
    Q_PROPERTY(QString Datei READ Datei)

public:
    int32_t zeile = 7;
    int16_t spalte = 12;
    QString feld = QStringLiteral("Profilhoehe");
    QString tabelle = QStringLiteral("<aktuelle Tabelle>");
    int32_t datensatzId = 30;
    int32_t importId = 5;
    QString datei = QStringLiteral("/daten/isybau/H0815.txt");

    int32_t AktZeile() const override { return zeile; }
    int16_t AktSpalte() const override { return spalte; }
    QString AktFeld() const override { return feld; }
    QString AktTabelle() const override { return tabelle; }
    int32_t AktDatensatzID() const override { return datensatzId; }
    int32_t ImportID() const override { return importId; }
    QString Datei() const override { return datei; }
};

// A reader reached by property name alone (no ReaderPosition), as a reader of another component;
// it offers AktDatensatzID, ImportID and Datei but no AktFeld, so reading stops there.
class NamedReader : public QObject {
    Q_OBJECT
    Q_PROPERTY(int AktDatensatzID MEMBER m_datensatzId)
    Q_PROPERTY(int ImportID MEMBER m_importId)
    Q_PROPERTY(QString Datei MEMBER m_datei)
    Q_PROPERTY(int AktZeile MEMBER m_zeile)
    Q_PROPERTY(int AktSpalte MEMBER m_spalte)

public:
    int m_datensatzId = 40;
    int m_importId = 9;
    QString m_datei = QStringLiteral("/daten/isybau/Z2006.xml");
    int m_zeile = 3;
    int m_spalte = 4;
};

// Saves the window's picture as build/tests/screenshots/<name>.png and returns it.
QImage saveScreenshot(QWidget* window, const QString& name);

// The registration of the control library (once per process).
void registerControls();

} // namespace errtest
