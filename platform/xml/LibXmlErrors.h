#pragma once
// The errors of libxml2 as load errors: for the sources of this library only (the others know no
// libxml2 type).
#include "xml/XmlDocument.h"

#include <libxml/xmlerror.h>

namespace xml {

// The reason (shortened), the line and an excerpt of that line of the file around the column of
// an error of the parser or of a validation; fallback is the reason when the error names none.
LoadError loadErrorOf(const xmlError* e, const QString& path, const QString& fallback);

} // namespace xml
