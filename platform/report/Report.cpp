/*
 * Turns a report definition and the rows of a recordset into pages and draws them on any paint
 * device. SetDataSource copies the rows, layout() distributes the bands over m_pages, and
 * renderPage, pageTexts and printTo draw from that list through drawPage and drawBand. Positions
 * and sizes are millimetres throughout; renderPage scales the painter to the device. m_laidOut
 * guards the page list: what changes the rows, a text or a suppression clears it, and the next use
 * lays out again. Text that wraps goes through wrapText both when a band is measured and when it
 * is drawn, so that the two agree.
 */
#include "Report.h"

#include "Printers.h"

#include "basic/Basic.h"
#include "com/ComError.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace report {

namespace {

constexpr double kMmPerInch = 25.4;

Report::PrintHandler& printHandler()
{
    // One handler serves all reports; it is empty until setPrintHandler fills it.
    static Report::PrintHandler handler;
    return handler;
}

com::ComError noObject(const QString& name)
{
    return com::ComError(com::vberr::MemberNotFound, QStringLiteral("Report"),
                         QStringLiteral("Das Berichtsobjekt %1 gibt es nicht.").arg(name));
}

// The font of an object for a painter whose world unit is one millimetre.
QFont worldFont(const ReportObject& obj, int logicalDpi)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    // The device turns points into units by dpi / 72, so its resolution cancels out and the size
    // ends up in millimetres. 10 points at 96 dpi become 2.65, which the device makes 3.53 units,
    // and 3.53 mm are 10 points.
    f.setPointSizeF(obj.font * kMmPerInch / logicalDpi);
    f.setBold(obj.bold);
    f.setItalic(obj.italic);
    return f;
}

int alignFlags(Align a)
{
    switch (a) {
    case Align::Right:
        return Qt::AlignRight | Qt::AlignTop;
    case Align::Center:
        return Qt::AlignHCenter | Qt::AlignTop;
    case Align::Left:
        break;
    }
    return Qt::AlignLeft | Qt::AlignTop;
}

// The factor (at most 1) by which a font shrinks so that the longest word of a text that breaks
// into lines fits the width: a word is never cut.
double fitFactor(const QFontMetricsF& fm, const QString& text, double width)
{
    double widest = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
    // A widest word of 125 in a width of 100 gives 0.8. At 200 the quotient 0.5 is raised to 0.6,
    // so very long words still stick out rather than become unreadably small.
    return widest > width && widest > 0 ? std::max(0.6, width / widest) : 1.0;
}

// A text that breaks into lines, broken once on a fine reference device: the band's height and
// every device that draws the band (screen, PDF, printer) take the same lines, so a device whose
// font metrics differ from the reference never needs a line more than the band holds.
struct WrappedText {
    double shrink = 1.0;   // the font's factor (fitFactor)
    QStringList lines;     // the lines, in order
    double lineHeight = 0; // millimetres
};

constexpr int kReferenceDpi = 1200;

const QPaintDevice& referenceDevice()
{
    static const QImage device = [] {
        QImage img(1, 1, QImage::Format_RGB32);
        // QImage takes its resolution in dots per metre: 1200 / 0.0254 is rounded to 47244.
        img.setDotsPerMeterX(int(std::lround(kReferenceDpi / 0.0254)));
        img.setDotsPerMeterY(int(std::lround(kReferenceDpi / 0.0254)));
        return img;
    }();
    return device;
}

// The font of an object in printer points; no hinting, so that its advances scale with the
// resolution and every device sets the lines about as wide as the reference does.
QFont objectFont(const ReportObject& obj, double pointSize)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(pointSize);
    f.setBold(obj.bold);
    f.setItalic(obj.italic);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

WrappedText wrapText(const ReportObject& obj, const QString& text)
{
    WrappedText wrapped;
    const QPaintDevice& device = referenceDevice();
    // About 47.24 pixels per millimetre, so an object 50 mm wide gets 2362 pixels, of which the
    // 0.96 below leaves about 2268 for a line.
    const double pxPerMm = kReferenceDpi / kMmPerInch;
    // A little room to spare: a screen sets a line a few percent wider than the reference does.
    const double width = obj.rect.width() * pxPerMm * 0.96;
    QFont font = objectFont(obj, obj.font);
    wrapped.shrink = fitFactor(QFontMetricsF(font, &device), text, width);
    // The factor was measured with the full size; lines and line height must come from the
    // shrunken font that is drawn later.
    font = objectFont(obj, obj.font * wrapped.shrink);
    const QFontMetricsF fm(font, &device);
    wrapped.lineHeight = fm.lineSpacing() / pxPerMm;

    // Greedy, at blanks only (a word longer than the width keeps a line of its own); a line break
    // of the text ends its line.
    QString flowing = text;
    // The pair goes first: replacing the single carriage return before it would turn one line
    // break into two.
    flowing.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    flowing.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    for (const QString& paragraph : flowing.split(QLatin1Char('\n'))) {
        QString line;
        for (const QString& word : paragraph.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString longer = line.isEmpty() ? word : line + QLatin1Char(' ') + word;
            // The first word of a line is taken whatever its width; otherwise an overlong word
            // would leave an empty line before it.
            if (line.isEmpty() || fm.horizontalAdvance(longer) <= width) {
                line = longer;
            } else {
                wrapped.lines.append(line);
                line = word;
            }
        }
        // Also appended when empty, so that a blank line in the text keeps its height.
        wrapped.lines.append(line);
    }
    if (wrapped.lines.isEmpty())
        wrapped.lines.append(QString());
    return wrapped;
}

bool isTextual(const ReportObject& o)
{
    return o.type == ReportObject::Type::Text || o.type == ReportObject::Type::Field;
}

} // namespace

Report::Report(Definition definition) : m_def(std::move(definition)) {}

Report::~Report() = default;

void Report::setPrintHandler(PrintHandler handler)
{
    printHandler() = std::move(handler);
}

void Report::SetDataSource(const ado::RecordsetPtr& rs)
{
    // Cleared before the recordset is checked, so a closed one leaves no rows of an earlier source
    // behind.
    m_columns.clear();
    m_columnIndex.clear();
    m_rows.clear();
    m_laidOut = false;
    if (!rs || !rs->isOpen())
        return;
    ado::Fields fields = rs->fields();
    for (int i = 0; i < fields.count(); ++i) {
        m_columns.append(fields.item(i).name());
        // Lookups ignore case. Of two columns with the same name the later one wins, while
        // m_columns and the rows keep both.
        m_columnIndex.insert(m_columns.last().toLower(), i);
    }
    // The columns are known by now, so an empty recordset still gives a report with columns but no
    // rows.
    if (rs->bof() && rs->eof())
        return;
    rs->moveFirst();
    for (; !rs->eof(); rs->moveNext()) {
        QVariantList row;
        row.reserve(m_columns.size());
        for (int i = 0; i < m_columns.size(); ++i)
            row.append(rs->value(i));
        m_rows.append(row);
    }
}

QVariant Report::value(int row, const QString& column) const
{
    // Bands without a current row pass -1 and get an invalid value, as does an unknown column;
    // objectText shows both as empty text.
    if (row < 0 || row >= m_rows.size())
        return {};
    const auto it = m_columnIndex.constFind(column.toLower());
    return it == m_columnIndex.constEnd() ? QVariant() : m_rows[row].value(*it);
}

ReportObject* Report::object(const QString& name)
{
    // The first match in the order of bands() wins, and objects without a name are never found.
    // The pointer leads into m_def, so a change made through it needs invalidate() before the next
    // drawing.
    for (Band* band : m_def.bands())
        for (ReportObject& o : band->objects)
            if (!o.name.isEmpty() && o.name.compare(name, Qt::CaseInsensitive) == 0)
                return &o;
    return nullptr;
}

void Report::SetText(const QString& name, const QString& text)
{
    ReportObject* o = object(name);
    if (!o)
        throw noObject(name);
    o->text = text;
    // A new text can wrap into more lines and so move every band after it.
    m_laidOut = false;
}

QString Report::text(const QString& name) const
{
    // The casts only reach the non-const object(); nothing is changed. Unlike SetText, an unknown
    // name gives an empty text and no error.
    return const_cast<Report*>(this)->object(name) ? const_cast<Report*>(this)->object(name)->text
                                                   : QString();
}

void Report::setSuppress(const QString& name, bool suppress)
{
    ReportObject* o = object(name);
    if (!o)
        throw noObject(name);
    o->suppress = suppress;
    m_laidOut = false;
}

void Report::setPicture(const QString& name, const QImage& picture)
{
    // The layout stays valid because pictures do not affect a band's height; drawBand looks them
    // up when it draws. The name is not checked against the definition.
    m_pictures.insert(name.toLower(), picture);
}

void Report::onFormat(const QString& bandName, std::function<void()> handler)
{
    // A band name can have several handlers; all of them run, those of one name in the order they
    // were added.
    m_format.emplace(bandName.toLower(), std::move(handler));
}

double Report::bandHeight(const Band& band, int row) const
{
    double height = band.height;
    for (const ReportObject& o : band.objects) {
        if (!o.wrap || o.suppress || !isTextual(o))
            continue;
        Placed p;
        p.row = row;
        const QString text = objectText(o, p, 1);
        if (text.isEmpty())
            continue;
        const WrappedText wrapped = wrapText(o, text);
        // A band only grows, never shrinks below its defined height. A text at y 2 with three
        // lines of 4.2 mm needs 2 + 12.6 + 0.5 = 15.1 mm, which a band of 6 mm is stretched to.
        height = std::max(height, o.rect.y() + wrapped.lines.size() * wrapped.lineHeight + 0.5);
    }
    return height;
}

void Report::layout()
{
    if (m_laidOut)
        return;
    // Handlers run before anything is measured, so their changes count in this layout. They must
    // not ask for pages or the page count: m_laidOut is still false, and the layout would start
    // again inside itself.
    for (auto& [band, handler] : m_format)
        handler();
    m_pages.clear();
    const double top = m_def.marginTop;
    // The page footer's room is kept free on every page. It never enters m_pages; drawPage adds
    // it. With a page of 297, a margin of 10 and a footer of 8, bodies end at 279.
    const double bottom = m_def.pageHeight - m_def.marginBottom - m_def.pageFooter.height;
    double y = top;
    bool bodyOnPage = false;

    const auto newPage = [&] {
        m_pages.append(QList<Placed>());
        y = top;
        bodyOnPage = false;
        const auto head = [&](const Band& b) {
            if (b.isEmpty())
                return;
            Placed p;
            // Points into m_def, so after bands or groups are added or removed the pages must be
            // laid out anew.
            p.band = &b;
            // Fields in the heading bands show the first row on every page, not the row the page
            // starts with.
            p.row = m_rows.isEmpty() ? -1 : 0;
            p.y = y;
            p.height = b.height;
            m_pages.last().append(p);
            y += b.height;
        };
        if (m_pages.size() == 1)
            head(m_def.reportHeader);
        head(m_def.pageHeader);
        head(m_def.columnHeader);
    };
    const auto place = [&](const Band& b, int row, int first, int last, double keep) {
        if (b.isEmpty())
            return;
        const double h = bandHeight(b, row);
        // keep is room asked for but not used up; a group header asks for one detail band so that
        // it does not stand alone at the foot of a page. With bottom 279, y 268, a header of 7 and
        // a detail of 5, 280 is too much and a new page starts. Without bodyOnPage, a band taller
        // than the page would leave a page with headings only.
        if (bodyOnPage && y + h + keep > bottom)
            newPage();
        Placed p;
        p.band = &b;
        p.row = row;
        p.first = first;
        p.last = last;
        p.y = y;
        p.height = h;
        m_pages.last().append(p);
        y += h;
        bodyOnPage = true;
    };

    newPage();
    const int levels = int(m_def.groups.size());
    QList<int> groupStart(levels, 0);
    for (int i = 0; i < m_rows.size(); ++i) {
        // The outermost group whose value differs from the previous row; levels means none does.
        // Inner groups restart with it even if their own values stay the same.
        int changed = levels;
        if (i == 0)
            changed = 0;
        else
            for (int g = 0; g < levels; ++g)
                if (value(i, m_def.groups[g].field) != value(i - 1, m_def.groups[g].field)) {
                    changed = g;
                    break;
                }
        // Closes from the inside out with the previous row, before the new headers open. With
        // three groups and a change in group 1, footers 2 and 1 are placed, then headers 1 and 2;
        // group 0 runs on.
        if (i > 0)
            for (int g = levels - 1; g >= changed; --g)
                place(m_def.groups[g].footer, i - 1, groupStart[g], i, 0);
        for (int g = changed; g < levels; ++g) {
            // The footer later sums from here up to, but not including, the row that ends the
            // group: start 4 and end 9 cover rows 4 to 8.
            groupStart[g] = i;
            place(m_def.groups[g].header, i, i, i, m_def.detail.height);
        }
        place(m_def.detail, i, i, i + 1, 0);
    }
    // No further row reports a change after the last one, so the groups still open are closed
    // here.
    if (!m_rows.isEmpty())
        for (int g = levels - 1; g >= 0; --g)
            place(m_def.groups[g].footer, int(m_rows.size()) - 1, groupStart[g], int(m_rows.size()), 0);
    place(m_def.reportFooter, m_rows.isEmpty() ? -1 : int(m_rows.size()) - 1, 0, int(m_rows.size()), 0);
    // Set last, because handlers that call SetText or setSuppress clear the flag during the
    // layout.
    m_laidOut = true;
}

int Report::pageCount()
{
    layout();
    return int(m_pages.size());
}

QString Report::objectText(const ReportObject& obj, const Placed& placed, int page) const
{
    if (obj.type == ReportObject::Type::Text) {
        QString t = obj.text;
        // The closing brace keeps the two placeholders apart, so their order does not matter.
        t.replace(QLatin1String("{Seite}"), QString::number(page));
        t.replace(QLatin1String("{Seiten}"), QString::number(m_pages.size()));
        return t;
    }
    if (!obj.aggregate.isEmpty()) {
        // Anything other than "count" is summed. Invalid values are skipped in both cases, and a
        // range without values gives 0, not an empty text.
        const bool count = obj.aggregate == QLatin1String("count");
        double sum = 0;
        int n = 0;
        for (int r = placed.first; r < placed.last; ++r) {
            const QVariant v = value(r, obj.field);
            if (!v.isValid())
                continue;
            ++n;
            sum += v.toDouble();
        }
        return basic::Format(count ? QVariant(n) : QVariant(sum), obj.format);
    }
    const QVariant v = value(placed.row, obj.field);
    if (!v.isValid())
        return QString();
    if (obj.format.isEmpty())
        return v.typeId() == QMetaType::QString ? v.toString() : basic::CStr(v);
    return basic::Format(v, obj.format);
}

void Report::drawBand(QPainter& painter, const Placed& placed, int page, QStringList* texts) const
{
    const double x0 = m_def.marginLeft;
    const int dpi = painter.device()->logicalDpiY();
    for (const ReportObject& o : placed.band->objects) {
        if (o.suppress)
            continue;
        // Object positions are relative to their band; the left margin and the band's place on the
        // page are added here.
        QRectF r = o.rect.translated(x0, placed.y);
        switch (o.type) {
        case ReportObject::Type::Line:
            // The pen width is scaled along with the page; a width of 0 is Qt's hairline of one
            // device pixel.
            painter.setPen(QPen(Qt::black, o.lineWidth));
            painter.drawLine(r.topLeft(), r.topLeft() + QPointF(o.rect.width(), o.rect.height()));
            break;
        case ReportObject::Type::Box:
            painter.setPen(QPen(Qt::black, o.lineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(r);
            break;
        case ReportObject::Type::Picture: {
            const QImage img = m_pictures.value(o.name.toLower());
            if (img.isNull())
                break;
            // Keeps the proportions and stays at the top left: a picture of 400 x 200 in a square
            // of 40 mm is drawn 40 x 20.
            const QSizeF fitted = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(r.topLeft(), fitted), img);
            break;
        }
        case ReportObject::Type::Text:
        case ReportObject::Type::Field: {
            const QString t = objectText(o, placed, page);
            if (t.isEmpty())
                break;
            painter.setPen(Qt::black);
            painter.setFont(worldFont(o, dpi));
            if (o.wrap) {
                // The lines as the band's height was measured, one under the other.
                const WrappedText wrapped = wrapText(o, t);
                QFont f = painter.font();
                // The reference device's shrink factor is applied to the font already converted
                // for this device, so the lines keep their proportions.
                f.setPointSizeF(f.pointSizeF() * wrapped.shrink);
                f.setHintingPreference(QFont::PreferNoHinting);
                painter.setFont(f);
                for (int i = 0; i < wrapped.lines.size(); ++i) {
                    const QRectF line(r.x(), r.y() + i * wrapped.lineHeight, r.width(), wrapped.lineHeight);
                    // The lines are already broken, so one that comes out slightly wider on this
                    // device is drawn past the edge rather than cut or broken again.
                    painter.drawText(line, alignFlags(o.align) | Qt::TextSingleLine | Qt::TextDontClip,
                                     wrapped.lines[i]);
                }
            } else {
                const QFontMetricsF fm(painter.font(), painter.device());
                const QString shown = fm.elidedText(t, Qt::ElideRight, r.width() * 1.0);
                painter.drawText(r, alignFlags(o.align) | Qt::TextSingleLine, shown);
            }
            // Records the whole text, even where the drawing was shortened with an ellipsis, so
            // the result does not depend on the device's font metrics.
            if (texts)
                texts->append(t);
            break;
        }
        }
    }
}

void Report::drawPage(QPainter& painter, int page, QStringList* texts)
{
    layout();
    // A page outside the report draws nothing and raises no error.
    if (page < 1 || page > m_pages.size())
        return;
    for (const Placed& p : m_pages[page - 1])
        drawBand(painter, p, page, texts);
    if (!m_def.pageFooter.isEmpty()) {
        // Keeps row -1 and an empty row range, so fields without an aggregate stay empty here,
        // while texts with page numbers work.
        Placed foot;
        foot.band = &m_def.pageFooter;
        foot.y = m_def.pageHeight - m_def.marginBottom - m_def.pageFooter.height;
        foot.height = m_def.pageFooter.height;
        drawBand(painter, foot, page, texts);
    }
}

void Report::renderPage(QPainter& painter, int page)
{
    const QPaintDevice* device = painter.device();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    // Maps the page's millimetres onto the full width and height of the device, which must
    // therefore cover the whole sheet, margins included.
    painter.scale(device->width() / m_def.pageWidth, device->height() / m_def.pageHeight);
    drawPage(painter, page, nullptr);
    painter.restore();
}

QStringList Report::pageTexts(int page)
{
    // Only the texts matter, so the image is tiny and the page is drawn unscaled.
    QImage scratch(10, 10, QImage::Format_RGB32);
    QPainter painter(&scratch);
    QStringList texts;
    drawPage(painter, page, &texts);
    return texts;
}

QImage Report::pageImage(int page, int dpi)
{
    const QSize size(int(std::lround(m_def.pageWidth / kMmPerInch * dpi)),
                     int(std::lround(m_def.pageHeight / kMmPerInch * dpi)));
    QImage img(size, QImage::Format_RGB32);
    img.setDotsPerMeterX(int(dpi / 0.0254));
    img.setDotsPerMeterY(int(dpi / 0.0254));
    // A new QImage holds undefined pixels, and the report paints no background of its own.
    img.fill(Qt::white);
    QPainter painter(&img);
    renderPage(painter, page);
    return img;
}

void Report::printTo(QPagedPaintDevice& device, int from, int to)
{
    QPainter painter;
    if (!painter.begin(&device))
        throw com::ComError(com::hresult::Fail, QStringLiteral("Report"),
                            QStringLiteral("Der Bericht kann nicht ausgegeben werden."));
    // Pages beyond the end are dropped: 2 to 9 of a report with five pages gives 2 to 5.
    const int last = std::min(to, pageCount());
    for (int page = std::max(from, 1); page <= last; ++page) {
        // begin() has already opened the first page; a newPage() before it would put an empty
        // sheet in front.
        if (page > std::max(from, 1))
            device.newPage();
        renderPage(painter, page);
    }
    painter.end();
}

void Report::exportPdf(const QString& path, int from, int to)
{
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setPageSize(QPageSize(QSizeF(m_def.pageWidth, m_def.pageHeight), QPageSize::Millimeter));
    // renderPage scales to the device's width and height, so the writer must have no margins of
    // its own.
    writer.setPageMargins(QMarginsF(0, 0, 0, 0));
    writer.setCreator(QStringLiteral("FQ"));
    writer.setTitle(m_def.name);
    const bool range = from > 0 || to > 0;
    // A start without an end gives that single page: from 3 and to 0 is page 3. An end without a
    // start begins at page 1: from 0 and to 4 is pages 1 to 4.
    printTo(writer, range ? std::max(from, 1) : 1, range ? std::max(to, from) : pageCount());
}

void Report::PrintOut(const PrintRequest& request)
{
    // A handler takes over the whole job; no QPrinter is created then.
    if (printHandler()) {
        printHandler()(*this, request);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    const QString printerName = request.printerName.isEmpty() ? defaultPrinterName() : request.printerName;
    if (!printerName.isEmpty())
        printer.setPrinterName(printerName);
    printer.setPageSize(QPageSize(QSizeF(m_def.pageWidth, m_def.pageHeight), QPageSize::Millimeter));
    // Without this the device's size would be only the printable area, and renderPage would
    // squeeze the whole page into it.
    printer.setFullPage(true);
    printer.setCopyCount(std::max(request.copies, 1));
    printer.setCollateCopies(request.collate);
    const bool range = request.fromPage > 0 || request.toPage > 0;
    if (range)
        printer.setFromTo(std::max(request.fromPage, 1), std::max(request.toPage, request.fromPage));
    printTo(printer, range ? std::max(request.fromPage, 1) : 1,
            range ? std::max(request.toPage, request.fromPage) : pageCount());
}

} // namespace report
