#pragma once
// The library VYKTOOLS: registers its class VYKRegistry (class identifier
// {F00E3727-FAC9-11D1-AAA1-0020AFAAB506}, ProgID "VYKTools.VYKRegistry.1") in the class table.
// Call before creating it; calling again does no harm.

void registerVYKTools();
// Removes the class from the class table.
void unregisterVYKTools();
