#pragma once
// The component FqUtilCtrl: the fixed-column line reader FortranInput
// ({EDAD4DA3-CDA4-11D3-883A-0080AD746E1A}, "FqUtilCtrl.FortranInput"), the line writer
// FortranOutput ({BA9830E8-CE3D-11D3-883B-0080AD746E1A}, "FqUtilCtrl.FortranOutput") and the
// line-offset tool CStringTool ({4BE9AE2D-149A-11D5-8722-0080ADB72E38}, "FqUtilCtrl.CStringTool").
// Every creation makes a new, independent object; each answers IUnknown, IDispatch and its own
// dispatch interface (com::CreateObject with an interface identifier).

// Registers the three classes in the class table; calling again does no harm.
void registerFqUtilCtrl();
// Removes the three classes from the class table.
void unregisterFqUtilCtrl();
