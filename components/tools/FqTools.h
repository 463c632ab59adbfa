#pragma once
// The component fqTools: registers its classes in the class table, ClpBoard (class identifier
// {283EA307-A723-4202-819C-D7A9B5943F6B}, ProgID "fqTools.ClpBoard") and Konverter
// ({A1C3D129-1F8D-42E1-AA2A-CBA232EB4372}, "fqTools.Konverter"). Call before creating them;
// calling again does no harm.

void registerFqTools();
