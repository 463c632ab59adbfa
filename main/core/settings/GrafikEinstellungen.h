#pragma once
// The settings of the section graphic belong to the section graphic component, which reads them as
// the program's settings object writes them.
#include "sectiongraphic/GrafikEinstellungen.h"
