// fq_projectbuilder: writes a project database file from schema scripts and row files, or the
// listing of a project file's views and triggers as a C++ source (see writeSchemaListing).
//   fq_projectbuilder --output FILE --schema DIR [--rows DIR]... [--replace-rows DIR]...
//   fq_projectbuilder --schema-listing FILE --from PROJECT
// Exit code 0 on success; otherwise 1, with "file:line:column: message" on standard error.
#include "ProjectBuilder.h"

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    projectbuilder::BuildOptions options;
    QString listing;
    QString from;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size()) {
            std::fprintf(stderr, "fq_projectbuilder: %s needs a value\n", qPrintable(a));
            return 2;
        }
        const QString value = args[++i];
        if (a == QLatin1String("--output"))
            options.output = value;
        else if (a == QLatin1String("--schema"))
            options.schemaFolders.append(value);
        else if (a == QLatin1String("--rows"))
            options.rowSources.append({value, false});
        else if (a == QLatin1String("--replace-rows"))
            options.rowSources.append({value, true});
        else if (a == QLatin1String("--schema-listing"))
            listing = value;
        else if (a == QLatin1String("--from"))
            from = value;
        else {
            std::fprintf(stderr, "fq_projectbuilder: unknown option %s\n", qPrintable(a));
            return 2;
        }
    }
    if (!listing.isEmpty() && !from.isEmpty()) {
        try {
            projectbuilder::writeSchemaListing(from, listing);
        } catch (const projectbuilder::BuildError& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
        return 0;
    }
    if (options.output.isEmpty() || options.schemaFolders.isEmpty()) {
        std::fprintf(
            stderr,
            "usage: fq_projectbuilder --output FILE --schema DIR [--rows DIR]... [--replace-rows DIR]...\n"
            "       fq_projectbuilder --schema-listing FILE --from PROJECT\n");
        return 2;
    }
    try {
        projectbuilder::build(options);
    } catch (const projectbuilder::BuildError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
