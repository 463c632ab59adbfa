#pragma once
// The component ZephRegistryTools: registers its class ZephRegistry (class identifier
// {36C9D4E9-1A0E-11D5-896E-0080AD746E1A}, ProgID "ZephRegistryTools.ZephRegistry") and the
// registry backend class it creates in the class table. Call before creating them; calling again
// does no harm.

void registerZephRegistryTools();
