/*
 * Draws one page for the current section onto a canvas: header, footer, data head, and between
 * them the pipe with its observations. DrawAll runs the parts in a fixed order, because the first
 * three leave their heights in members from which Haltungsgrafik works out the room for the pipe.
 * That method fixes the positions in m_g and loads the observations, and the drawing methods after
 * it read both. The primitives take positions relative to the margins set in Init, which must run
 * before DrawAll. An update of an observation of the drawn section repeats the whole page.
 */
#include "sectiongraphic/Zeichner.h"

#include "sectiongraphic/GrafikEinstellungen.h"
#include "sectiongraphic/Values.h"

#include "ado/Connection.h"
#include "basic/Basic.h"

#include <QCursor>
#include <QDate>
#include <QGuiApplication>
#include <QHash>
#include <QScopeGuard>

#include <algorithm>
#include <exception>

namespace hltg {

namespace {

// The value of a column; Null when the recordset has no such column.
QVariant val(ado::Recordset& rs, const QString& name)
{
    if (!rs.fields().contains(name))
        return QVariant();
    return rs.value(name);
}

// Joins one column of all rows with slashes. It rewinds the recordset itself, so several columns
// can be read from it one after the other. A flag, not the empty result, decides about the slash:
// an empty first value followed by U gives /U, so each value keeps the place of its row.
QString joinRows(ado::Recordset& rs, const QString& column,
                 const std::function<QString(const QVariant&)>& fmt)
{
    QString out;
    bool first = true;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        if (!first)
            out += QLatin1Char('/');
        out += fmt(val(rs, column));
        first = false;
    }
    return out;
}

const QColor kBlack(Qt::black);

} // namespace

Zeichner::Zeichner(QObject* parent) : QObject(parent)
{
    // The index in these tables is the field number used by the settings and by the methods that
    // fill the values, so the order must not change on one side alone.
    const char* kf[7] = {"Firma", "Straße", "PLZ Ort", "Programmname", "Programmversion", "Seite", "Datum"};
    for (int i = 0; i < 7; ++i)
        m_kf[i].label = QString::fromUtf8(kf[i]);
    const char* df[29] = {"Haltung/Leitung",
                          "Von-Schacht",
                          "Bis-Schacht",
                          "Profilart",
                          "Profilhöhe/-breite [mm]",
                          "Material",
                          "Kanalart",
                          "Länge [m]",
                          "Länge gem. Unters. [m]",
                          "Ort",
                          "Straße",
                          "Liegenschaftsbez.",
                          "Untersuchungsbez.",
                          "Inspektionsrichtung",
                          "Untersuchungsdatum",
                          "Videobandnr.",
                          "Untersucher",
                          "Versionsnummer",
                          "Liegenschaftsnummer",
                          "Aktenzeichen",
                          "Zuständigkeit",
                          "Erstellungsdatum",
                          "Nutzer",
                          "Liegenschaftskennr.",
                          "Bearbeitung",
                          "TAM",
                          "Dienststelle",
                          "Bauamtsnummer",
                          "Bemerkung"};
    for (int i = 0; i < 29; ++i)
        m_df[i].label = QString::fromUtf8(df[i]);
}

Zeichner::~Zeichner()
{
    // No record change may reach the handler once the object is going away.
    m_inspEvents.disconnect();
}

// Runs a read-only query on the section recordset's own connection. The static cursor gives a
// usable recordCount and can be read more than once, which FillDatenkopf needs. Callers that do
// not keep the result close it.
ado::RecordsetPtr Zeichner::query(const QString& sql) const
{
    auto rs = ado::Recordset::create();
    rs->open(sql, m_rs->activeConnection(), ado::adOpenStatic, ado::adLockReadOnly, ado::adCmdText);
    return rs;
}

QColor Zeichner::colourOf(int32_t ole) const
{
    return basic::ToQColor(basic::OleColor(ole));
}

// A point is 1/72 inch: 0.5 pt on a device with 600 pixels per inch gives about 4.2 pixels.
double Zeichner::lineWidth(double pt) const
{
    return pt * m_dev.VerticalPixelPerInch() / 72.0;
}

void Zeichner::Init(const DeviceInfo& dev, GrafikEinstellungen* prop, const ado::RecordsetPtr& rs,
                    const ado::RecordsetPtr& rsInsp)
{
    m_dev = dev;
    m_prop = prop;
    m_rs = rs;
    int32_t left = rnd(dev.HorizontalPixelPerMillimeter() * prop->RandLinks());
    int32_t top = rnd(dev.VerticalPixelPerMillimeter() * prop->RandOben());
    int32_t right = rnd(dev.HorizontalPixelPerMillimeter() * prop->RandRechts());
    int32_t bottom = rnd(dev.VerticalPixelPerMillimeter() * prop->RandUnten());
    // A margin cannot be narrower than the strip the device leaves unprinted, whatever the setting
    // says.
    left = std::max(left, dev.PhysicalLeftMargin());
    top = std::max(top, dev.PhysicalTopMargin());
    right = std::max(right, dev.PhysicalRightMargin());
    bottom = std::max(bottom, dev.PhysicalBottomMargin());
    // Printable size plus physical margins is the whole page; the margins in use are then taken
    // off. With 4700 printable pixels, physical margins of 100 and chosen margins of 236 the width
    // is 4900 - 472 = 4428.
    m_breite =
        dev.HorizontalResolution() + dev.PhysicalLeftMargin() + dev.PhysicalRightMargin() - right - left;
    m_hoehe = dev.VerticalResolution() + dev.PhysicalTopMargin() + dev.PhysicalBottomMargin() - bottom - top;
    m_left = left;
    m_top = top;
    // setDoInspEvents connects only when no connection exists, so the old recordset must be
    // disconnected here, or its events would go on being followed in place of the new one's.
    if (m_rsInsp != rsInsp) {
        m_inspEvents.disconnect();
        m_rsInsp = rsInsp;
    }
    setDoInspEvents(true);
    InitRefTabs();
}

// Sets up the lookups behind the data head. The profile table uses one column, Name, as both code
// and text. Without a connection the lookups stay as they are, and FillDatenkopf tests each for a
// recordset before using it.
void Zeichner::InitRefTabs()
{
    if (!m_rs || !m_rs->activeConnection())
        return;
    m_profil = RefTab{QStringLiteral("Name"), QStringLiteral("Name"),
                      query(QStringLiteral("SELECT * FROM Art_Profil"))};
    m_kanal = RefTab{QStringLiteral("Kuerzel"), QStringLiteral("Bezeichnung"),
                     query(QStringLiteral("SELECT * FROM Art_Kanal"))};
    m_material = RefTab{QStringLiteral("Kuerzel"), QStringLiteral("Bezeichnung"),
                        query(QStringLiteral("SELECT * FROM Art_Material"))};
}

void Zeichner::setDoInspEvents(bool on)
{
    m_listening = on;
    if (on && m_rsInsp && !m_inspEvents.isConnected()) {
        m_inspEvents = m_rsInsp->onRecordChangeComplete(
            this, [this](ado::EventReasonEnum reason, int, const ado::Error*, ado::EventStatusEnum&,
                         ado::Recordset* rs) { onRecordChange(reason, rs); });
    } else if (!on) {
        m_inspEvents.disconnect();
    }
}

void Zeichner::onRecordChange(ado::EventReasonEnum reason, ado::Recordset* rs)
{
    // An event handler: nothing that fails here may reach the recordset that raised the event.
    try {
        // Other reasons, such as insertions and deletions, are ignored; only a finished update of
        // a row can lead to a redraw.
        if (reason != ado::adRsnUpdate || !m_listening)
            return;
        bool redraw = false;
        try {
            // m_watched holds the runs of the section drawn last, so a change to another section's
            // observations draws nothing. When the id cannot be read the page is redrawn, so that
            // it does not go stale.
            const int32_t id = basic::CLng(rs->value(QStringLiteral("Zustandid")));
            redraw = m_watched.contains(id);
        } catch (const std::exception&) {
            redraw = true;
        }
        if (!redraw)
            return;
        DrawAll(false);
        if (m_redrawn)
            m_redrawn();
    } catch (const std::exception&) {
        // the page stays as it was drawn last
    }
}

// ---- Primitives ---------------------------------------------------------------------------------

int Zeichner::DrawTextAt(int32_t x, int32_t y, const QString& s, int alignH, const QColor* colour)
{
    // No object is added for an empty text, and the result 0 tells the caller so.
    if (s.isEmpty())
        return 0;
    m_canvas->addObject(canvas::Kind::Text, x + m_left, y + m_top, x + m_left, y + m_top);
    canvas::Object& o = m_canvas->current();
    o.textLayout = canvas::TextSingleLine;
    o.text = s;
    o.alignH = alignH;
    if (colour)
        o.textColor = *colour;
    return m_canvas->currentObject();
}

int Zeichner::DrawTextBox(int32_t x, int32_t y, const QString& s, int32_t width, int32_t lineHeight,
                          int alignH, const QColor* colour, int charsPerLine)
{
    if (s.isEmpty())
        return 0;
    // A charsPerLine above 0 estimates the lines of a long text: with 60, a text of 20 characters
    // gets rnd(1.33) = 1 line and one of 100 gets rnd(2.67) = 3. Otherwise lineHeight is the
    // height of the whole box.
    int32_t height = lineHeight;
    if (charsPerLine > 0)
        height = lineHeight * rnd(double(s.size()) / charsPerLine + 1);
    m_canvas->addObject(canvas::Kind::Text, x + m_left, y + m_top, x + m_left, y + m_top);
    canvas::Object& o = m_canvas->current();
    o.textLayout = canvas::TextBlock;
    o.alignH = alignH;
    // Reduced to one kind of line end, so that texts stored with either kind break alike.
    o.text = QString(s).replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    o.lineStyle = canvas::LineNone;
    if (colour)
        o.textColor = *colour;
    m_canvas->setObjectBounds(
        QRect(QPoint(x + m_left, y + m_top), QPoint(x + width + m_left, y + height + m_top)));
    return m_canvas->currentObject();
}

int Zeichner::DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int style, double widthPt,
                       const QColor& c)
{
    m_canvas->addObject(canvas::Kind::Line, x1 + m_left, y1 + m_top, x2 + m_left, y2 + m_top);
    canvas::Object& o = m_canvas->current();
    o.lineStyle = style;
    o.lineWidth = lineWidth(widthPt);
    o.lineColor = c;
    return m_canvas->currentObject();
}

int Zeichner::DrawCircle(int32_t cx, int32_t cy, int32_t radius, int style, double widthPt, int fillStyle,
                         const QColor& c)
{
    m_canvas->addObject(canvas::Kind::Ellipse, cx - radius + m_left, cy - radius + m_top,
                        cx + radius + m_left, cy + radius + m_top);
    canvas::Object& o = m_canvas->current();
    o.lineStyle = style;
    o.lineWidth = lineWidth(widthPt);
    o.fillStyle = fillStyle;
    o.lineColor = c;
    o.fillColor = c;
    return m_canvas->currentObject();
}

// Shared by polygons and polylines. The points are shifted by the margins in the method's own
// copy; the object is added with an empty frame and gets its shape from the points.
int Zeichner::DrawPoints(canvas::Kind kind, QList<QPoint> pts, int style, double widthPt, int fillStyle,
                         const QColor& c)
{
    for (QPoint& p : pts)
        p += QPoint(m_left, m_top);
    m_canvas->addObject(kind, 0, 0, 0, 0);
    m_canvas->setPoints(QPolygon(pts));
    canvas::Object& o = m_canvas->current();
    o.lineStyle = style;
    o.lineWidth = lineWidth(widthPt);
    o.fillStyle = fillStyle;
    o.fillColor = c;
    o.lineColor = c;
    return m_canvas->currentObject();
}

int Zeichner::DrawPolygon(QList<QPoint> pts, int style, double widthPt, int fillStyle, const QColor& c)
{
    return DrawPoints(canvas::Kind::Polygon, std::move(pts), style, widthPt, fillStyle, c);
}

int Zeichner::DrawPolyline(QList<QPoint> pts, int style, double widthPt, const QColor& c)
{
    return DrawPoints(canvas::Kind::Polyline, std::move(pts), style, widthPt, canvas::FillTransparent, c);
}

// Makes the font current for the objects that follow and measures it. The size is converted from
// points to device pixels: 10 pt at 600 pixels per inch gives 83. The colour takes effect only
// when colours are switched on.
int32_t Zeichner::SelectFont(const QFont& font, int32_t colour)
{
    QFont f(font);
    f.setPixelSize(std::max(1, rnd(font.pointSizeF() * m_dev.VerticalPixelPerInch() / 72.0)));
    m_canvas->setFont(f);
    // The measure is taken from a temporary X, which is deleted again. m_cw and m_ch then serve as
    // units for columns and rows.
    m_canvas->addObject(canvas::Kind::Text, 0, 0, 0, 0);
    m_canvas->current().text = QStringLiteral("X");
    const QRect ext = m_canvas->objectExtent();
    m_canvas->deleteObject(m_canvas->currentObject());
    m_cw = ext.right() - ext.left();
    m_ch = ext.bottom() - ext.top();
    m_canvas->setTextColor(m_prop->AllgemeinFarbig() ? colourOf(colour) : kBlack);
    return m_ch;
}

// Acts on the current object, so it has to follow the drawing call directly. Parts of the pipe
// carry the negated section id, observation codes their id as it is, which keeps the two apart.
void Zeichner::TagObject(int32_t number)
{
    canvas::Object& o = m_canvas->current();
    o.flags = 7;
    o.tag = QString::number(number);
}

// ---- Page cycle ---------------------------------------------------------------------------------

void Zeichner::DrawAll(bool bDrucken)
{
    // Moving the section recordset to its first row lets its listeners draw: not a second time.
    if (!m_canvas || !m_prop || !m_rs || m_drawing)
        return;
    m_drawing = true;
    const auto done = qScopeGuard([&] { m_drawing = false; });
    m_canvas->setAutoRefresh(false);
    if (!bDrucken)
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // Runs on exceptions too, like the guard above, so neither the lock nor the wait cursor can
    // stay behind. After printing, the automatic refresh is left off.
    const auto restore = qScopeGuard([&] {
        if (!bDrucken) {
            QGuiApplication::restoreOverrideCursor();
            m_canvas->setAutoRefresh(true);
        }
    });
    m_canvas->clearDrawing();
    // Nothing of an earlier page shows on this one.
    for (Feld& f : m_kf)
        f.value = QVariant();
    // FillDatenkopf leaves fields untouched when a section has no runs, no Untersuchung or no
    // Liegenschaft, so without this the values of the section drawn before would remain.
    for (Feld& f : m_df)
        f.value = QVariant();
    m_hK = m_hF = m_hD = 0;
    m_anzahlSeiten = m_rs->recordCount();
    // Without sections the cleared canvas is the result.
    if (m_anzahlSeiten > 0) {
        if (m_rs->bof() || m_rs->eof())
            m_rs->moveFirst();
        // The row's position in the recordset is the page number: row 3 of 12 gives "Seite 3 von
        // 12".
        m_aktuelleSeite = m_rs->absolutePosition();
        Kopfzeile();
        Fusszeile();
        // Placed below the header, hence after Kopfzeile has set m_hK.
        Datenkopf();
        Haltungsgrafik();
    }
}

// Called for the header and again for the footer, since either can be switched off. Names are kept
// in lower case, so a variable is found whatever its case in the table; one that does not exist
// gives Null, which prints as empty text.
void Zeichner::FillKopfFuss()
{
    for (Feld& f : m_kf)
        f.value = QVariant();
    QHash<QString, QVariant> vars;
    auto rs = query(QStringLiteral("SELECT Variable AS Name, Wert FROM Variablen"));
    for (rs->moveFirst(); !rs->eof(); rs->moveNext())
        vars.insert(text(rs->value(QStringLiteral("Name"))).toLower(), rs->value(QStringLiteral("Wert")));
    rs->close();
    auto var = [&](const char* name) { return vars.value(QString::fromLatin1(name).toLower()); };
    m_kf[0].value = var("ProjektFirma");
    m_kf[1].value = var("ProjektStrasse");
    m_kf[2].value = var("ProjektPLZ");
    if (vars.contains(QStringLiteral("projektort")))
        m_kf[2].value = text(m_kf[2].value) + QLatin1Char(' ') + text(var("ProjektOrt"));
    m_kf[3].value = QStringLiteral("FQ");
    m_kf[4].value = var("ProgrammVersion");
    m_kf[5].value = QStringLiteral("Seite %1 von %2").arg(m_aktuelleSeite).arg(m_anzahlSeiten);
    const QDate date = m_prop->AllgemeinAktDatum() ? QDate::currentDate() : m_prop->AllgemeinDatum();
    m_kf[6].value = basic::Format(QDateTime(date, QTime(0, 0)), QStringLiteral("dd/mm/yyyy"));
}

// Draws the chosen fields in three columns of equal width: fields 0 to 2, 3 and 4, 5 and 6. The
// field number sets the order within a column, not the order in the settings. With 6, 0 and 1
// chosen, the left column has two lines and the right one has one; the larger count, 2, is
// returned for the caller's height.
int Zeichner::drawColumns(const QList<int16_t>& felder, int32_t y, int32_t h)
{
    const int ranges[3][2] = {{0, 2}, {3, 4}, {5, 6}};
    QString texts[3];
    int lines = 0;
    for (int c = 0; c < 3; ++c) {
        int count = 0;
        for (int n = ranges[c][0]; n <= ranges[c][1]; ++n) {
            if (!felder.contains(int16_t(n)))
                continue;
            ++count;
            if (!texts[c].isEmpty())
                texts[c] += QLatin1Char('\n');
            texts[c] += text(m_kf[n].value);
        }
        lines = std::max(lines, count);
    }
    const int32_t w = rnd(m_breite / 3.0);
    // The column index c also serves as the horizontal alignment, and the box is one line higher
    // than the fullest column.
    for (int c = 0; c < 3; ++c)
        DrawTextBox(c * w, y, texts[c], w, h * (lines + 1), c, nullptr, -1);
    return lines;
}

void Zeichner::Kopfzeile()
{
    // A hidden header must leave 0, since the parts below add m_hK in any case.
    m_hK = 0;
    if (!m_prop->KopfAnzeigen())
        return;
    const int32_t h = SelectFont(m_prop->KopfFont(), m_prop->KopfFarbe());
    FillKopfFuss();
    const int lines = drawColumns(m_prop->KopfFelder(), 0, h);
    // Half a line is added for spacing, and the rule lies a quarter of a line above the lower end:
    // 3 lines of 20 pixels give a height of 70 and the rule at 65.
    m_hK = rnd(lines * h + h / 2.0);
    const int32_t y = rnd(m_hK - h / 4.0);
    DrawLine(0, y, m_breite, y, canvas::LineSolid, 0.5, kBlack);
}

void Zeichner::Fusszeile()
{
    m_hF = 0;
    if (!m_prop->FussAnzeigen())
        return;
    FillKopfFuss();
    const int32_t h = SelectFont(m_prop->FussFont(), m_prop->FussFarbe());
    // The line count first, for the height; the blocks are drawn at the top of the footer.
    int lines = 0;
    // The same ranges as in drawColumns, so both must change together. The count that drawColumns
    // returns would come too late, because the start of the blocks already depends on it.
    const int ranges[3][2] = {{0, 2}, {3, 4}, {5, 6}};
    for (const auto& r : ranges) {
        int count = 0;
        for (int n = r[0]; n <= r[1]; ++n)
            count += m_prop->FussFelder().contains(int16_t(n)) ? 1 : 0;
        lines = std::max(lines, count);
    }
    m_hF = rnd(lines * h + h / 2.0);
    const int32_t yF = rnd(m_hoehe - m_hF + h / 4.0) + h;
    drawColumns(m_prop->FussFelder(), yF, h);
    const int32_t y = rnd(yF - h / 4.0);
    DrawLine(0, y, m_breite, y, canvas::LineSolid, 0.5, kBlack);
}

// Collects the values by following the ids: from the section to its runs and their days, then to
// the Untersuchung and from there to the Liegenschaft. Where a link is missing, the fields behind
// it stay Null. The indexes are those of the labels set in the constructor.
void Zeichner::FillDatenkopf()
{
    ado::Recordset& h = *m_rs;
    m_df[0].value = val(h, QStringLiteral("Name"));
    m_df[1].value = val(h, QStringLiteral("SchachtOben"));
    m_df[2].value = val(h, QStringLiteral("SchachtUnten"));
    m_df[3].value =
        m_profil.Recordset ? m_profil.GetBezeichnung(val(h, QStringLiteral("ProfilartID"))) : QString();
    m_df[4].value = text(val(h, QStringLiteral("Profilhoehe"))) + QLatin1Char('/') +
                    text(val(h, QStringLiteral("Profilbreite")));
    m_df[5].value =
        m_material.Recordset ? m_material.GetBezeichnung(val(h, QStringLiteral("MaterialID"))) : QString();
    m_df[6].value =
        m_kanal.Recordset ? m_kanal.GetBezeichnung(val(h, QStringLiteral("KanalartID"))) : QString();
    const QVariant laenge = val(h, QStringLiteral("Laenge"));
    m_df[7].value =
        basic::IsNull(laenge) ? QStringLiteral("<fehlt>") : basic::Format(laenge, QStringLiteral("#,##0.00"));
    m_df[10].value = val(h, QStringLiteral("Strasse"));

    const int32_t haltungId = basic::CLng(h.value(QStringLiteral("ID")));
    auto zustand = query(QStringLiteral("SELECT * FROM Zustand WHERE UHaltungID=%1").arg(haltungId));
    QStringList tagIds;
    if (zustand->recordCount() > 0) {
        double sum = 0;
        for (zustand->moveFirst(); !zustand->eof(); zustand->moveNext()) {
            const QVariant l = zustand->value(QStringLiteral("UnterLaenge"));
            sum += basic::IsNull(l) ? 0.0 : basic::CDbl(l);
            const QVariant tag = zustand->value(QStringLiteral("UntersuchungstagID"));
            if (!basic::IsNull(tag))
                tagIds << QString::number(basic::CLng(tag));
        }
        // The lengths of all runs added up, a Null length counting as 0: runs of 20.5 and 10 make
        // 30.5.
        m_df[8].value = basic::CStr(sum);
        m_df[13].value = joinRows(*zustand, QStringLiteral("InspRichtung"), text);
        m_df[15].value = joinRows(*zustand, QStringLiteral("VKassetteNr"), text);
    }
    zustand->close();
    if (!tagIds.isEmpty()) {
        // One query fetches all days. Two runs on the same day repeat the id in the condition, but
        // the day's row comes back once.
        auto tage = query(QStringLiteral("SELECT * FROM Untersuchungstag WHERE ID=") +
                          tagIds.join(QStringLiteral(" OR ID=")));
        if (tage->recordCount() > 0) {
            m_df[9].value = joinRows(*tage, QStringLiteral("Ort"), text);
            m_df[14].value = joinRows(*tage, QStringLiteral("UtagDatum"), [](const QVariant& v) {
                return basic::IsNull(v) ? QString() : basic::Format(v, QStringLiteral("dd.mm.yyyy"));
            });
            m_df[16].value = joinRows(*tage, QStringLiteral("Firma"), text);
        }
        tage->close();
    }
    const QVariant untersId = val(h, QStringLiteral("UntersuchungID"));
    if (basic::IsNull(untersId))
        return;
    auto unters = query(QStringLiteral("SELECT * FROM Untersuchung WHERE ID=%1").arg(basic::CLng(untersId)));
    QVariant liegenId;
    if (!unters->eof()) {
        m_df[12].value = unters->value(QStringLiteral("Name"));
        m_df[17].value = unters->value(QStringLiteral("VersionsNr"));
        liegenId = unters->value(QStringLiteral("LiegenID"));
    }
    unters->close();
    if (basic::IsNull(liegenId))
        return;
    auto lg = query(QStringLiteral("SELECT * FROM Liegenschaft WHERE ID=%1").arg(basic::CLng(liegenId)));
    if (!lg->eof()) {
        ado::Recordset& l = *lg;
        m_df[11].value = val(l, QStringLiteral("Liegenschaft"));
        m_df[18].value = val(l, QStringLiteral("LiegenschaftNr"));
        m_df[19].value = val(l, QStringLiteral("Aktenzeichen"));
        m_df[20].value = val(l, QStringLiteral("Zustaendigkeit"));
        m_df[21].value = val(l, QStringLiteral("ErstDatum"));
        // Version 2006 keeps the user as an id into Art_Zustaendigkeit, other versions have the
        // value itself in Nutzer. The test relies on m_df[17], which the Untersuchung query has
        // just filled.
        if (text(m_df[17].value).trimmed() == QLatin1String("2006")) {
            QString nutzer;
            try {
                const QVariant n = val(l, QStringLiteral("Nutzer_2006"));
                if (!basic::IsNull(n)) {
                    auto z = query(
                        QStringLiteral("Select * FROM Art_Zustaendigkeit Where Id = %1").arg(basic::CLng(n)));
                    if (!z->eof())
                        nutzer = text(z->value(QStringLiteral("Bezeichnung")));
                    z->close();
                }
            } catch (const std::exception&) {
                // A failed lookup costs only this one field; those after it are still filled.
                nutzer.clear();
            }
            m_df[22].value = nutzer;
        } else {
            m_df[22].value = val(l, QStringLiteral("Nutzer"));
        }
        m_df[23].value = val(l, QStringLiteral("LKennummer"));
        m_df[24].value = val(l, QStringLiteral("Bearbeitung"));
        m_df[25].value = val(l, QStringLiteral("TAM"));
        m_df[26].value = val(l, QStringLiteral("Dienststelle"));
        m_df[27].value = val(l, QStringLiteral("BauamtsNr"));
        m_df[28].value = val(l, QStringLiteral("Bemerkung"));
    }
    lg->close();
}

void Zeichner::Datenkopf()
{
    m_hD = 0;
    if (!m_prop->DatenAnzeigen())
        return;
    FillDatenkopf();
    QList<int16_t> felder;
    // The numbers index m_df, so those outside 0 to 28 are dropped before use.
    for (int16_t n : m_prop->DatenFelder())
        if (n >= 0 && n < 29)
            felder << n;
    const int n = int(felder.size());
    const int32_t h = SelectFont(m_prop->DatenFont(), m_prop->DatenFarbe());
    const int32_t half = rnd(m_breite / 2.0);
    int leftRows = 0;
    if (n >= 1) {
        // With an odd number the left column takes the extra field: 5 are split into 3 and 2. The
        // left column is thus never the shorter one, and its rows alone decide the height.
        const int k = n == 1 ? 1 : n / 2 + n % 2;
        leftRows = k;
        auto column = [&](int from, int to, int32_t x0) {
            int32_t widest = 0;
            QList<int> labels;
            for (int i = from; i < to; ++i) {
                // The labels are drawn first to find the widest; the values then start one
                // character behind it and line up. A single-line text is given the lower edge of
                // its row and a box the upper edge, hence the + 1 for the label.
                const int obj = DrawTextAt(x0, m_hK + h * (i - from + 1), m_df[felder[i]].label, 0, nullptr);
                const QRect ext = m_canvas->objectExtent(obj);
                widest = std::max(widest, int32_t(ext.right() - ext.left()));
            }
            for (int i = from; i < to; ++i)
                DrawTextBox(x0 + m_cw + widest, m_hK + h * (i - from),
                            QStringLiteral(": ") + text(m_df[felder[i]].value), half - m_cw - widest, h, 0,
                            nullptr, -1);
        };
        column(0, k, 0);
        if (n > 1)
            column(k, n, half);
    }
    // With rows of 20 pixels, 3 rows give 70. When no field is chosen, half a line and the rule
    // remain.
    m_hD = rnd(h / 2.0 + h * leftRows);
    const int32_t y = rnd(m_hK + m_hD - h / 4.0);
    DrawLine(0, y, m_breite, y, canvas::LineSolid, 0.5, kBlack);
}

// ---- The section --------------------------------------------------------------------------------

void Zeichner::Haltungsgrafik()
{
    int32_t H = SelectFont(m_prop->GrafikFont(), 0);
    Geometry& g = m_g;
    g = Geometry{};
    g.cw = m_cw;
    // The pipe gets the height the other parts leave, less five lines: three stay free above it,
    // where the column headings go, and two below. Y0 + L therefore lies two lines above the
    // footer area.
    g.L = m_hoehe - m_hK - m_hD - m_hF - 5 * H;
    g.Y0 = m_hK + m_hD + 3 * H;
    // All widths follow from the page width. With m_breite 2000: Xc 100, r 20, t1 30, t2 80, and
    // the leader lines have their points at x1 160, x2 176, x3 216 and x4 232.
    g.Xc = rnd(m_breite / 4.0 * 0.2);
    g.r = rnd(g.Xc / 5.0);
    g.t1 = rnd(g.r * 1.5);
    g.t2 = rnd(g.r * 4.0);
    g.x1 = rnd(g.r / 2.0 + g.Xc - g.t1 + g.t2);
    g.x2 = rnd(g.t2 * 0.2 + g.x1);
    g.x3 = rnd(g.t2 * 0.5 + g.x2);
    g.x4 = rnd(g.t2 * 0.2 + g.x3);
    // Each column is as wide as its own content needs when it is shown; hidden ones take no room.
    const int32_t cw = g.cw, r = g.r;
    // The settings hide their column when they are true. With cw 10 and a page width of 2000 the
    // starts are 240, 300, 400, 440, 510 and 570 when all are shown. A hidden column starts where
    // the next one does.
    g.xSt = rnd(cw * 0.8 + g.x4);
    g.xKz = g.xSt + 4 * cw + r;
    g.xKl = g.xKz + 8 * cw + r;
    g.xZu = g.xKl + (m_prop->GrafikKlasse() ? 0 : 2 * cw + r);
    g.xVi = g.xZu + (m_prop->GrafikZusatz() ? 0 : 5 * cw + r);
    g.xLt = g.xVi + (m_prop->GrafikVideo() ? 0 : 4 * cw + r);

    if (m_rs->bof() || m_rs->eof())
        m_rs->moveFirst();
    const QVariant laenge = val(*m_rs, QStringLiteral("Laenge"));
    m_dLaenge = basic::IsNull(laenge) ? 0.0 : basic::CDbl(laenge);
    const QVariant maxId = val(*m_rs, QStringLiteral("maxSchadenID"));
    // 0 means that no observation is marked.
    m_maxSchadenID = basic::IsNull(maxId) ? 0 : basic::CLng(maxId);
    m_haltungId = basic::CLng(m_rs->value(QStringLiteral("ID")));

    // BerechnePosition may lower the line height when the rows do not fit. The font then shrinks
    // in the same ratio: from 50 to 40, a font of 40 pixels becomes 32. The columns keep the
    // starts computed with the larger font.
    const int32_t oldH = H;
    LoadObservations(H);
    if (H != oldH && oldH > 0) {
        QFont f = m_canvas->font();
        f.setPixelSize(std::max(1, rnd(f.pixelSize() * double(H) / oldH)));
        m_canvas->setFont(f);
    }
    g.H = H;
    DrawDirectionArrow();
    DrawPipe();
    DrawObservations(H);
}

// Reads the section's runs, then their observations, and has the marks and text rows placed. The
// run ids are also kept in m_watched for the change handler. H goes in as the wanted line height
// and may come back smaller.
void Zeichner::LoadObservations(int32_t& H)
{
    m_watched.clear();
    auto zustand = query(QStringLiteral("SELECT ID,UnterLaenge,InspRichtung FROM Zustand WHERE UHaltungID=%1")
                             .arg(m_haltungId));
    QStringList ids;
    double sum = 0;
    for (zustand->moveFirst(); !zustand->eof(); zustand->moveNext()) {
        const int32_t id = basic::CLng(zustand->value(QStringLiteral("ID")));
        m_watched << id;
        ids << QString::number(id);
        const QVariant l = zustand->value(QStringLiteral("UnterLaenge"));
        sum += basic::IsNull(l) ? 0.0 : basic::CDbl(l);
    }
    zustand->close();
    if (ids.isEmpty()) {
        // Without a run there is no id to put into the condition below. The list is emptied, so
        // that no observation of the section before is drawn.
        m_insp.Clear();
        return;
    }
    // The order matters to InspektionInfo::Init, which keeps the O rows as they come: O sorts
    // before U, and within a direction the stations rise.
    const QString sql =
        QStringLiteral(
            "SELECT Inspektion.ID AS ID, Zustand.InspRichtung, Kuerzel.Kuerzel AS Kuerzel, "
            "Inspektion.Schadensklasse AS "
            "Schadensklasse, Inspektion.TmcStd AS TmcStd, Inspektion.TmcMin AS TmcMin, Inspektion.TmcSec AS "
            "TmcSec, "
            "Inspektion.TmcVollHalb AS TmcVollHalb, Inspektion.Stationierung AS Stationierung, "
            "Inspektion.NumZusatz1 AS "
            "NumZusatz1, Inspektion.NumZusatz2 AS NumZusatz2,Kuerzel.DimNumZusatz1 as Dim1, "
            "Kuerzel.DimNumZusatz2 as "
            "Dim2,Kuerzel.Langtext AS Langtext, Inspektion.Streckenschaden, Inspektion.StreckenschadenNr, "
            "Kuerzel.Steuer "
            "AS Steuer, Kuerzel.Farbe AS Farbe, Inspektion.Bemerkung AS Bemerkung FROM Zustand INNER JOIN "
            "(Kuerzel INNER "
            "JOIN Inspektion ON Kuerzel.ID = Inspektion.KuerzelID) ON Zustand.ID = Inspektion.ZustandID") +
        QStringLiteral(" WHERE ZustandID=") + ids.join(QStringLiteral(" OR ZustandID=")) +
        QStringLiteral(" ORDER BY Zustand.InspRichtung, Inspektion.Stationierung, Inspektion.KuerzelID");
    auto obs = query(sql);
    m_insp.Init(*obs);
    // The summed lengths of the runs stand in for a section length that is missing or not above 0.
    // If the sum is 0 too, BerechnePosition falls back on the HL observation.
    if (!(m_dLaenge > 0))
        m_dLaenge = sum;
    m_insp.BerechnePosition(m_dLaenge, m_g.L, m_g.Y0, H);
    obs->close();
}

void Zeichner::DrawDirectionArrow()
{
    const Geometry& g = m_g;
    // The arrow points down, is an eighth of the pipe long and centred on its height; the head
    // takes an eighth of the arrow. With L 3200 it is 400 long, its head 50 high and 16 wide.
    const int32_t a = rnd(g.L / 8.0), b = rnd(a / 8.0), x = rnd(g.Xc / 4.0),
                  y = rnd(g.L / 2.0 + g.Y0 - a / 2.0), gg = rnd(b / 6.0);
    DrawLine(x, y, x, y + a - b, canvas::LineSolid, 0.5, kBlack);
    DrawPolygon({QPoint(x, y + a), QPoint(x - gg, y + a - b), QPoint(x + gg, y + a - b)}, canvas::LineSolid,
                0.5, canvas::FillSolid, kBlack);
}

void Zeichner::DrawPipe()
{
    const Geometry& g = m_g;
    const int32_t tag = -m_haltungId;
    const QColor back = m_canvas->backColor();
    DrawCircle(g.Xc, g.Y0, g.r, canvas::LineSolid, 0.5, canvas::FillTransparent, kBlack);
    TagObject(tag);
    // Covers the half of the circle that lies inside the pipe with the background colour, which
    // leaves an arc as the pipe's end. The extra 10 pixels take in the width of the circle's line.
    DrawPolygon({QPoint(g.Xc - g.r, g.Y0), QPoint(g.Xc + g.r, g.Y0), QPoint(g.Xc + g.r, g.Y0 + g.r + 10),
                 QPoint(g.Xc - g.r, g.Y0 + g.r + 10)},
                canvas::LineNone, 0, canvas::FillSolid, back);
    DrawCircle(g.Xc, g.Y0 + g.L, g.r, canvas::LineSolid, 0.5, canvas::FillTransparent, kBlack);
    TagObject(tag);
    DrawPolygon({QPoint(g.Xc - g.r, g.Y0 + g.L), QPoint(g.Xc + g.r, g.Y0 + g.L),
                 QPoint(g.Xc + g.r, g.Y0 + g.L - g.r - 10), QPoint(g.Xc - g.r, g.Y0 + g.L - g.r - 10)},
                canvas::LineNone, 0, canvas::FillSolid, back);
    // The walls come after the covers, which reach to the same x and would otherwise paint over
    // the ends of the walls.
    DrawLine(g.Xc - g.r, g.Y0, g.Xc - g.r, g.Y0 + g.L, canvas::LineSolid, 0.5, kBlack);
    TagObject(tag);
    DrawLine(g.Xc + g.r, g.Y0, g.Xc + g.r, g.Y0 + g.L, canvas::LineSolid, 0.5, kBlack);
    TagObject(tag);
    DrawLine(g.Xc, g.Y0, g.Xc, g.Y0 + g.L, canvas::LineDotted, 0, kBlack);
}

// Draws the headings and widens a column whose heading is longer than the room planned for it. The
// new starts are written back into m_g through the pointers, where the text rows read them.
void Zeichner::DrawColumnHeadings(int32_t H)
{
    Geometry& g = m_g;
    const int32_t yH = g.Y0 - g.r - H;
    struct Column {
        int32_t* start;
        const char* heading;
        bool shown;
    };
    Column cols[] = {{&g.xSt, "Station", true},
                     {&g.xKz, "Kürzel/St", true},
                     {&g.xKl, "Klasse", !m_prop->GrafikKlasse()},
                     {&g.xZu, "Zusätze (1/2)", !m_prop->GrafikZusatz()},
                     {&g.xVi, "Videozähler", !m_prop->GrafikVideo()}};
    const int n = int(std::size(cols));
    for (int i = 0; i < n; ++i) {
        if (!cols[i].shown)
            continue;
        // A column starting at 400 with a heading 50 wide and r 20 needs room up to 470. If the
        // next one starts at 440, it and those after it move by 30. Hidden columns draw nothing
        // but move along, so they still start where their neighbour does.
        int32_t* next = i + 1 < n ? cols[i + 1].start : &g.xLt;
        const int obj = DrawTextAt(*cols[i].start, yH, QString::fromUtf8(cols[i].heading), 0, nullptr);
        const QRect ext = m_canvas->objectExtent(obj);
        const int32_t need = *cols[i].start + (ext.right() - ext.left()) + g.r;
        if (need > *next) {
            // The columns to the right move over by as much as this one grows.
            const int32_t delta = need - *next;
            for (int k = i + 1; k < n; ++k)
                *cols[k].start += delta;
            g.xLt += delta;
        }
        DrawLine(*cols[i].start, yH, *next - g.r, yH, canvas::LineSolid, 0.25, kBlack);
    }
    if (!m_prop->GrafikLangtexte()) {
        DrawTextAt(g.xLt, yH, QStringLiteral("Langtext"), 0, nullptr);
        DrawLine(g.xLt, yH, m_breite, yH, canvas::LineSolid, 0.25, kBlack);
    }
}

// Finds where a stretch begun with mark A ends: at the first entry with the same number, the same
// code and the mark E or B. Without such an entry, or without a number, the stretch runs to the
// lower end of the pipe.
int32_t Zeichner::FindStreckeEnd(const QString& code, const QVariant& nr) const
{
    for (int k = 0; k <= m_insp.Anzahl(); ++k) {
        const RecordInfo e = m_insp.Info(k);
        const QString mark = text(e.strStrechenschaden);
        if (!basic::IsNull(e.iStreckenschadenNr) && !basic::IsNull(nr) &&
            basic::CLng(e.iStreckenschadenNr) == basic::CLng(nr) &&
            (mark == QLatin1String("E") || mark == QLatin1String("B")) && text(e.strKuerzel) == code)
            return e.lYPos;
    }
    return m_g.Y0 + m_g.L;
}

void Zeichner::DrawStreckenBars()
{
    const Geometry& g = m_g;
    // Half the width of a bar: with r 20, w is 5 and the bar 10 pixels wide.
    const int32_t w = rnd(g.r / 4.0);
    for (int k = 0; k <= m_insp.Anzahl(); ++k) {
        const RecordInfo e = m_insp.Info(k);
        const QString mark = text(e.strStrechenschaden);
        int32_t from = 0, to = 0;
        // G covers the whole pipe, A runs to its closing entry. Entries with another mark or none
        // get no bar.
        if (mark == QLatin1String("G")) {
            from = g.Y0;
            to = g.Y0 + g.L;
        } else if (mark == QLatin1String("A")) {
            from = e.lYPos;
            to = FindStreckeEnd(text(e.strKuerzel), e.iStreckenschadenNr);
        } else {
            continue;
        }
        DrawPolygon(
            {QPoint(g.Xc - w, from), QPoint(g.Xc + w, from), QPoint(g.Xc + w, to), QPoint(g.Xc - w, to)},
            canvas::LineSolid, 0.1, canvas::FillSolid, kBlack);
    }
}

void Zeichner::DrawObservations(int32_t H)
{
    // The headings come first because they may shift the columns the rows are written in. The bars
    // are filled, so they precede the marks, which would otherwise disappear behind them.
    DrawColumnHeadings(H);
    DrawStreckenBars();
    for (int i = 0; i <= m_insp.Anzahl(); ++i)
        DrawInspektionstext(i, rnd(H / 2.0));
}

void Zeichner::DrawInspektionstext(int index, int32_t hh)
{
    const Geometry& g = m_g;
    const RecordInfo e = m_insp.Info(index);
    const int32_t y = e.lYPos, yT = e.lYPosText;
    // With this setting on, a control code is left out as a whole, mark and text. The other rows
    // do not move up, since their positions are already fixed.
    if (m_prop->GrafikSteuerkuerzel() && !basic::IsNull(e.bSteuer) && basic::CBool(e.bSteuer))
        return;
    const QString code = text(e.strKuerzel);
    // The first letter selects the form of the mark, the fourth character its place on the pipe:
    // L, R or O. Codes with fewer than four characters have no place and get a stroke across the
    // whole pipe.
    const int kind = code.startsWith(QLatin1Char('A')) ? 1 : code.startsWith(QLatin1Char('S')) ? 2 : 0;
    const QChar pos = code.size() >= 4 ? code.at(3) : QChar();
    const bool side = pos == QLatin1Char('L') || pos == QLatin1Char('R');
    const QColor c =
        m_prop->AllgemeinFarbig() && !basic::IsNull(e.lFarbe) ? colourOf(basic::CLng(e.lFarbe)) : kBlack;
    const bool fromTop = text(e.strRichtung) == QLatin1String("O");

    int32_t length = 2 * g.t1, s = 1;
    if (side) {
        length = g.t2;
        s = pos == QLatin1Char('L') ? -1 : 1;
        // Left and right change sides on the drawing when the run was made from the top.
        if (fromTop)
            s = -s;
    }
    // The stroke starts beyond the wall opposite its direction. With Xc 100, r 20, t1 30 and t2
    // 80, a plain stroke runs from 70 to 130, one with s = -1 from 130 to 50, and a side stroke
    // with s = 1 from 70 to 150.
    const int32_t x0 = g.Xc - s * g.t1;
    if (kind == 1) {
        DrawLine(x0, y, x0 + s * length, y, canvas::LineSolid, 0.5, c);
        // A short slant joins the wall to the stroke: with the same numbers and s = -1 it goes
        // from (80, y + 10) to (60, y).
        if (side)
            DrawLine(g.Xc + s * g.r, rnd(length / 8.0 + y), rnd((length / 4.0 + g.r) * s + g.Xc), y,
                     canvas::LineSolid, 0.5, c);
    } else {
        DrawLine(x0, y, x0 + s * length, y, canvas::LineSolid, 0.25, c);
    }
    // At three quarters of the pipe's radius the circle stays clear of the walls.
    if ((kind == 1 || kind == 2) && pos == QLatin1Char('O'))
        DrawCircle(g.Xc, y, rnd(g.r * 0.75), canvas::LineSolid, 0.25, canvas::FillTransparent, c);
    if (code == QLatin1String("GE") || code == QLatin1String("IG") || code == QLatin1String("GEN")) {
        // The sign of d picks the wall and turns the triangle. With Xc 100 and r 20, a run from
        // the top has the tip at (120, y) and the base 10 pixels lower, another run the tip at
        // (80, y) and the base 10 pixels higher.
        const int32_t d = fromTop ? g.r : -g.r;
        DrawPolygon(
            {QPoint(g.Xc + d, y), QPoint(g.Xc, rnd(d / 2.0 + y)), QPoint(g.Xc + 2 * d, rnd(d / 2.0 + y))},
            canvas::LineSolid, 0.1, canvas::FillSolid, c);
    }
    // The leader leaves the mark at the station's height and ends at the height of the text row,
    // which can differ where rows had to make room for each other. Entries with a stretch mark get
    // the thicker line.
    DrawPolyline({QPoint(g.x1, y), QPoint(g.x2, y), QPoint(g.x3, yT), QPoint(g.x4, yT)}, canvas::LineSolid,
                 basic::IsNull(e.strStrechenschaden) ? 0.25 : 0.75, c);
    // A filled dot in the gap between leader and station column marks the observation named by
    // maxSchadenID. Its radius is a quarter of the gap, so it touches neither side.
    if (!basic::IsNull(e.lId) && m_maxSchadenID != 0 && basic::CLng(e.lId) == m_maxSchadenID) {
        const int32_t f = rnd((g.xSt - g.x4) / 2.0);
        DrawCircle(g.x4 + f, yT, rnd(f * 0.5), canvas::LineSolid, 0.5, canvas::FillSolid, c);
    }
    // Boxes start half a line above yT, and the single-line code is set half a line below it, so
    // that both fill the same row.
    DrawTextBox(g.xSt, yT - hh,
                basic::IsNull(e.dStation) ? QString() : basic::Format(e.dStation, QStringLiteral("0.00")),
                g.xKz - g.xSt - g.r, 2 * hh, canvas::AlignRight, &c, -1);
    QString codeText = code;
    // Code ABC with mark A and number 1 is written as ABC/A1; without a number it is ABC/A.
    if (!basic::IsNull(e.strStrechenschaden)) {
        codeText += QLatin1Char('/') + text(e.strStrechenschaden);
        if (!basic::IsNull(e.iStreckenschadenNr))
            codeText += text(e.iStreckenschadenNr);
    }
    // The tag goes to the current object. Had the empty code added none, it would land on the one
    // drawn before, hence the test of the returned number.
    if (DrawTextAt(g.xKz, yT + hh, codeText, 0, &c) > 0 && !basic::IsNull(e.lId))
        TagObject(basic::CLng(e.lId));
    if (!m_prop->GrafikKlasse())
        DrawTextBox(g.xKl, yT - hh,
                    basic::IsNull(e.iSchadensklasse) ? QString()
                                                     : basic::Format(e.iSchadensklasse, QStringLiteral("##")),
                    g.xZu - g.xKl - g.r, 2 * hh, canvas::AlignRight, &c, -1);
    if (!m_prop->GrafikZusatz()) {
        // The slash needs a second value: 30 and 5 give 30/5, while 30 alone stays 30.
        const QString z1 = text(e.dNumZusatz1), z2 = text(e.dNumZusatz2);
        DrawTextBox(g.xZu, yT - hh, z2.trimmed().isEmpty() ? z1 : z1 + QLatin1Char('/') + z2,
                    g.xVi - g.xZu - g.r, 2 * hh, canvas::AlignRight, &c, -1);
    }
    if (!m_prop->GrafikVideo()) {
        // Two digits for each part, 00 for Null and no separators: 0, 12, Null and 5 give
        // 00120005.
        QString v;
        for (const QVariant* part : {&e.lTmcStd, &e.lTmcMin, &e.lTmcSec, &e.lTmcVollHalb})
            v += basic::IsNull(*part) ? QStringLiteral("00") : basic::Format(*part, QStringLiteral("00"));
        DrawTextBox(g.xVi, yT - hh, v, g.xLt - g.xVi - g.r, 2 * hh, canvas::AlignRight, &c, -1);
    }
    if (!m_prop->GrafikLangtexte()) {
        // The comparison includes the stretch suffix, so only a plain II shows its remark in place
        // of the code's long text.
        const QString lt = codeText == QLatin1String("II") ? text(e.strBemerkung) : text(e.strLangtext);
        // The last argument lets the box grow with the text, at an estimated 60 characters per
        // line; the other boxes keep the height of one row.
        DrawTextBox(g.xLt, yT - hh, lt, m_breite - g.xLt, 2 * hh, canvas::AlignLeft, &c, 60);
    }
}

} // namespace hltg
