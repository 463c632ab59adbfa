/*
 * Turns a request for an open, save or folder dialog into a path and a filter index. The three
 * entry points differ in the kind they hand to runDialog, which lets an installed handler answer
 * first and otherwise builds a QFileDialog, runs it modally and reads the choice back. Filter text
 * is converted on the way in, and the position in the converted list is what comes back. The
 * handler is one shared pointer without a lock; FileDialogScript installs itself there on
 * construction and restores its predecessor on destruction, so nested scripts must end in reverse
 * order.
 */
#include "FileDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QRegularExpression>

#include <algorithm>

namespace forms {

namespace {

// Hands out a reference so that setFileDialogHandler can assign through it. The handler is not
// owned here: it must be uninstalled before it is destroyed.
FileDialogHandler*& currentHandlerFileDialogs()
{
    static FileDialogHandler* handler = nullptr;
    return handler;
}

QStringList splitPatterns(const QString& text)
{
    QStringList out;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[;,\\s]+")), Qt::SkipEmptyParts))
        out.append(part.trimmed());
    return out;
}

FileDialogResult runDialog(FileDialogKind kind, const FileDialogOptions& options)
{
    if (FileDialogHandler* handler = currentHandlerFileDialogs())
        return handler->answer(kind, options);

    QFileDialog dialog(options.owner ? options.owner : QApplication::activeWindow());
    dialog.setWindowTitle(options.title);
    if (!options.initialDir.isEmpty())
        dialog.setDirectory(options.initialDir);
    QStringList filters;
    switch (kind) {
    case FileDialogKind::Open:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(options.fileMustExist ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
        break;
    case FileDialogKind::Save:
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        dialog.setOption(QFileDialog::DontConfirmOverwrite, !options.overwritePrompt);
        break;
    case FileDialogKind::Folder:
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::Directory);
        dialog.setOption(QFileDialog::ShowDirsOnly, true);
        break;
    }
    // A folder dialog skips this block, so filters stays empty and the result reports filter index
    // 0.
    if (kind != FileDialogKind::Folder) {
        filters = toQtNameFilters(options.filter);
        if (!filters.isEmpty()) {
            dialog.setOption(QFileDialog::HideNameFilterDetails, true);
            dialog.setNameFilters(filters);
            // The index counts from 1 and is clamped: with three filters, 0 selects the first and
            // 5 the third.
            const int index = std::clamp(options.filterIndex, 1, int(filters.size())) - 1;
            dialog.selectNameFilter(filters.at(index));
        }
        QString ext = options.defaultExt;
        if (ext.startsWith(QLatin1Char('.')))
            ext.remove(0, 1);
        if (!ext.isEmpty())
            dialog.setDefaultSuffix(ext);
        if (!options.fileName.isEmpty())
            dialog.selectFile(options.fileName);
    }

    FileDialogResult result;
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return result;
    result.accepted = true;
    result.path = dialog.selectedFiles().constFirst();
    // Looked up by text, so of two identical filters the first one's index is reported.
    const int selected = int(filters.indexOf(dialog.selectedNameFilter()));
    result.filterIndex = selected >= 0 ? selected + 1 : 0;
    return result;
}

} // namespace

QStringList toQtNameFilters(const QString& filter)
{
    QStringList parts = filter.split(QLatin1Char('|'));
    // The optional closing '|' leaves an empty last part; an empty filter text is such a part too
    // and ends up as no filters.
    if (!parts.isEmpty() && parts.constLast().isEmpty())
        parts.removeLast();
    QStringList out;
    static const QRegularExpression trailing(QStringLiteral("\\(([^()]*)\\)\\s*$"));
    // Takes the parts in pairs; a description left without patterns at the end is dropped.
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString description = parts.at(i).trimmed();
        const QStringList patterns = splitPatterns(parts.at(i + 1));
        QStringList qtPatterns;
        for (const QString& p : patterns)
            qtPatterns.append(p == QLatin1String("*.*") ? QStringLiteral("*") : p);
        if (qtPatterns.isEmpty())
            qtPatterns.append(QStringLiteral("*"));
        const QRegularExpressionMatch m = trailing.match(description);
        // The comparison uses the converted patterns: "Isybau Typ H (*.h)" with *.h is kept, while
        // for "Alle Dateien (*.*)" the pattern has become * and the result is "Alle Dateien (*.*)
        // (*)".
        if (m.hasMatch() && splitPatterns(m.captured(1)) == qtPatterns)
            out.append(description);
        else
            out.append(description + QStringLiteral(" (") + qtPatterns.join(QLatin1Char(' ')) +
                       QLatin1Char(')'));
    }
    return out;
}

FileDialogResult ShowOpen(const FileDialogOptions& options)
{
    return runDialog(FileDialogKind::Open, options);
}

FileDialogResult ShowSave(const FileDialogOptions& options)
{
    return runDialog(FileDialogKind::Save, options);
}

FileDialogResult ShowFolder(const FileDialogOptions& options)
{
    return runDialog(FileDialogKind::Folder, options);
}

FileDialogHandler* setFileDialogHandler(FileDialogHandler* handler)
{
    FileDialogHandler* previous = currentHandlerFileDialogs();
    currentHandlerFileDialogs() = handler;
    return previous;
}

// ---- FileDialogScript ----------------------------------------------------------------------

FileDialogScript::FileDialogScript() : m_previous(setFileDialogHandler(this)) {}

FileDialogScript::~FileDialogScript()
{
    setFileDialogHandler(m_previous);
}

void FileDialogScript::script(const QString& path, int filterIndex)
{
    FileDialogResult r;
    r.accepted = !path.isEmpty();
    r.path = path;
    r.filterIndex = r.accepted ? filterIndex : 0;
    m_answers.append(r);
}

FileDialogResult FileDialogScript::answer(FileDialogKind kind, const FileDialogOptions& options)
{
    m_requests.append(Request{kind, options});
    return m_answers.isEmpty() ? FileDialogResult() : m_answers.takeFirst();
}

} // namespace forms
