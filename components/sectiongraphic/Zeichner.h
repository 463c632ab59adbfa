#pragma once
// The drawing engine of the section graphic: one page for the current row of a section recordset
// on the canvas: the page header, the page footer, the data head with chosen fields of the
// section, and below them the section itself (a vertical pipe between its manholes) with a mark,
// a leader and a row of texts for every observation of its inspection runs.
//
// Coordinates are device pixels of the page (DeviceInfo); the engine draws in the area inside the
// margins, (0, 0) to (Breite, Hoehe). Computed positions are rounded to whole pixels, halves to
// even. Every value a page shows is read afresh for that page: a value a page does not find stays
// empty instead of showing an earlier page's.

#include "sectiongraphic/DeviceInfo.h"
#include "sectiongraphic/InspektionInfo.h"
#include "sectiongraphic/RefTab.h"

#include "ado/Recordset.h"
#include "canvas/Canvas.h"

#include <QFont>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <array>
#include <cstdint>
#include <functional>

class GrafikEinstellungen;

namespace hltg {

class Zeichner : public QObject {
    Q_OBJECT
public:
    explicit Zeichner(QObject* parent = nullptr);
    ~Zeichner() override;

    void setMetaDraw(canvas::Canvas* canvas) { m_canvas = canvas; }
    canvas::Canvas* MetaDraw() const { return m_canvas; }
    // Margins and drawing area from the settings and the device; starts listening to the
    // observation recordset; opens the reference lookups.
    void Init(const DeviceInfo& dev, GrafikEinstellungen* prop, const ado::RecordsetPtr& rs,
              const ado::RecordsetPtr& rsInsp);
    void InitRefTabs();
    // Draws the page of the current section (bDrucken: for the printer, without busy pointer).
    void DrawAll(bool bDrucken);
    void setDoInspEvents(bool on);
    bool DoInspEvents() const { return m_listening; }
    // Called after the engine redrew the page on a changed observation (the window zooms again).
    void setRedrawn(std::function<void()> fn) { m_redrawn = std::move(fn); }

    int32_t Breite() const { return m_breite; }
    int32_t Hoehe() const { return m_hoehe; }
    int32_t AnzahlSeiten() const { return m_anzahlSeiten; }
    int32_t AktuelleSeite() const { return m_aktuelleSeite; }
    void setAnzahlSeiten(int32_t n) { m_anzahlSeiten = n; }
    void setAktuelleSeite(int32_t n) { m_aktuelleSeite = n; }
    int32_t LeftMargin() const { return m_left; }
    int32_t TopMargin() const { return m_top; }
    int32_t KopfHoehe() const { return m_hK; }
    int32_t FussHoehe() const { return m_hF; }
    int32_t DatenHoehe() const { return m_hD; }
    const InspektionInfo& Inspektionen() const { return m_insp; }
    // The condition ids whose observations redraw the page when they change: the runs of the
    // section drawn last.
    const QList<int32_t>& watchedZustaende() const { return m_watched; }

    struct Feld {
        QString label;
        QVariant value;
    };
    const std::array<Feld, 7>& KopfFussFelder() const { return m_kf; }
    const std::array<Feld, 29>& DatenFelder() const { return m_df; }

    // The geometry of the section drawing of the page drawn last.
    struct Geometry {
        int32_t H = 0, cw = 0, L = 0, Y0 = 0, Xc = 0, r = 0, t1 = 0, t2 = 0;
        int32_t x1 = 0, x2 = 0, x3 = 0, x4 = 0;
        int32_t xSt = 0, xKz = 0, xKl = 0, xZu = 0, xVi = 0, xLt = 0;
    };
    const Geometry& geometry() const { return m_g; }

private:
    // Primitives, in area coordinates; each returns the canvas' current object.
    int DrawTextAt(int32_t x, int32_t y, const QString& text, int alignH, const QColor* colour);
    int DrawTextBox(int32_t x, int32_t y, const QString& text, int32_t width, int32_t lineHeight, int alignH,
                    const QColor* colour, int charsPerLine);
    int DrawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int style, double widthPt, const QColor& c);
    int DrawCircle(int32_t cx, int32_t cy, int32_t radius, int style, double widthPt, int fillStyle,
                   const QColor& c);
    int DrawPolygon(QList<QPoint> pts, int style, double widthPt, int fillStyle, const QColor& c);
    int DrawPolyline(QList<QPoint> pts, int style, double widthPt, const QColor& c);
    int DrawPoints(canvas::Kind kind, QList<QPoint> pts, int style, double widthPt, int fillStyle,
                   const QColor& c);
    int32_t SelectFont(const QFont& font, int32_t colour);
    void TagObject(int32_t number);
    double lineWidth(double pt) const;

    void Kopfzeile();
    void Fusszeile();
    void Datenkopf();
    void Haltungsgrafik();
    void FillKopfFuss();
    void FillDatenkopf();
    int drawColumns(const QList<int16_t>& felder, int32_t y, int32_t h);
    void LoadObservations(int32_t& H);
    void DrawDirectionArrow();
    void DrawPipe();
    void DrawObservations(int32_t H);
    void DrawColumnHeadings(int32_t H);
    void DrawStreckenBars();
    int32_t FindStreckeEnd(const QString& code, const QVariant& nr) const;
    void DrawInspektionstext(int index, int32_t hh);
    void onRecordChange(ado::EventReasonEnum reason, ado::Recordset* rs);

    ado::RecordsetPtr query(const QString& sql) const;
    QColor colourOf(int32_t ole) const;

    QPointer<canvas::Canvas> m_canvas;
    QPointer<GrafikEinstellungen> m_prop;
    DeviceInfo m_dev;
    ado::RecordsetPtr m_rs;
    ado::RecordsetPtr m_rsInsp;
    ado::EventConnection m_inspEvents;
    bool m_listening = false;
    std::function<void()> m_redrawn;
    RefTab m_profil, m_kanal, m_material;

    int32_t m_left = 0, m_top = 0, m_breite = 0, m_hoehe = 0;
    int32_t m_hK = 0, m_hF = 0, m_hD = 0;
    int32_t m_cw = 0, m_ch = 0;
    int32_t m_aktuelleSeite = 0, m_anzahlSeiten = 0;
    std::array<Feld, 7> m_kf;
    std::array<Feld, 29> m_df;
    InspektionInfo m_insp;
    QList<int32_t> m_watched;
    Geometry m_g;
    double m_dLaenge = 0;
    int32_t m_maxSchadenID = 0;
    int32_t m_haltungId = 0;
    bool m_drawing = false;
};

} // namespace hltg
