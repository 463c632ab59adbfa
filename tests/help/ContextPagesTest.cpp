// Every help context number the program's code and its error catalogue use opens a page of its own
// in the program's help (data/help/fq), never the contents page; the numbers are read from the
// sources themselves, so a window or message given a new number without its page fails here.
#include "help/HelpFile.h"

#include "TestEnv.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>

#include <gtest/gtest.h>

using help::HelpFile;

namespace {

QString sourceDir()
{
    return QStringLiteral(FQ_SOURCE_DIR);
}

QString readText(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// The context numbers of the code: where windows and dialogs set their help context, and where the
// code opens the help at a number. Number -> the first file that uses it.
QMap<int, QString> codeContexts()
{
    static const QRegularExpression patterns[] = {
        QRegularExpression(QStringLiteral("setHelpContext(?:ID|Search|Sort|Filter)?\\(\\s*(\\d+)\\s*\\)")),
        QRegularExpression(QStringLiteral("kHelpContext\\s*=\\s*(\\d+)")),
        QRegularExpression(QStringLiteral("\"HelpContextID\"\\s*,\\s*(\\d+)")),
        QRegularExpression(QStringLiteral("ShowHelpContext\\([^;()]*,\\s*(\\d+)\\s*\\)")),
        QRegularExpression(QStringLiteral("\\.Context\\([^;()]*,\\s*(\\d+)\\s*\\)")),
        // The section graphic gets the help file with its two context numbers.
        QRegularExpression(QStringLiteral("HelpFile\\(\\)\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)")),
        // A window's own constant, and a context chosen by a tab ("HelpContextID", tab == 0 ? ...).
        QRegularExpression(QStringLiteral("HelpContextID\\s*=\\s*(\\d+)")),
        QRegularExpression(QStringLiteral("\"HelpContextID\"\\s*,([^;]*);")),
        // The tables of the contexts of a window's tabs.
        QRegularExpression(QStringLiteral("(?:kTabHelp|contexts)(?:\\[\\])?\\s*=\\s*\\{([^}]*)\\}")),
        QRegularExpression(QStringLiteral("addTabs\\([^;]*?,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)")),
    };
    QMap<int, QString> found;
    for (const char* folder : {"main", "components", "platform", "libs", "tools"}) {
        QDirIterator it(QDir(sourceDir()).filePath(QString::fromLatin1(folder)), {"*.cpp", "*.h"},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QString text = readText(path);
            for (const QRegularExpression& re : patterns) {
                auto m = re.globalMatch(text);
                while (m.hasNext()) {
                    const QRegularExpressionMatch match = m.next();
                    for (int g = 1; g <= match.lastCapturedIndex(); ++g) {
                        // A group may hold an expression or a list: every number of four digits in it.
                        static const QRegularExpression numberPattern(QStringLiteral("\\b(\\d{4})\\b"));
                        auto numbers = numberPattern.globalMatch(match.captured(g));
                        while (numbers.hasNext()) {
                            const int number = numbers.next().captured(1).toInt();
                            if (number > 0 && !found.contains(number))
                                found.insert(number, QDir(sourceDir()).relativeFilePath(path));
                        }
                    }
                }
            }
        }
    }
    return found;
}

// The help contexts of the error catalogue (column HelpContext), by message number.
QMap<int, QString> catalogueContexts()
{
    QMap<int, QString> found;
    const QString text = readText(QDir(sourceDir()).filePath(QStringLiteral("main/errors/catalogue.tsv")));
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')) ||
            line.startsWith(QStringLiteral("Nummer\t")))
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (fields.size() < 5)
            continue;
        const int number = fields.at(4).toInt();
        if (number > 0 && !found.contains(number))
            found.insert(number, QStringLiteral("catalogue.tsv, Nummer ") + fields.at(0));
    }
    return found;
}

void expectPagesFor(const QString& helpFolder, const QMap<int, QString>& contexts)
{
    QString error;
    const std::optional<HelpFile> file = HelpFile::load(helpFolder, &error);
    ASSERT_TRUE(file.has_value()) << error.toStdString();
    for (auto it = contexts.cbegin(); it != contexts.cend(); ++it) {
        SCOPED_TRACE(QStringLiteral("%1 (%2)").arg(it.key()).arg(it.value()).toStdString());
        ASSERT_TRUE(file->hasContext(it.key()));
        const QUrl url = file->contextUrl(it.key());
        const QString page = file->pageOf(url).value_or(QString());
        EXPECT_NE(page, QStringLiteral("index.html"));
        EXPECT_FALSE(page.isEmpty());
        if (url.hasFragment()) {
            const QString html = readText(QDir(helpFolder).filePath(page));
            EXPECT_TRUE(html.contains(QStringLiteral("id=\"%1\"").arg(url.fragment())))
                << page.toStdString() << "#" << url.fragment().toStdString();
        }
    }
}

} // namespace

TEST(HelpContexts, TheSourcesNameTheWindowsAndMessagesContexts)
{
    const QMap<int, QString> code = codeContexts();
    for (int known : {1614, 1616, 1618, 2316, 2318, 2320, 2324, 2326, 2331, 2362, 2334, 2506, 2508, 2606, 2616})
        EXPECT_TRUE(code.contains(known)) << known;
    const QMap<int, QString> catalogue = catalogueContexts();
    EXPECT_TRUE(catalogue.contains(4240));
    EXPECT_GT(catalogue.size(), 150);
}

TEST(HelpContexts, EveryContextOfTheCodeHasItsPage)
{
    const QMap<int, QString> code = codeContexts();
    expectPagesFor(QDir(sourceDir()).filePath(QStringLiteral("data/help/fq")), code);
    expectPagesFor(QDir(testenv::programDir()).filePath(QStringLiteral("help/fq")), code);
}

TEST(HelpContexts, EveryMessageOfTheCatalogueHasItsPage)
{
    const QMap<int, QString> catalogue = catalogueContexts();
    expectPagesFor(QDir(sourceDir()).filePath(QStringLiteral("data/help/fq")), catalogue);
    expectPagesFor(QDir(testenv::programDir()).filePath(QStringLiteral("help/fq")), catalogue);
}
