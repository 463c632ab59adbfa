#pragma once
// Readable names of the records of the open project, as the error log shows them in its column
// Quelle. The project core implements this over its full-name recordsets and hands it to
// ErrorMessage::SetEntityNames when a project is open.

#include <QString>

#include <cstdint>

class EntityNames {
public:
    virtual ~EntityNames() = default;

    // The full name of record `id` of table number `tabNr` (1 to 6 and 8 to 10): the project's own
    // text, also its marker texts for a record that is missing or cannot be read.
    virtual QString FullName(int16_t tabNr, int32_t id) = 0;

    // The Name of the selection (table Auswahl) with that ID. Throws com::ComError when the
    // selection cannot be found.
    virtual QString AuswahlName(int32_t id) = 0;
};
