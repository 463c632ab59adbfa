#pragma once
// Registers the classes of the application core in the class table: SysColor (a class of the
// automation interface) and, while the section graphic and report components are not part of the
// program, the settings classes that stand in for theirs (GrafikEinstellungen,
// BerichtEinstellungen), each only when no other class holds its class identifier. Calling again
// does no harm.

void registerCoreClasses();
